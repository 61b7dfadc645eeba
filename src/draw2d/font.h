#pragma once
// Fonts as the text drawing and line breaking see them: per-character widths
// and glyphs, a height and a displacement. The font loader builds its fonts on
// this interface; until it exists the fonts below are null and every user
// checks for that.

#include <climits>
#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/palette_entry.h"
#include "filesystem/filesystem.h"
#include "console/cvars.h"
#include <map>
#include <vector>
#include "console/display_callbacks.h"

class FGameTexture;

// Colour ranges of text. The colour escape 0x1C followed by 'A' + range
// selects one inside a text.
enum EColorRange : int
{
	CR_UNDEFINED = -1,
	CR_BRICK = 0,
	CR_TAN = 1,
	CR_GRAY = 2,
	CR_GREEN = 3,
	CR_BROWN = 4,
	CR_GOLD = 5,
	CR_RED = 6,
	CR_BLUE = 7,
	CR_ORANGE = 8,
	CR_WHITE = 9,
	CR_YELLOW = 10,
	CR_UNTRANSLATED = 11,
	CR_BLACK = 12,
	CR_LIGHTBLUE = 13,
	CR_CREAM = 14,
	CR_OLIVE = 15,
	CR_DARKGREEN = 16,
	CR_DARKRED = 17,
	CR_DARKBROWN = 18,
	CR_PURPLE = 19,
	CR_DARKGRAY = 20,
	CR_CYAN = 21,
	CR_ICE = 22,
	CR_FIRE = 23,
	CR_SAPPHIRE = 24,
	CR_TEAL = 25,
	NUM_TEXT_COLORS,
};

// How a text is laid out in cells: off, each character advances by its own
// width; otherwise every character takes a cell of the spacing's width and
// sits at its left, centre or right.
enum EMonospacing : int
{
	Mono_Off = 0,
	Mono_CellLeft = 1,
	Mono_CellCenter = 2,
	Mono_CellRight = 3,
};

// How a font was made: from a folder of glyph pictures (sheet fonts too),
// from lumps named by a template, or from one FON1, FON2 or BMF lump. The
// built-in, single-picture and glyph-list fonts name no kind.
enum EFontKind : int
{
	FontKind_None = 0,
	FontKind_Folder = 1,
	FontKind_Template = 2,
	FontKind_FON1 = 3,
	FontKind_FON2 = 4,
	FontKind_BMF = 5,
};

// One entry of a font's glyph table: the glyph texture (null: none) and the
// advance, INT_MIN while a font is still being built.
struct FontGlyph
{
	FGameTexture* texture = nullptr;
	int advance = INT_MIN;
	// The glyph exists, but its texture is made the first time it is asked
	// for: the Unicode fonts hold some 57,000 glyphs each, and making them
	// all at start-up would cost more than the rest of the font set-up.
	bool deferred = false;
};

// True when a glyph-name template formats exactly one integer (such as
// "STCFN%.3d"): a template from game data is handed to printf, and any other
// conversion would read arguments that are not there.
bool IsFontNameTemplate(const char* nameTemplate);

// Base glyphs a font is built over: code point to picture.
using FontGlyphMap = std::map<int, FGameTexture*>;

class FFont
{
public:
	// A font whose characters are all `charWidth` pixels wide.
	// Every font joins the list V_GetFont searches while it exists.
	FFont(const char* name, int height, int charWidth, int displacement = 0);
	// The constructor the font formats build on: no glyphs, every size 0.
	FFont(int lump, const char* name);
	// A font from a folder "fonts/<folder>/" (with its font.inf, or a sheet of
	// cells), from the pictures a name template gives for `templateCount`
	// codes from `firstTemplateCode` (template numbers from
	// `firstTemplateNumber`), and from prepared base glyphs; folder glyphs
	// replace the others. `spaceWidthArgument` -1 picks one from the glyphs.
	// `baseDataOnly` takes template pictures of the base game only;
	// `doomTemplate` moves the classic font's 'y' glyph to '|'.
	FFont(const char* fontName, const char* nameTemplate, const char* folder, int firstTemplateCode,
		int templateCount, int firstTemplateNumber, int definingLump, int spaceWidthArgument = -1,
		bool dontTranslateFont = false, bool baseDataOnly = false, bool doomTemplate = false,
		const FontGlyphMap* baseGlyphs = nullptr);
	virtual ~FFont();
	FFont(const FFont&) = delete;
	FFont& operator=(const FFont&) = delete;

	const FString& GetName() const { return name; }
	int GetHeight() const { return fontHeight; }
	// The largest top offset of the font's glyphs.
	int GetDisplacement() const { return displacement; }
	// Width of one character (a code point) in pixels.
	virtual int GetCharWidth(int code) const;
	// The glyph of a character in a colour range (CR_UNDEFINED: as drawn
	// without translation), or null when the font has none; `width`, when
	// given, receives GetCharWidth of the code either way.
	virtual FGameTexture* GetChar(int code, int colorRange, int* width) const;
	// Gives a character a glyph; the texture manager owns the texture.
	void SetGlyph(int code, FGameTexture* glyph);
	// The code point whose glyph stands for the given one (a signed byte is
	// read as its unsigned value; missing letters fall back on their other
	// case and their unaccented forms), or -1. `forPicture` applies the
	// Turkish dotted and dotless I rules.
	int GetCharCode(int code, bool forPicture) const;
	int GetFirstCode() const { return firstCode; }
	int GetLastCode() const { return lastCode; }
	int GetSpaceWidth() const { return spaceWidth; }
	void SetSpaceWidth(int width) { spaceWidth = width; }
	int GetTranslationType() const { return translationType; }
	bool HasLowercase() const { return hasLowercase; }
	// Builds the colour translations of every text colour range from the
	// brightness of the glyphs' pixels.
	virtual void LoadTranslations();
	// Adds, per palette index, how many pixels of the glyphs' paletted images
	// use it.
	virtual void RecordAllTextureColors(uint32_t* usedColors);
	// The translation that draws the font in a colour range: 0 for none,
	// -1 for CR_UNDEFINED; ranges past the last colour draw untranslated.
	// `color`, when given, receives the colour that goes with it (a font that
	// is never recoloured gets the range's flat colour instead).
	int GetColorTranslation(int range, PalEntry* color = nullptr) const;
	void SetColorTranslation(int range, int translation);
	bool DontTranslate() const { return dontTranslate; }
	bool RecolorUntranslated() const { return recolorUntranslated; }
	void SetRecolorUntranslated(bool on) { recolorUntranslated = on; }
	void SetLuminosityBounds(int minimum, int maximum)
	{
		minLuminosity = int16_t(minimum);
		maxLuminosity = int16_t(maximum);
	}
	FName GetAltFont() const { return altFont; }
	int GetSourceLump() const { return sourceLump; }
	// Every glyph's offsets become 0.
	void ClearOffsets();

	// Extra pixels between two characters that every text of the font gets.
	int GetDefaultKerning() const { return defaultKerning; }
	void SetDefaultKerning(int kerning) { defaultKerning = kerning; }
	// The character the console and the menus show as a text cursor.
	signed char GetCursor() const { return cursor; }
	void SetCursor(signed char character) { cursor = character; }

	// Width of the widest line of a UTF-8 text; colour escapes take no room
	// and every character adds its width, `spacing` and the default kerning.
	// A negative spacing lays the text out in cells of minus that width.
	int StringWidth(const uint8_t* text, int spacing = 0) const;
	int StringWidth(const char* text, int spacing = 0) const
	{
		return StringWidth(reinterpret_cast<const uint8_t*>(text), spacing);
	}
	// The largest top offset of the glyphs a UTF-8 text uses; 0 when none.
	int GetMaxAscender(const uint8_t* text) const;
	int GetMaxAscender(const char* text) const { return GetMaxAscender(reinterpret_cast<const uint8_t*>(text)); }
	// True when the font has a glyph for every visible character of a UTF-8
	// text; blanks, line feeds and colour escapes need none.
	bool CanPrint(const uint8_t* text) const;
	bool CanPrint(const char* text) const { return CanPrint(reinterpret_cast<const uint8_t*>(text)); }

	// An existing font of that name, or null; never builds one.
	static FFont* FindFont(FName name);

	int GetKind() const { return kind; }
	bool IsSingleLump() const { return kind >= FontKind_FON1; }
	// The name template and the folder the font was built from ("" for none).
	const FString& GetLumpPattern() const { return lumpPattern; }
	const FString& GetFallback() const { return fallback; }

	// The normalised brightness (0..1) of every palette index a histogram
	// counts, -1 for unused ones; `minimum` and `maximum` receive the bounds
	// before normalising.
	static void GetLuminosity(const uint32_t* usedColors, TArray<double>& luminosity, int* minimum = nullptr,
		int* maximum = nullptr);

protected:
	// Sets hasLowercase, fills unset advances from related letters and takes
	// the displacement from the glyphs.
	void FixXMoves();
	// Cuts a folder's images into cells of a sheet font.
	void ReadSheetFont(const std::vector<FileSys::FolderEntry>& entries, int cellWidth, int cellHeight, double scaleX,
		double scaleY);
	// Wraps a picture into a glyph texture of its own (font-character use)
	// over the same pixels, registered with the texture manager.
	static FGameTexture* MakeGlyphTexture(FGameTexture* picture);
	// Fills colorTranslations with luminosity translations of the bounds.
	void SetLuminosityTranslations(int minimum, int maximum);
	bool HasGlyph(int code) const
	{
		if (code < firstCode || code > lastCode) return false;
		const FontGlyph& glyph = Chars[unsigned(code - firstCode)];
		return glyph.texture != nullptr || glyph.deferred;
	}
	// The texture of a code's glyph, made now when it was deferred; null for
	// a code without glyph.
	FGameTexture* GlyphTexture(int code) const;
	// Makes the texture of a deferred glyph; only fonts that defer glyphs
	// override it.
	virtual FGameTexture* MakeDeferredGlyph(int code);

	FString name;
	int fontHeight;
	int charWidth;
	int displacement;
	int defaultKerning = 0;
	signed char cursor = '_';
	int sourceLump = -1;
	int firstCode = 0;
	int lastCode = -1;
	int spaceWidth = 0;
	int translationType = 0;
	FName altFont = NAME_None;
	int16_t minLuminosity = -1;
	int16_t maxLuminosity = -1;
	bool dontTranslate = false;
	bool hasLowercase = false;
	bool recolorUntranslated = false;
	bool lowercaseLatinOnly = false;
	// Mutable because a deferred glyph's texture is made on first lookup.
	mutable TArray<FontGlyph> Chars;
	TArray<int> colorTranslations;
	int kind = FontKind_None;
	FString lumpPattern;
	FString fallback;
};

// How far below the drawing position a character's glyph must move for its
// bottom to sit where the bottom of the font's '0' would: the baseline of a
// status bar's numbers.
double GetBottomAlignOffset(FFont* font, int code);

// The colour range of a text colour name (case-blind, "Grey" as "Gray");
// CR_UNTRANSLATED for a name that is none.
EColorRange V_FindFontColor(FName name);
EColorRange V_FindFontColor(const char* name);
// The colour that follows a colour escape, advancing past it: a range
// letter, '-' (normalColor), '+' (boldColor), '*' and '!' (the chat and team
// message colours) or a name in brackets. -1 for none.
int V_ParseFontColor(const uint8_t*& cursor, int normalColor, int boldColor);
// The RGB value (0xRRGGBB) a colour range shows in logs and on terminals.
uint32_t V_LogColorFromColorRange(EColorRange range);

// The current console font and the fonts the console, notify lines and
// statistics choose between. Null until the fonts are loaded.
// An existing font by name (case-blind); otherwise, when the font-lump name
// is given and such a lump exists, a new single-lump font of that name. Null
// when neither.
FFont* V_GetFont(const char* name, const char* fontLumpName = nullptr);
// A font of one picture per character, from the lumps the pattern names for
// count codes from firstCode; the fallback folder's font (may be empty)
// fills the gaps. The cursor character is '_' unless given.
FFont* V_MakePatternFont(const char* name, const char* lumpPattern, const char* fallbackFolder, int firstCode,
	int count, int startCode, int cursor = -1);

// Makes the fonts every FONTDEFS lump defines, in directory order.
void V_InitCustomFonts();
// A font read whole from a FON1, FON2 or BMF lump; a lump of another kind,
// or one too short for what its header promises, is a recoverable error.
FFont* CreateSingleLumpFont(const char* name, int lump);
// A font of one picture (drawn for 'A' and 'a'); fatal when no texture has
// that name.
FFont* CreateSinglePicFont(const char* name);
// A font of `count` pictures for the codes from `first` (null: no glyph);
// the palette indices flagged in `untranslated` (256 flags, may be null) keep
// their colour in every text colour.
FFont* CreateSpecialFont(const char* name, int first, int count, FGameTexture** pictures, const bool* untranslated,
	int lump, bool dontTranslate);
// Empties the images sheet fonts are cut from.
void ClearSheetBitmaps();

// Makes the engine's console and small fonts from "newconsolefont.hex" (fatal
// when the lump is missing), sets the current console font and picks up a
// game's CONFONT and INDEXFON.
void V_InitFonts();
// Deletes every font and clears every font variable; a restart runs the
// font set-up again on a clean slate.
void V_ClearFonts();
// Gives every font that may be recoloured its colour translations.
void V_LoadTranslations();

extern FFont* CurrentConsoleFont;
extern FFont* NewConsoleFont;
extern FFont* NewSmallFont;
extern FFont* AlternativeSmallFont;
extern FFont* SmallFont;
// The game's standard fonts, chosen at start-up from its data.
extern FFont* SmallFont2;
extern FFont* BigFont;
extern FFont* BigUpper;
extern FFont* ConFont;
extern FFont* IntermissionFont;
extern FFont* OriginalSmallFont;
extern FFont* OriginalBigFont;
extern FFont* AlternativeBigFont;
// True while the generic Unicode user-interface fonts are in use.
extern bool generic_ui;
// The Turkish dotted and dotless I rules of glyph lookup and case mapping.
extern bool turkishCaseRules;
// The number of text colour ranges the loaded colour definitions give.
extern int numTextColors;
// Chooses the generic Unicode fonts when forced or when the language asks for
// them (a non-zero text USE_GENERIC_FONT), otherwise the game's own fonts.
void UpdateGenericUI(bool force);
// True when the font can print every character the language asks for
// ("REQUIRED_CHARACTERS"), or the language names none.
bool CheckFontComplete(FFont* font);
// Cuts a trailing colour escape that lacks its colour.
void CleanseString(char* text);

// Breaks a UTF-8 text into lines no wider than maxWidth pixels: at the last
// blank where possible, between characters when a word alone is too wide, and
// always at line feeds. A line opens with the colour escape in force where it
// starts; a line feed drops that colour unless preserveColor is set. Bytes
// that are not UTF-8 are read leniently, and every line is clean UTF-8.
// Trailing blanks and an empty text give no line.
TArray<FBrokenLines> V_BreakLines(FFont* font, int maxWidth, const uint8_t* text, bool preserveColor = false);
inline TArray<FBrokenLines> V_BreakLines(FFont* font, int maxWidth, const char* text, bool preserveColor = false)
{
	return V_BreakLines(font, maxWidth, reinterpret_cast<const uint8_t*>(text), preserveColor);
}

EXTERN_CVAR(Bool, ui_generic)
