#include "draw2d/font.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "console/cvars.h"
#include "console/terminal.h"
#include "filesystem/filesystem.h"
#include "utility/string_table.h"
#include "textures/textures.h"
#include "utility/utf8.h"

FFont* CurrentConsoleFont = nullptr;
FFont* NewConsoleFont = nullptr;
FFont* NewSmallFont = nullptr;
FFont* AlternativeSmallFont = nullptr;
FFont* SmallFont = nullptr;
FFont* SmallFont2 = nullptr;
FFont* BigFont = nullptr;
FFont* BigUpper = nullptr;
FFont* ConFont = nullptr;
FFont* IntermissionFont = nullptr;
FFont* OriginalSmallFont = nullptr;
FFont* OriginalBigFont = nullptr;
FFont* AlternativeBigFont = nullptr;
bool generic_ui = false;

CUSTOM_CVAR(Bool, ui_generic, false, Archived | NoInitialCallback)
{
	UpdateGenericUI(*self);
}

void UpdateGenericUI(bool force)
{
	const char* wanted = LocalStrings.CheckString("USE_GENERIC_FONT");
	generic_ui = force || (wanted != nullptr && strtol(wanted, nullptr, 0) != 0);
}

namespace
{
TArray<FFont*> AllFonts;
}

FFont::FFont(const char* name, int height, int charWidth, int displacement)
	: name(name), fontHeight(height), charWidth(charWidth), displacement(displacement)
{
	AllFonts.Push(this);
}

FFont::~FFont()
{
	const unsigned index = AllFonts.Find(this);
	if (index < AllFonts.Size())
		AllFonts.Delete(index);
}

FFont* V_GetFont(const char* name, const char* fontLumpName)
{
	if (name == nullptr)
		return nullptr;
	for (FFont* font : AllFonts)
	{
		if (font->GetName().CompareNoCase(name) == 0)
			return font;
	}
	if (fontLumpName == nullptr || fileSystem.CheckNumForName(fontLumpName) < 0)
		return nullptr;
	FFont* font = new FFont(name, 0, 0);
	font->SetKind(FontKind_SingleLump);
	font->SetSource(fontLumpName, nullptr, 0, 0, 0);
	return font;
}

FFont* V_MakePatternFont(const char* name, const char* lumpPattern, const char* fallbackFolder, int firstCode,
	int count, int startCode, int cursor)
{
	FFont* font = new FFont(name, 0, 0);
	font->SetSource(lumpPattern, fallbackFolder, firstCode, count, startCode);
	if (cursor >= 0) font->SetCursor(static_cast<signed char>(cursor));
	return font;
}

FFont* FFont::FindFont(FName name)
{
	if (name == NAME_None)
		return nullptr;
	return V_GetFont(name.GetChars());
}

int FFont::GetCharWidth(int) const
{
	return charWidth;
}

FGameTexture* FFont::GetChar(int code, int, int* width) const
{
	if (width != nullptr)
	{
		*width = GetCharWidth(code);
	}
	FGameTexture* const* glyph = glyphs.CheckKey(code);
	return glyph != nullptr ? *glyph : nullptr;
}

void FFont::SetGlyph(int code, FGameTexture* glyph)
{
	if (glyph == nullptr)
	{
		glyphs.Remove(code);
		return;
	}
	glyphs[code] = glyph;
}

double GetBottomAlignOffset(FFont* font, int code)
{
	if (font == nullptr)
	{
		return 0;
	}
	const FGameTexture* zero = font->GetChar('0', CR_UNDEFINED, nullptr);
	const FGameTexture* glyph = font->GetChar(code, CR_UNDEFINED, nullptr);
	if (zero == nullptr || glyph == nullptr)
	{
		return 0;
	}
	// A glyph's bottom lies (display height - top offset) below the drawing
	// position; the top offset is in texels and so divided by the scale.
	auto bottom = [](const FGameTexture* texture) {
		return double(texture->GetDisplayHeight()) - texture->GetTexelTopOffset() / double(texture->GetScaleY());
	};
	return bottom(zero) - bottom(glyph);
}

namespace
{
struct FontColorName
{
	const char* name;
	EColorRange range;
};

// The text colour names, in the order of the ranges; two spellings of grey.
constexpr FontColorName FontColorNames[] = {
	{"Brick", CR_BRICK}, {"Tan", CR_TAN}, {"Gray", CR_GRAY}, {"Grey", CR_GRAY}, {"Green", CR_GREEN},
	{"Brown", CR_BROWN}, {"Gold", CR_GOLD}, {"Red", CR_RED}, {"Blue", CR_BLUE}, {"Orange", CR_ORANGE},
	{"White", CR_WHITE}, {"Yellow", CR_YELLOW}, {"Untranslated", CR_UNTRANSLATED}, {"Black", CR_BLACK},
	{"LightBlue", CR_LIGHTBLUE}, {"Cream", CR_CREAM}, {"Olive", CR_OLIVE}, {"DarkGreen", CR_DARKGREEN},
	{"DarkRed", CR_DARKRED}, {"DarkBrown", CR_DARKBROWN}, {"Purple", CR_PURPLE}, {"DarkGray", CR_DARKGRAY},
	{"DarkGrey", CR_DARKGRAY}, {"Cyan", CR_CYAN}, {"Ice", CR_ICE}, {"Fire", CR_FIRE}, {"Sapphire", CR_SAPPHIRE},
	{"Teal", CR_TEAL},
};
}

EColorRange V_FindFontColor(FName name)
{
	return name == NAME_None ? CR_UNTRANSLATED : V_FindFontColor(name.GetChars());
}

EColorRange V_FindFontColor(const char* text)
{
	if (text == nullptr)
	{
		return CR_UNTRANSLATED;
	}
	for (const FontColorName& entry : FontColorNames)
	{
		if (strcasecmp(entry.name, text) == 0)
		{
			return entry.range;
		}
	}
	return CR_UNTRANSLATED;
}

int V_ParseFontColor(const uint8_t*& cursor, int normalColor, int boldColor)
{
	if (*cursor != '[')
	{
		return C_ParseRangeLetter(cursor, normalColor, boldColor);
	}
	const uint8_t* nameStart = ++cursor;
	while (*cursor != 0 && *cursor != ']')
	{
		++cursor;
	}
	const FString name(reinterpret_cast<const char*>(nameStart), size_t(cursor - nameStart));
	if (*cursor == 0)
	{
		// An escape cut off inside its name selects nothing.
		return -1;
	}
	++cursor;
	return V_FindFontColor(name.GetChars());
}

uint32_t V_LogColorFromColorRange(EColorRange range)
{
	return C_RangeLogColor(range);
}

namespace
{
// The terminal printer reads colour names through the font code.
const bool terminalColorsInstalled = [] {
	TerminalColors.ParseFontColor = &V_ParseFontColor;
	TerminalColors.LogColorFromColorRange = [](int range) { return V_LogColorFromColorRange(EColorRange(range)); };
	return true;
}();

// Steps over a colour escape whose 0x1C byte `text` points at: either
// "[name]" or one character. Returns the position after it; a text that ends
// inside the escape ends there.
const uint8_t* SkipColorEscape(const uint8_t* text)
{
	const uint8_t* cursor = text + 1;
	if (*cursor == '[')
	{
		while (*cursor != 0 && *cursor != ']')
		{
			cursor++;
		}
		return *cursor == ']' ? cursor + 1 : cursor;
	}
	if (*cursor != 0)
	{
		GetCharFromString(cursor);
	}
	return cursor;
}
}

int FFont::StringWidth(const uint8_t* text, int spacing) const
{
	if (text == nullptr)
	{
		return 0;
	}
	int widest = 0;
	int width = 0;
	while (*text != 0)
	{
		if (*text == uint8_t(TEXTCOLOR_ESCAPE))
		{
			text = SkipColorEscape(text);
			continue;
		}
		const int code = GetCharFromString(text);
		if (code == '\n')
		{
			widest = std::max(widest, width);
			width = 0;
			continue;
		}
		width += spacing < 0 ? -spacing : GetCharWidth(code) + spacing + defaultKerning;
	}
	return std::max(widest, width);
}

int FFont::GetMaxAscender(const uint8_t* text) const
{
	if (text == nullptr)
	{
		return 0;
	}
	int ascender = 0;
	while (*text != 0)
	{
		if (*text == uint8_t(TEXTCOLOR_ESCAPE))
		{
			text = SkipColorEscape(text);
			continue;
		}
		const int code = GetCharFromString(text);
		if (const FGameTexture* glyph = GetChar(code, CR_UNDEFINED, nullptr))
		{
			ascender = std::max(ascender, int(glyph->GetTexelTopOffset() / glyph->GetScaleY()));
		}
	}
	return ascender;
}

bool FFont::CanPrint(const uint8_t* text) const
{
	if (text == nullptr)
	{
		return true;
	}
	while (*text != 0)
	{
		if (*text == uint8_t(TEXTCOLOR_ESCAPE))
		{
			text = SkipColorEscape(text);
			continue;
		}
		const int code = GetCharFromString(text);
		// Blanks and control characters lay a text out; they have no glyph.
		if (code > ' ' && GetChar(code, CR_UNDEFINED, nullptr) == nullptr)
		{
			return false;
		}
	}
	return true;
}

namespace
{
class LineBreaker
{
public:
	LineBreaker(FFont* font, int maxWidth, bool preserveColor)
		: font(font), maxWidth(maxWidth), preserveColor(preserveColor)
	{
	}

	void AddEscape(const uint8_t* start, const uint8_t* end)
	{
		color = FString(reinterpret_cast<const char*>(start), size_t(end - start));
		line += color;
	}

	void AddNewline()
	{
		Finish();
		StartLine(color);
	}

	void AddCharacter(int code)
	{
		const int charWidth = font->GetCharWidth(code);
		if (code == ' ')
		{
			spaceAt = long(line.Len());
			widthAtSpace = width;
			visibleAtSpace = visible;
			colorAtSpace = color;
		}
		else if (visible > 0 && width + charWidth > maxWidth)
		{
			BreakBefore();
		}
		line.AppendCharacter(code);
		width += charWidth;
		visible++;
	}

	TArray<FBrokenLines> Take()
	{
		if (visible > 0)
		{
			Finish();
		}
		return std::move(lines);
	}

private:
	void BreakBefore()
	{
		// A blank before any character would only leave an empty line behind.
		if (spaceAt < 0 || visibleAtSpace == 0)
		{
			Finish();
			StartLine(color);
			return;
		}
		// Wrap at the last blank: the blank itself goes, the word after it
		// moves down with the colour that was in force at the blank.
		FString rest = line.Mid(size_t(spaceAt) + 1);
		const int restWidth = width - widthAtSpace - font->GetCharWidth(' ');
		const int restVisible = visible - visibleAtSpace - 1;
		line.Truncate(size_t(spaceAt));
		width = widthAtSpace;
		Finish();
		StartLine(colorAtSpace);
		line += rest;
		width = restWidth;
		visible = restVisible;
	}

	void Finish()
	{
		FBrokenLines& piece = lines[lines.Reserve(1)];
		piece.Width = unsigned(std::max(width, 0));
		piece.Text = line;
	}

	void StartLine(const FString& startColor)
	{
		line = preserveColor ? startColor : FString();
		width = 0;
		visible = 0;
		spaceAt = -1;
	}

	FFont* font;
	int maxWidth;
	bool preserveColor;
	TArray<FBrokenLines> lines;
	FString line;
	FString color;
	FString colorAtSpace;
	int width = 0;
	int visible = 0;
	long spaceAt = -1;
	int widthAtSpace = 0;
	int visibleAtSpace = 0;
};
}

TArray<FBrokenLines> V_BreakLines(FFont* font, int maxWidth, const uint8_t* text, bool preserveColor)
{
	if (font == nullptr || text == nullptr)
	{
		return {};
	}
	LineBreaker breaker(font, maxWidth, preserveColor);
	while (*text != 0)
	{
		if (*text == uint8_t(TEXTCOLOR_ESCAPE))
		{
			const uint8_t* end = SkipColorEscape(text);
			breaker.AddEscape(text, end);
			text = end;
			continue;
		}
		const int code = GetCharFromString(text);
		if (code == '\n')
		{
			breaker.AddNewline();
		}
		else
		{
			breaker.AddCharacter(code);
		}
	}
	return breaker.Take();
}
