#include "draw2d/font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "console/terminal.h"
#include "filesystem/filesystem.h"
#include "utility/string_table.h"
#include "textures/textures.h"
#include "utility/utf8.h"
#include "utility/engine_errors.h"
#include "draw2d/hex_font.h"
#include "draw2d/text_colors.h"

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
bool turkishCaseRules = false;
int numTextColors = NUM_TEXT_COLORS;

CUSTOM_CVAR(Bool, ui_generic, false, Archived | NoInitialCallback)
{
	UpdateGenericUI(*self);
}

bool CheckFontComplete(FFont* font)
{
	const char* required = LocalStrings.CheckString("REQUIRED_CHARACTERS");
	return required == nullptr || font->CanPrint(required);
}

void UpdateGenericUI(bool force)
{
	const char* wanted = LocalStrings.CheckString("USE_GENERIC_FONT");
	const bool fromLanguage = wanted != nullptr && strtol(wanted, nullptr, 0) != 0;
	generic_ui = force || fromLanguage;
	if (!generic_ui)
	{
		const auto complete = [](FFont* font) { return font != nullptr && CheckFontComplete(font); };
		AlternativeSmallFont = complete(SmallFont) ? SmallFont
			: complete(OriginalSmallFont)          ? OriginalSmallFont
												   : NewSmallFont;
		AlternativeBigFont = complete(BigFont) ? BigFont : complete(OriginalBigFont) ? OriginalBigFont : NewSmallFont;
	}
	const char* required = LocalStrings.CheckString("REQUIRED_CHARACTERS");
	turkishCaseRules = required != nullptr && strstr(required, "\xC4\xB0") != nullptr;
	// The case tables follow: İ and ı pair with i and I only under the
	// Turkish rules.
	ToUpperTable['i'] = turkishCaseRules ? 0x130 : 'I';
	ToLowerTable['I'] = turkishCaseRules ? 0x131 : 'i';
}

namespace
{
TArray<FFont*> AllFonts;
bool fontTranslationsLoaded = false;
}

FFont::FFont(const char* name, int height, int charWidth, int displacement)
	: name(name), fontHeight(height), charWidth(charWidth), displacement(displacement), spaceWidth(charWidth)
{
	AllFonts.Push(this);
}

FFont::FFont(int lump, const char* name)
	: name(name != nullptr ? name : ""), fontHeight(0), charWidth(0), displacement(0), sourceLump(lump)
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
	if (strcasecmp(name, "DBIGFONT") == 0)
		name = "BigFont";
	else if (strcasecmp(name, "CONFONT") == 0)
		name = "ConsoleFont";
	else if (strcasecmp(name, "INDEXFON") == 0)
		name = "IndexFont";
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

void V_InitFonts()
{
	V_BuildLuminosityRamps();
	const int lump = fileSystem.CheckNumForFullName("newconsolefont.hex");
	if (lump < 0)
		I_FatalError("newconsolefont.hex not found");
	// The engine's main function fills the store from its own archive; a
	// start without that step still gets the fonts from the lump.
	if (!HexFontLoaded())
	{
		const auto data = fileSystem.ReadFile(lump);
		ParseHexFont("newconsolefont.hex", static_cast<const char*>(data.data()), size_t(data.size()));
	}
	NewConsoleFont = CreateHexLumpFont("NewConsoleFont", lump);
	NewSmallFont = CreateHexLumpFont2("NewSmallFont", lump);
	CurrentConsoleFont = NewConsoleFont;
	ConFont = V_GetFont("ConsoleFont", "CONFONT");
	V_GetFont("IndexFont", "INDEXFON");
}

void V_ClearFonts()
{
	while (AllFonts.Size() > 0)
		delete AllFonts.Last();
	for (FFont** font : {&CurrentConsoleFont, &NewConsoleFont, &NewSmallFont, &AlternativeSmallFont, &SmallFont,
			 &SmallFont2, &BigFont, &BigUpper, &ConFont, &IntermissionFont, &OriginalSmallFont, &OriginalBigFont,
			 &AlternativeBigFont})
		*font = nullptr;
	fontTranslationsLoaded = false;
}

void V_LoadTranslations()
{
	for (FFont* font : AllFonts)
	{
		if (!font->DontTranslate())
			font->LoadTranslations();
	}
	fontTranslationsLoaded = true;
}

FFont* FFont::FindFont(FName name)
{
	if (name == NAME_None)
		return nullptr;
	return V_GetFont(name.GetChars());
}

int FFont::GetCharWidth(int code) const
{
	const int found = GetCharCode(code, true);
	if (found < 0)
		return spaceWidth;
	const int advance = Chars[unsigned(found - firstCode)].advance;
	return advance == INT_MIN ? spaceWidth : advance;
}

FGameTexture* FFont::GetChar(int code, int, int* width) const
{
	const int found = GetCharCode(code, true);
	if (width != nullptr)
	{
		const int advance = found >= 0 ? Chars[unsigned(found - firstCode)].advance : INT_MIN;
		*width = advance == INT_MIN ? GetCharWidth(code) : advance;
	}
	return found >= 0 ? GlyphTexture(found) : nullptr;
}

FGameTexture* FFont::GlyphTexture(int code) const
{
	if (code < firstCode || code > lastCode) return nullptr;
	FontGlyph& glyph = Chars[unsigned(code - firstCode)];
	if (glyph.texture == nullptr && glyph.deferred)
	{
		glyph.texture = const_cast<FFont*>(this)->MakeDeferredGlyph(code);
		glyph.deferred = false;
	}
	return glyph.texture;
}

FGameTexture* FFont::MakeDeferredGlyph(int)
{
	return nullptr;
}

void FFont::SetGlyph(int code, FGameTexture* glyph)
{
	if (code < 0)
		return;
	if (glyph == nullptr)
	{
		if (code >= firstCode && code <= lastCode)
			Chars[unsigned(code - firstCode)].texture = nullptr;
		return;
	}
	if (firstCode > lastCode)
	{
		firstCode = lastCode = code;
		Chars.Resize(1);
		Chars[0] = FontGlyph{};
	}
	else if (code < firstCode)
	{
		TArray<FontGlyph> widened;
		widened.Resize(unsigned(lastCode - code + 1));
		for (unsigned index = 0; index < widened.Size(); index++)
			widened[index] = FontGlyph{};
		for (unsigned index = 0; index < Chars.Size(); index++)
			widened[unsigned(firstCode - code) + index] = Chars[index];
		Chars = std::move(widened);
		firstCode = code;
	}
	else if (code > lastCode)
	{
		Chars.Resize(unsigned(code - firstCode + 1));
		for (unsigned index = unsigned(lastCode - firstCode + 1); index < Chars.Size(); index++)
			Chars[index] = FontGlyph{};
		lastCode = code;
	}
	Chars[unsigned(code - firstCode)] = FontGlyph{glyph, charWidth};
	hasLowercase = firstCode <= 'a' - 1 && lastCode >= 'z';
	for (int letter = 'a'; hasLowercase && letter <= 'z'; letter++)
		hasLowercase = HasGlyph(letter);
}


int FFont::GetCharCode(int code, bool forPicture) const
{
	if (code < 0 && code >= -128)
		code &= 255;
	if (turkishCaseRules && forPicture)
	{
		if (code == 'I' && !hasLowercase && lastCode >= 0x131 && !HasGlyph('i') && HasGlyph(0x131))
			return 0x131;
		if (code == 'i' && lastCode >= 0x80 && HasGlyph(0x80))
			return 0x80;
	}
	if (HasGlyph(code))
		return code;
	const auto upper = [](int letter) { return letter >= 0 && letter < 65536 ? int(ToUpperTable[letter]) : letter; };
	const auto stripChain = [this](int from) {
		for (int stripped = stripaccent(from); stripped != from; stripped = stripaccent(from))
		{
			from = stripped;
			if (HasGlyph(from))
				return from;
		}
		return -1;
	};
	if (!hasLowercase || (lowercaseLatinOnly && code >= 0x380 && code <= 0x4FF))
	{
		if (myislower(code))
		{
			code = upper(code);
			if (HasGlyph(code))
				return code;
		}
		return stripChain(code);
	}
	const int stripped = stripChain(code);
	if (stripped >= 0)
		return stripped;
	if (myislower(code) && upper(code) != code)
		return GetCharCode(upper(code), true);
	return -1;
}

void FFont::FixXMoves()
{
	hasLowercase = firstCode <= 'a' - 1 && lastCode >= 'z';
	for (int letter = 'a'; hasLowercase && letter <= 'z'; letter++)
		hasLowercase = HasGlyph(letter);
	for (int code = firstCode; code <= lastCode; code++)
	{
		FontGlyph& glyph = Chars[unsigned(code - firstCode)];
		if (glyph.advance == INT_MIN)
		{
			const int upperCode = code < 65536 ? int(ToUpperTable[code]) : code;
			const int stripped = stripaccent(code);
			if (myislower(code) && upperCode >= firstCode && upperCode <= lastCode &&
				Chars[unsigned(upperCode - firstCode)].advance != INT_MIN)
				glyph.advance = Chars[unsigned(upperCode - firstCode)].advance;
			else if (stripped != code && stripped >= firstCode && stripped <= lastCode &&
				Chars[unsigned(stripped - firstCode)].advance != INT_MIN)
				glyph.advance = Chars[unsigned(stripped - firstCode)].advance;
			else
				glyph.advance = spaceWidth;
		}
		if (glyph.texture != nullptr)
			displacement = std::max(displacement, int(glyph.texture->GetTexelTopOffset() / glyph.texture->GetScaleY()));
	}
}

void FFont::LoadTranslations()
{
	// Without decoded glyph pixels the luminosity bounds span the whole range.
	colorTranslations.Resize(unsigned(numTextColors));
	for (int range = 0; range < numTextColors; range++)
	{
		colorTranslations[unsigned(range)] = range == CR_UNTRANSLATED
			? 0
			: 0x40000000 | (((2 * range + translationType) << 16) & 0x3FFFFFFF) | (0 << 8) | 255;
	}
}

int FFont::GetColorTranslation(int range) const
{
	if (colorTranslations.Size() == 0)
		return 0;
	if (range == CR_UNDEFINED)
		return -1;
	if (range < 0 || unsigned(range) >= colorTranslations.Size())
		range = CR_UNTRANSLATED;
	return colorTranslations[unsigned(range)];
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

bool V_LookupLoadedFontColor(FName name, int& range);
bool V_LoadedLogColor(int range, uint32_t& color);

EColorRange V_FindFontColor(const char* text)
{
	if (text == nullptr)
	{
		return CR_UNTRANSLATED;
	}
	// Once TEXTCOLO is read its names decide, with their own numbering.
	if (int range; V_LookupLoadedFontColor(FName(text), range))
	{
		return EColorRange(range);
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
	if (uint32_t color; V_LoadedLogColor(range, color))
	{
		return color;
	}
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
		int code = GetCharFromString(text);
		if (!hasLowercase && code >= 0 && code < 65536)
		{
			code = ToUpperTable[code];
		}
		if (code == '\n')
		{
			continue;
		}
		// Only letters matter: a letter drawn as another one, unless as its
		// look-alike, would change the word.
		const bool letter = myislower(code) || myisupper(code);
		const int found = GetCharCode(code, false);
		if (found != code && letter && found != getAlternative(code))
		{
			return false;
		}
	}
	return true;
}

namespace
{
bool IsBreakSpace(int code)
{
	return code == ' ' || code == '\t' || code == '\n' || code == '\r';
}

// The argument of the last colour escape between two positions, or the
// given colour when there is none.
FString LastColorBetween(const uint8_t* from, const uint8_t* to, const FString& current)
{
	FString color = current;
	while (from < to)
	{
		if (*from != uint8_t(TEXTCOLOR_ESCAPE))
		{
			from++;
			continue;
		}
		const uint8_t* end = SkipColorEscape(from);
		color = FString(reinterpret_cast<const char*>(from + 1), size_t(end - from - 1));
		from = end;
	}
	return color;
}
}

TArray<FBrokenLines> V_BreakLines(FFont* font, int maxWidth, const uint8_t* text, bool preserveColor)
{
	TArray<FBrokenLines> lines;
	if (font == nullptr || text == nullptr)
	{
		return lines;
	}
	lines.Grow(128);
	const int kerning = font->GetDefaultKerning();
	const uint8_t* lineStart = text;
	const uint8_t* breakAt = nullptr;
	bool lastWasSpace = false;
	int width = 0;
	FString openingColor;
	FString colorInEffect;

	const auto addLine = [&](const uint8_t* end) {
		FString line;
		if (openingColor.Len() > 0)
		{
			line += TEXTCOLOR_ESCAPE;
			line += openingColor;
		}
		// Older 8-bit text is stored as it came; each line leaves as clean
		// UTF-8 so that drawing and measuring read it the same way.
		for (const uint8_t* from = lineStart; from < end;)
		{
			line.AppendCharacter(GetCharFromString(from));
		}
		FBrokenLines& brokenLine = lines[lines.Reserve(1)];
		brokenLine.Text = line;
		brokenLine.Width = unsigned(std::max(font->StringWidth(line.GetChars(), 0), 0));
	};

	const uint8_t* cursor = text;
	while (*cursor != 0)
	{
		const uint8_t* characterStart = cursor;
		if (*cursor == uint8_t(TEXTCOLOR_ESCAPE))
		{
			cursor = SkipColorEscape(cursor);
			continue;
		}
		const int code = GetCharFromString(cursor);
		if (IsBreakSpace(code))
		{
			if (!lastWasSpace)
			{
				breakAt = characterStart;
				lastWasSpace = true;
			}
		}
		else
		{
			lastWasSpace = false;
		}
		const int advance = font->GetCharWidth(code);
		if (code != '\n' && (width <= 0 || width + advance <= maxWidth))
		{
			width += advance + kerning;
			continue;
		}
		// A word too long for a line is cut at the current character, which
		// always starts a UTF-8 sequence.
		if (breakAt == nullptr)
		{
			breakAt = characterStart;
		}
		colorInEffect = LastColorBetween(lineStart, breakAt, colorInEffect);
		addLine(breakAt);
		if (code == '\n' && !preserveColor)
		{
			colorInEffect = "";
		}
		openingColor = colorInEffect;
		width = 0;
		lastWasSpace = false;
		cursor = breakAt;
		breakAt = nullptr;
		while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r')
		{
			cursor++;
		}
		if (*cursor == '\n')
		{
			cursor++;
		}
		lineStart = cursor;
	}
	for (const uint8_t* rest = lineStart; *rest != 0; rest++)
	{
		if (!IsBreakSpace(*rest))
		{
			addLine(cursor);
			break;
		}
	}
	return lines;
}
