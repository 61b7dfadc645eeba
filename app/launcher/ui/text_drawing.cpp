#include "launcher/ui/text_drawing.h"

#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>

#include "launcher/screens/screen_appearance.h"
#include "launcher/ui/symbols.h"

namespace
{

// Latin, the punctuation and arrows the texts use, the check mark and the
// heart of the hints.
const ImWchar GlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x2190, 0x21FF, 0x2700, 0x27BF, 0};

// The text without the emoji and text presentation selectors (U+FE0E and
// U+FE0F), which choose between faces the launcher's font does not have and
// would otherwise show as its fallback mark.
std::string_view Presentable(std::string_view text, std::string& storage)
{
	if (text.find("\xEF\xB8") == std::string_view::npos)
		return text;
	storage.clear();
	for (size_t index = 0; index < text.size(); index++)
	{
		if (index + 2 < text.size() && text.compare(index, 2, "\xEF\xB8") == 0 &&
			(text[index + 2] == '\x8E' || text[index + 2] == '\x8F'))
		{
			index += 2;
			continue;
		}
		storage += text[index];
	}
	return storage;
}

}

void LauncherFonts::load()
{
	ImGuiIO& io = ImGui::GetIO();
	const std::optional<std::string> file = LauncherFontFile();
	io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
	for (size_t index = 0; index < std::size(sizes); index++)
	{
		ImFontConfig config;
		config.SizePixels = sizes[index];
		if (file)
			fonts[index] = io.Fonts->AddFontFromFileTTF(file->c_str(), sizes[index], &config, GlyphRanges);
		if (fonts[index] == nullptr)
			fonts[index] = io.Fonts->AddFontDefault(&config);
	}
	// Texts without a size of their own take 20.
	io.FontDefault = fonts[1];
}

ImFont* LauncherFonts::at(float pixelSize) const
{
	for (size_t index = 0; index < std::size(sizes); index++)
	{
		if (pixelSize <= sizes[index] + 0.01f)
			return fonts[index];
	}
	return fonts[std::size(sizes) - 1];
}

ImU32 ToImColor(const Color& color, float opacity)
{
	auto channel = [](double value) { return int(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
	return IM_COL32(channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha * opacity));
}

Color FromImColor(ImU32 color)
{
	auto channel = [color](int shift) { return double((color >> shift) & 0xFF) / 255; };
	return {channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT),
		channel(IM_COL32_A_SHIFT)};
}

const DrawnText* FrameRecord::find(std::string_view text) const
{
	// The last drawn lies on top.
	for (auto drawn = texts.rbegin(); drawn != texts.rend(); ++drawn)
	{
		if (drawn->text == text)
			return &*drawn;
	}
	return nullptr;
}

FrameRecord*& CurrentFrameRecord()
{
	static FrameRecord* record = nullptr;
	return record;
}

ImVec2 MeasureText(ImFont* font, float size, std::string_view text)
{
	std::string storage;
	const std::string_view shown = Presentable(text, storage);
	return font->CalcTextSizeA(size, FLT_MAX, 0, shown.data(), shown.data() + shown.size());
}

ImVec2 DrawTextAt(ImDrawList* list, ImFont* font, float size, ImVec2 place, ImU32 color, std::string_view text)
{
	std::string storage;
	const std::string_view shown = Presentable(text, storage);
	const ImVec2 extent = MeasureText(font, size, shown);
	list->AddText(font, size, place, color, shown.data(), shown.data() + shown.size());
	if (FrameRecord* record = CurrentFrameRecord())
		record->texts.push_back({std::string(text), color, place, {place.x + extent.x, place.y + extent.y}, {}});
	return extent;
}

void ScreenTextItem(const ScreenText& text, ImFont* fallback, const LauncherFonts& fonts)
{
	ImFont* font = text.font ? fonts.of(*text.font) : fallback;
	const float size = text.font ? float(text.font->pointSize) : font->FontSize;
	const ImU32 color = text.color ? ToImColor(*text.color, ImGui::GetStyle().Alpha) : ImGui::GetColorU32(ImGuiCol_Text);
	const ImVec2 place = ImGui::GetCursorScreenPos();
	const ImVec2 extent = DrawTextAt(ImGui::GetWindowDrawList(), font, size, place, color, text.text);
	ImGui::Dummy(extent);
}

bool BorderedButton(const char* id, const std::string& label, ImFont* font, ImU32 color, const char* symbol,
	ImVec2 minimumSize)
{
	const float size = font->FontSize;
	const ImVec2 textExtent = label.empty() ? ImVec2(size, size) : MeasureText(font, size, label);
	const ImVec2 extent(std::max(textExtent.x + 24, minimumSize.x), std::max(textExtent.y + 12, minimumSize.y));
	const ImVec2 place = ImGui::GetCursorScreenPos();
	const bool pressed = ImGui::InvisibleButton(id, extent);
	const float alpha = ImGui::GetStyle().Alpha;
	const float fill = ImGui::IsItemActive() ? 0.38f : ImGui::IsItemHovered() ? 0.28f : 0.18f;
	ImDrawList* list = ImGui::GetWindowDrawList();
	const ImU32 background = (color & ~IM_COL32_A_MASK) | (ImU32(fill * alpha * 255) << IM_COL32_A_SHIFT);
	const ImVec2 end(place.x + extent.x, place.y + extent.y);
	list->AddRectFilled(place, end, background, 8);
	const ImU32 content = (color & ~IM_COL32_A_MASK) |
		(ImU32(float((color >> IM_COL32_A_SHIFT) & 0xFF) * alpha) << IM_COL32_A_SHIFT);
	if (symbol != nullptr && label.empty())
	{
		DrawSymbol(list, symbol, {place.x + extent.x / 2, place.y + extent.y / 2},
			std::min({extent.x, extent.y, size * 1.4f}) * 0.55f, content);
		if (FrameRecord* record = CurrentFrameRecord())
			record->texts.push_back({std::string("symbol:") + symbol, content, place, end, {}});
	}
	else
	{
		DrawTextAt(list, font, size,
			{place.x + (extent.x - textExtent.x) / 2, place.y + (extent.y - textExtent.y) / 2}, content, label);
	}
	return pressed;
}

namespace
{

struct Fragment
{
	std::string text;
	ImU32 color;
	std::string link;
	size_t run;
	float x;
	float width;
	size_t line;
};

// The word, blank and line-break pieces of a run.
std::vector<std::string_view> Pieces(std::string_view text)
{
	std::vector<std::string_view> pieces;
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = start;
		if (text[start] == '\n')
			end = start + 1;
		else if (text[start] == ' ')
		{
			while (end < text.size() && text[end] == ' ')
				end++;
		}
		else
		{
			while (end < text.size() && text[end] != ' ' && text[end] != '\n')
				end++;
		}
		pieces.push_back(text.substr(start, end - start));
		start = end;
	}
	return pieces;
}

}

std::optional<std::string> ColoredTextItem(const ColoredText& text, const ColoredTextStyle& style, float width)
{
	ImFont* font = style.font;
	const float size = style.size;
	const float lineHeight = size + style.lineSpacing;
	const ImU32 linkColor = ToImColor({0, 122.0 / 255, 1, 1}, style.opacity);
	std::vector<Fragment> fragments;
	size_t line = 0;
	float x = 0;
	// Blanks at the start of a wrapped line are not drawn; those after a
	// written line break are.
	bool wrappedStart = false;
	for (size_t runIndex = 0; runIndex < text.attributedString.size(); runIndex++)
	{
		const ColoredRun& run = text.attributedString[runIndex];
		const ImU32 color = run.foregroundColor ? ToImColor(*run.foregroundColor, style.opacity)
			: run.link ? linkColor
			: (style.defaultColor & ~IM_COL32_A_MASK) |
				(ImU32(float((style.defaultColor >> IM_COL32_A_SHIFT) & 0xFF) * style.opacity) << IM_COL32_A_SHIFT);
		for (std::string_view piece : Pieces(run.text))
		{
			if (piece == "\n")
			{
				line++;
				x = 0;
				wrappedStart = false;
				continue;
			}
			const float pieceWidth = MeasureText(font, size, piece).x;
			if (piece[0] == ' ')
			{
				if (wrappedStart && x == 0)
					continue;
			}
			else if (x > 0 && x + pieceWidth > width)
			{
				line++;
				x = 0;
				wrappedStart = true;
			}
			if (!fragments.empty() && fragments.back().run == runIndex && fragments.back().line == line)
			{
				fragments.back().text += piece;
				fragments.back().width += pieceWidth;
			}
			else
				fragments.push_back({std::string(piece), color, run.link.value_or(""), runIndex, x, pieceWidth, line});
			x += pieceWidth;
		}
	}
	const size_t lines = text.attributedString.empty() ? 0 : line + 1;
	std::vector<float> lineWidths(lines, 0);
	for (const Fragment& fragment : fragments)
		lineWidths[fragment.line] = std::max(lineWidths[fragment.line], fragment.x + fragment.width);

	const ImVec2 origin = ImGui::GetCursorScreenPos();
	ImDrawList* list = ImGui::GetWindowDrawList();
	std::optional<std::string> tapped;
	for (size_t index = 0; index < fragments.size(); index++)
	{
		const Fragment& fragment = fragments[index];
		const float indent = style.centred ? std::max(0.0f, (width - lineWidths[fragment.line]) / 2) : 0;
		const ImVec2 place(origin.x + indent + fragment.x, origin.y + float(fragment.line) * lineHeight);
		DrawTextAt(list, font, size, place, fragment.color, fragment.text);
		if (fragment.link.empty())
			continue;
		if (FrameRecord* record = CurrentFrameRecord())
			record->texts.back().link = fragment.link;
		list->AddLine({place.x, place.y + size}, {place.x + fragment.width, place.y + size}, fragment.color);
		const ImVec2 cursor = ImGui::GetCursorScreenPos();
		ImGui::SetCursorScreenPos(place);
		ImGui::PushID(int(index));
		if (ImGui::InvisibleButton("link", {std::max(fragment.width, 1.0f), size}))
			tapped = fragment.link;
		if (ImGui::IsItemHovered())
			ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
		ImGui::PopID();
		ImGui::SetCursorScreenPos(cursor);
	}
	ImGui::Dummy({width, float(lines) * lineHeight});
	return tapped;
}
