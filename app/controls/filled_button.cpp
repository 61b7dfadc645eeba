#include "controls/filled_button.h"

#include <algorithm>

namespace
{

constexpr double GlyphAdvance = 0.6;
constexpr double LineHeight = 1.2;
constexpr double SymbolSide = 20;

// Characters, not bytes: continuation bytes of UTF-8 add no width.
size_t Glyphs(std::string_view line)
{
	return size_t(std::count_if(line.begin(), line.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

}

Size TextSize(const std::string& text, const Font& font)
{
	size_t longest = 0;
	size_t lines = 0;
	size_t start = 0;
	while (start <= text.size())
	{
		const size_t end = std::min(text.find('\n', start), text.size());
		longest = std::max(longest, Glyphs(std::string_view(text).substr(start, end - start)));
		lines++;
		start = end + 1;
	}
	return {double(longest) * GlyphAdvance * font.pointSize, double(lines) * LineHeight * font.pointSize};
}

std::shared_ptr<Button> MakeFilledButton(
	const std::string& title, const Font& font, const Color& foreground, const Color& background, ContentInsets insets)
{
	auto button = std::make_shared<Button>();
	button->setTitle(title);
	button->setTitleFont(font);
	button->setTitleColor(foreground);
	button->setBackgroundColor(background);
	const Size text = TextSize(title, font);
	button->setFrame(Rect(0, 0, text.width + insets.leading + insets.trailing, text.height + insets.top + insets.bottom));
	return button;
}

std::shared_ptr<Button> MakeFilledSymbolButton(const std::string& symbol, const Color& foreground,
	const Color& background, ContentInsets insets, double imagePadding)
{
	auto button = std::make_shared<Button>();
	button->setImage(Image::systemSymbol(symbol));
	button->setTintColor(foreground);
	button->setBackgroundColor(background);
	button->setFrame(Rect(0, 0, SymbolSide + imagePadding + insets.leading + insets.trailing,
		SymbolSide + insets.top + insets.bottom));
	return button;
}

std::shared_ptr<Label> MakeTextBlock(const std::string& text, const Font& font, TextAlignment alignment)
{
	auto label = std::make_shared<Label>();
	label->setText(text);
	label->setFont(font);
	label->setTextAlignment(alignment);
	label->setFrame(Rect(Point{}, TextSize(text, font)));
	return label;
}
