// Fonts built from folders, sheets, name templates, FON1/FON2/BMF lumps,
// single pictures and FONTDEFS, and the translations made for them.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace
{

void PutWord(std::string& out, int value)
{
	out += char(value & 0xFF);
	out += char((value >> 8) & 0xFF);
}

// A Doom picture of one colour: every column one post of `height` pixels.
std::string Patch(int width, int height, uint8_t color, int left = 0, int top = 0)
{
	std::string out;
	PutWord(out, width);
	PutWord(out, height);
	PutWord(out, left);
	PutWord(out, top);
	const int columnSize = height + 5;
	for (int x = 0; x < width; x++)
	{
		const int offset = 8 + 4 * width + x * columnSize;
		PutWord(out, offset);
		PutWord(out, 0);
	}
	for (int x = 0; x < width; x++)
	{
		out += char(0);
		out += char(height);
		out += char(0);
		out += std::string(size_t(height), char(color));
		out += char(0);
		out += char(0xFF);
	}
	return out;
}

// One run-length coded glyph of `pixels` bytes of one colour.
std::string EncodedGlyph(int pixels, uint8_t color)
{
	std::string out;
	while (pixels > 0)
	{
		const int run = std::min(pixels, 128);
		out += char(1 - run);
		out += char(color);
		pixels -= run;
	}
	return out;
}

// A FON2 lump for the codes first..last with the given widths (one width
// when `constant`), two colours and one-colour glyphs.
std::string Fon2(int height, int first, int last, const std::vector<int>& widths, bool constant = false)
{
	std::string out = "FON2";
	PutWord(out, height);
	out += char(first);
	out += char(last);
	out += char(constant ? 1 : 0);
	out += char(1);
	out += char(2);
	out += char(0);
	for (int width : widths) PutWord(out, width);
	out += std::string("\0\0\0\x80\x80\x80\xFF\xFF\xFF", 9);
	for (int code = first; code <= last; code++)
	{
		const int width = constant ? widths[0] : widths[size_t(code - first)];
		if (width > 0) out += EncodedGlyph(width * height, 2);
	}
	return out;
}

struct BmfRecord
{
	int code, width, height, offsetX, offsetY, advance;
};

std::string Bmf(const std::vector<BmfRecord>& records)
{
	std::string out("\xE1\xE6\xD5\x1A", 4);
	out += char(1);
	out += char(12);
	out += std::string(2, '\0');
	out += char(1);
	out += std::string(7, '\0');
	out += char(2);
	out += std::string("\x10\x10\x10\x3F\x3F\x3F", 6);
	out += char(3);
	out += "abc";
	PutWord(out, int(records.size()));
	for (const BmfRecord& record : records)
	{
		out += char(record.code);
		out += char(record.width);
		out += char(record.height);
		out += char(int8_t(record.offsetX));
		out += char(int8_t(record.offsetY));
		out += char(record.advance);
		out += std::string(size_t(record.width * record.height), char(1));
	}
	return out;
}

std::string RedColourTable()
{
	std::string text;
	for (const char* name : {"Brick", "Tan", "Gray", "Green", "Brown", "Gold", "Red", "Blue", "Orange", "White",
			 "Yellow"})
		text += std::string(name) + " { \"#000000\" \"#FF0000\" }\n";
	return text + "Untranslated { }\n";
}

class FontFormats : public ::testing::Test
{
protected:
	void SetUp() override
	{
		uint8_t greyRamp[768];
		for (int i = 0; i < 768; i++) greyRamp[i] = uint8_t(i / 3);
		GPalette.Init(TTABLE_Count, nullptr);
		GPalette.SetPalette(greyRamp, -1);
		TexMan.Init();
	}

	void TearDown() override
	{
		V_ClearFonts();
		TexMan.DeleteAll();
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		V_InitFontColors();
	}

	void Mount(const std::vector<std::pair<std::string, std::string>>& members)
	{
		testsupport::ZipBuilder zip;
		for (const auto& [name, data] : members) zip.member(name, data);
		std::vector<std::string> files{dir.write("fonts" + std::to_string(mounts++) + ".pk3", zip.build()).string()};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		V_InitFontColors();
		V_BuildLuminosityRamps();
	}

	// Registers a lump's picture under a short name, as the texture
	// manager's start-up does for graphics.
	void Register(const char* lumpName, const char* textureName)
	{
		const int lump = fileSystem.CheckNumForFullName(lumpName);
		ASSERT_GE(lump, 0) << lumpName;
		FImageSource* image = FImageSource::GetImage(lump, false);
		ASSERT_NE(image, nullptr) << lumpName;
		TexMan.AddGameTexture(std::make_unique<FGameTexture>(CreateImageTexture(image), textureName, TexUse_Graphic));
	}

	static std::string ErrorOf(const std::function<void()>& call)
	{
		try
		{
			call();
		}
		catch (const CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "";
	}

	testsupport::TempDir dir;
	int mounts = 0;
};

} // namespace

// A cell size in font.inf cuts the folder's image into glyphs: one sheet of
// 16 x 6 cells from 0x20 covers printable ASCII.
TEST_F(FontFormats, SheetFontFromFolder)
{
	Mount({{"fonts/sheet/font.inf", "CellSize 8, 8\n"}, {"fonts/sheet/0020.png", Patch(128, 48, 5)}});
	FFont* font = V_GetFont("sheet");
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->GetKind(), FontKind_Folder);
	EXPECT_EQ(font->GetFirstCode(), 0x20);
	EXPECT_EQ(font->GetLastCode(), 0x7F);
	EXPECT_EQ(font->GetSpaceWidth(), 8);
	EXPECT_EQ(font->GetHeight(), 8);
	for (int code = 0x20; code <= 0x7F; code++) EXPECT_EQ(font->GetCharWidth(code), 8) << code;
	FGameTexture* glyph = font->GetChar('A', CR_UNTRANSLATED, nullptr);
	ASSERT_NE(glyph, nullptr);
	EXPECT_EQ(glyph->GetTexelWidth(), 8);
	EXPECT_EQ(glyph->GetUseType(), TexUse_FontChar);
	// The cell copies its rectangle out of the sheet.
	FBitmap pixels = glyph->GetTexture()->GetBgraBitmap(nullptr);
	ASSERT_EQ(pixels.GetWidth(), 8);
	EXPECT_EQ(pixels.GetPixels()[3], 255);
	EXPECT_EQ(pixels.GetPixels()[2], 5);
}

// Folder glyphs named by hexadecimal code, font.inf keys, scaled glyphs and
// the automatic space width from 'N'.
TEST_F(FontFormats, FolderFontWithSettings)
{
	Mount({{"fonts/folder/font.inf", "Kerning -1\nScale 2\nAltfont \"Other\"\nTranslationtype console\n"},
		{"fonts/folder/004E.lmp", Patch(18, 10, 9)}, {"fonts/folder/0041.lmp", Patch(10, 10, 9, 0, 4)},
		{"fonts/folder/notes.txt", "not a glyph"}});
	FFont* font = V_GetFont("folder");
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->GetDefaultKerning(), -1);
	EXPECT_EQ(font->GetAltFont(), FName("Other"));
	EXPECT_EQ(font->GetTranslationType(), 1);
	EXPECT_EQ(font->GetFirstCode(), 'A');
	EXPECT_EQ(font->GetLastCode(), 'N');
	EXPECT_EQ(font->GetCharWidth('N'), 9) << "advances are the scaled widths";
	EXPECT_EQ(font->GetSpaceWidth(), 5);
	FGameTexture* glyph = font->GetChar('N', CR_UNTRANSLATED, nullptr);
	ASSERT_NE(glyph, nullptr);
	EXPECT_EQ(glyph->GetTexelWidth(), 18);
	EXPECT_FLOAT_EQ(glyph->GetDisplayWidth(), 9);
	EXPECT_EQ(font->GetHeight(), 7) << "display height 5 plus the scaled top offset 2";

	Mount({{"fonts/bad/font.inf", "Translationtype sideways\n"}, {"fonts/bad/0041.lmp", Patch(4, 4, 9)}});
	EXPECT_NE(ErrorOf([] { V_GetFont("bad"); }).find("Unknown translation type sideways"), std::string::npos);
}

// Name-template fonts: the space width comes from 'N' or defaults to 4, and
// the classic small font's 'y' slot becomes '|'.
TEST_F(FontFormats, TemplateFonts)
{
	Mount({{"STCFN065.lmp", Patch(6, 7, 9)}, {"STCFN078.lmp", Patch(9, 7, 9)}, {"STCFN121.lmp", Patch(3, 7, 9)}});
	Register("STCFN065.lmp", "STCFN065");
	Register("STCFN078.lmp", "STCFN078");
	Register("STCFN121.lmp", "STCFN121");
	FFont* font = V_MakePatternFont("Small", "STCFN%.3d", nullptr, 33, 223, 33);
	EXPECT_EQ(font->GetKind(), FontKind_Template);
	EXPECT_EQ(font->GetSpaceWidth(), 5);
	EXPECT_NE(font->GetChar('|', CR_UNTRANSLATED, nullptr), nullptr);
	EXPECT_EQ(font->GetCharCode('y', true), -1) << "the 'y' slot held the bar";
	EXPECT_EQ(font->GetHeight(), 7);

	FFont* noN = new FFont("NoN", "STCFN%.3d", nullptr, 65, 1, 65, -1);
	EXPECT_EQ(noN->GetSpaceWidth(), 4);

	const std::pair<const char*, bool> templates[] = {{"STCFN%.3d", true}, {"FONTA%02u", true}, {"X%x%%", true},
		{"NOPE", false}, {"A%s", false}, {"%d%d", false}, {"%n", false}, {"A%", false}};
	for (const auto& [text, valid] : templates) EXPECT_EQ(IsFontNameTemplate(text), valid) << text;
	FFont* hostile = new FFont("Hostile", "%s%s%s", nullptr, 65, 1, 65, -1);
	EXPECT_EQ(hostile->GetKind(), FontKind_None) << "an unusable template makes no glyphs";
}

TEST_F(FontFormats, Fon2Fonts)
{
	std::vector<int> widths(26, 6);
	widths['N' - 'A'] = 9;
	widths['I' - 'A'] = 0;
	Mount({{"UPPER.lmp", Fon2(8, 'A', 'Z', widths)}, {"SPACED.lmp", Fon2(8, ' ', 'B', {3}, true)},
		{"BACKWARD.lmp", Fon2(8, 'Z', 'A', {4}, true)}, {"SHORT.lmp", Fon2(8, 'A', 'Z', widths).substr(0, 40)},
		{"OVERRUN.lmp", Fon2(2, 'A', 'A', {2}, true).substr(0, 23) + EncodedGlyph(5, 2)}});
	FFont* font = V_GetFont("Upper", "UPPER.lmp");
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->GetKind(), FontKind_FON2);
	EXPECT_EQ(font->GetSpaceWidth(), 5);
	EXPECT_EQ(font->GetHeight(), 8);
	EXPECT_EQ(font->GetCharWidth('N'), 9);
	EXPECT_EQ(font->GetChar('I', CR_UNTRANSLATED, nullptr), nullptr) << "width 0 has no glyph";
	FGameTexture* glyph = font->GetChar('B', CR_UNTRANSLATED, nullptr);
	ASSERT_NE(glyph, nullptr);
	FBitmap pixels = glyph->GetTexture()->GetBgraBitmap(nullptr);
	EXPECT_EQ(pixels.GetPixels()[2], 0xFF) << "drawn through the font's own palette";
	font->LoadTranslations();
	// Bounds from the font palette: grey 128 and white.
	const int translation = font->GetColorTranslation(CR_RED);
	EXPECT_NEAR((translation >> 8) & 0xFF, 128, 1);
	EXPECT_EQ(translation & 0xFF, 255);

	EXPECT_EQ(V_GetFont("Spaced", "SPACED.lmp")->GetSpaceWidth(), 3);

	EXPECT_EQ(ErrorOf([] { V_GetFont("Backward", "BACKWARD.lmp"); }), "Backward is not a recognizable font");
	EXPECT_EQ(ErrorOf([] { V_GetFont("Short", "SHORT.lmp"); }), "Short is not a recognizable font");
	EXPECT_EQ(ErrorOf([] { V_GetFont("Overrun", "OVERRUN.lmp"); }), "Overflow decompressing char 65 (A) of Overrun");
	EXPECT_EQ(FFont::FindFont("Backward"), nullptr) << "a font that failed is not left in the list";
}

TEST_F(FontFormats, BmfAndFon1Fonts)
{
	std::string fon1 = "FON1";
	PutWord(fon1, 4);
	PutWord(fon1, 5);
	for (int code = 0; code < 256; code++) fon1 += EncodedGlyph(20, uint8_t(code));
	Mount({{"BMF.lmp", Bmf({{'A', 3, 4, -2, 1, 5}, {'N', 4, 4, 0, 0, 9}, {'Z', 0, 0, 0, 0, 0}})},
		{"EMPTY.lmp", Bmf({{'A', 0, 0, 0, 0, 0}})}, {"FON1.lmp", fon1}, {"FON1CUT.lmp", fon1.substr(0, 300)},
		{"JUNK.lmp", "FONX and more"}, {"TEXT.lmp", "no font here"}});
	FFont* bmf = V_GetFont("Bmf", "BMF.lmp");
	ASSERT_NE(bmf, nullptr);
	EXPECT_EQ(bmf->GetKind(), FontKind_BMF);
	EXPECT_EQ(bmf->GetSpaceWidth(), 9);
	EXPECT_EQ(bmf->GetHeight(), 12);
	EXPECT_EQ(bmf->GetDefaultKerning(), 1);
	EXPECT_EQ(bmf->GetLastCode(), 'N') << "a record with neither picture nor advance adds no code";
	FGameTexture* glyph = bmf->GetChar('A', CR_UNTRANSLATED, nullptr);
	ASSERT_NE(glyph, nullptr);
	EXPECT_EQ(glyph->GetTexelLeftOffset(), 2);
	EXPECT_EQ(glyph->GetTexelTopOffset(), -1);
	EXPECT_EQ(ErrorOf([] { V_GetFont("Empty", "EMPTY.lmp"); }), "BMF font defines no characters");

	FFont* fon1Font = V_GetFont("Fon1", "FON1.lmp");
	ASSERT_NE(fon1Font, nullptr);
	EXPECT_EQ(fon1Font->GetKind(), FontKind_FON1);
	EXPECT_EQ(fon1Font->GetSpaceWidth(), 4);
	EXPECT_EQ(fon1Font->GetChar('A', CR_UNTRANSLATED, nullptr), nullptr) << "glyphs come with the translations";
	V_LoadTranslations();
	glyph = fon1Font->GetChar('A', CR_UNTRANSLATED, nullptr);
	ASSERT_NE(glyph, nullptr);
	EXPECT_EQ(glyph->GetTexelWidth(), 4);
	EXPECT_EQ(fon1Font->GetColorTranslation(CR_RED), 0x40000000 | ((2 * CR_RED + 1) << 16) | (1 << 8) | 255);
	EXPECT_EQ(ErrorOf([] { V_GetFont("Cut", "FON1CUT.lmp"); }), "Cut is not a recognizable font");
	EXPECT_EQ(ErrorOf([] { V_GetFont("Junk", "JUNK.lmp"); }), "Junk is not a recognizable font");
	EXPECT_EQ(V_GetFont("Text", "TEXT.lmp"), nullptr) << "not a font lump, picture or folder";
}

// A texture name works as a font: its picture stands for 'A' and 'a' and
// every character advances by its width.
TEST_F(FontFormats, SinglePictureFont)
{
	Mount({{"fonts/x.lmp", Patch(12, 7, 3)}});
	Register("fonts/x.lmp", "LOGO");
	FFont* font = V_GetFont("LOGO");
	ASSERT_NE(font, nullptr);
	EXPECT_NE(font->GetChar('a', CR_UNTRANSLATED, nullptr), nullptr);
	EXPECT_NE(font->GetChar('A', CR_UNTRANSLATED, nullptr), nullptr);
	int width = 0;
	EXPECT_EQ(font->GetChar('B', CR_UNTRANSLATED, &width), nullptr);
	EXPECT_EQ(width, 12);
	EXPECT_EQ(font->StringWidth("xyz"), 36);
	EXPECT_EQ(font->GetHeight(), 7);
}

TEST_F(FontFormats, FontDefinitions)
{
	Mount({{"textcolo.txt", RedColourTable()}, {"glyphs/a.lmp", Patch(5, 6, 1)}, {"glyphs/b.lmp", Patch(6, 6, 200)},
		{"glyphs/n.lmp", Patch(7, 6, 100)}, {"STCFN065.lmp", Patch(6, 7, 9)},
		{"fontdefs.txt", "Listed { NOTRANSLATION 0 1\n A glyphs/a.lmp B glyphs/b.lmp N glyphs/n.lmp -{ glyphs/a.lmp "
						 "KERNING 2 CURSOR \"#\" }\n"
						 "Templated { TEMPLATE STCFN%.3d BASE 65 FIRST 65 COUNT 1 SPACEWIDTH 3 }\n"}});
	Register("STCFN065.lmp", "STCFN065");
	V_InitCustomFonts();
	FFont* listed = V_GetFont("Listed");
	ASSERT_NE(listed, nullptr);
	EXPECT_EQ(listed->GetFirstCode(), 'A');
	EXPECT_EQ(listed->GetLastCode(), '{');
	EXPECT_EQ(listed->GetSpaceWidth(), 4);
	EXPECT_EQ(listed->GetDefaultKerning(), 2);
	EXPECT_EQ(listed->GetCursor(), '#');
	EXPECT_NE(listed->GetChar('{', CR_UNTRANSLATED, nullptr), nullptr);

	listed->LoadTranslations();
	for (int range = 0; range < numTextColors; range++)
	{
		if (range == CR_UNTRANSLATED) continue;
		const int translation = listed->GetColorTranslation(range);
		FRemapTable* table = GPalette.TranslationToTable(translation);
		ASSERT_NE(table, nullptr) << range;
		EXPECT_EQ(table->IndexMap[0], 0) << range;
		EXPECT_EQ(table->IndexMap[1], 1) << range;
		EXPECT_NE(table->IndexMap[200], 200) << range;
	}

	FFont* templated = V_GetFont("Templated");
	ASSERT_NE(templated, nullptr);
	EXPECT_EQ(templated->GetKind(), FontKind_Template);
	EXPECT_EQ(templated->GetSpaceWidth(), 3);
	EXPECT_NE(templated->GetChar('A', CR_UNTRANSLATED, nullptr), nullptr);
}

TEST_F(FontFormats, FontDefinitionErrors)
{
	const std::pair<const char*, const char*> cases[] = {
		{"Mixed { A glyphs/a.lmp TEMPLATE X%d }", "Invalid combination of properties in font 'Mixed', TEMPLATE not allowed"},
		{"Mixed2 { FIRST 3 NOTRANSLATION 1 }", "Invalid combination of properties in font 'Mixed2', NOTRANSLATION not allowed"},
		{"Empty { }", "Invalid combination of properties in font 'Empty', } not allowed"},
		// A template goes to printf: only one integer conversion may be in it.
		{"Hostile { TEMPLATE \"A%s%n\" }", "Font 'Hostile': template A%s%n must format exactly one integer"},
	};
	for (const auto& [text, message] : cases)
	{
		Mount({{"glyphs/a.lmp", Patch(5, 6, 1)}, {"fontdefs.txt", text}});
		const std::string error = ErrorOf([] { V_InitCustomFonts(); });
		EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
	}
}

// The untranslated colour of the engine's fonts follows the small font's own
// colours, darkest to brightest; past the brightest the ramp keeps it.
TEST_F(FontFormats, DefaultRampFromTheSmallFont)
{
	Mount({{"textcolo.txt", RedColourTable()}, {"fonts/small/0041.lmp", Patch(4, 4, 40)},
		{"fonts/small/0042.lmp", Patch(4, 4, 90)}, {"fonts/small/0043.lmp", Patch(4, 4, 140)}});
	SmallFont = V_GetFont("small");
	ASSERT_NE(SmallFont, nullptr);
	V_LoadTranslations();
	const PalEntry* ramp = V_GetLuminosityRamp(2 * CR_UNTRANSLATED);
	ASSERT_NE(ramp, nullptr);
	EXPECT_EQ(ramp[0].r, 40);
	EXPECT_EQ(ramp[127].r, 90);
	EXPECT_EQ(ramp[255].r, 140);
	EXPECT_GT(ramp[200].r, 90);
	EXPECT_LT(ramp[200].r, 140);
	// Glyph brightness decides the font's own translation bounds.
	EXPECT_EQ(SmallFont->GetColorTranslation(CR_RED) & 0xFFFF, (40 << 8) | 140);

	// A font of one colour fills one slot; the rest of the ramp keeps it
	// rather than blending towards a slot past the end.
	V_ClearFonts();
	Mount({{"textcolo.txt", RedColourTable()}, {"fonts/one/0041.lmp", Patch(4, 4, 70)}});
	SmallFont = V_GetFont("one");
	ASSERT_NE(SmallFont, nullptr);
	V_LoadTranslations();
	ramp = V_GetLuminosityRamp(2 * CR_UNTRANSLATED);
	for (int slot : {0, 1, 128, 255}) EXPECT_EQ(ramp[slot].r, 70) << slot;
}

// Freedoom's small font: one lump per character from STCFN033, read through
// the name template with the game's palette.
TEST_F(FontFormats, FreedoomSmallFont)
{
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> files{wad};
	if (!fileSystem.InitMultipleFiles(files)) GTEST_SKIP() << "freedoom2.wad is not installed";
	const auto palette = fileSystem.ReadFile(fileSystem.CheckNumForName("PLAYPAL"));
	GPalette.SetPalette(palette.bytes(), 0);
	int registered = 0;
	for (int number = 33; number < 256; number++)
	{
		char name[9];
		snprintf(name, sizeof(name), "STCFN%.3d", number);
		const int lump = fileSystem.CheckNumForName(name);
		if (lump < 0) continue;
		FImageSource* image = FImageSource::GetImage(lump, false);
		ASSERT_NE(image, nullptr) << name;
		TexMan.AddGameTexture(std::make_unique<FGameTexture>(CreateImageTexture(image), name, TexUse_Graphic));
		registered++;
	}
	ASSERT_GT(registered, 60);
	SmallFont = V_MakePatternFont("SmallFont", "STCFN%.3d", nullptr, 33, 223, 33);
	EXPECT_EQ(SmallFont->GetKind(), FontKind_Template);
	ASSERT_NE(SmallFont->GetChar('A', CR_UNTRANSLATED, nullptr), nullptr);
	EXPECT_EQ(SmallFont->GetChar('a', CR_UNTRANSLATED, nullptr), SmallFont->GetChar('A', CR_UNTRANSLATED, nullptr))
		<< "an upper-case font draws small letters as capitals";
	EXPECT_EQ(SmallFont->GetSpaceWidth(), (SmallFont->GetCharWidth('N') + 1) / 2);
	EXPECT_GE(SmallFont->GetHeight(), 7);
	EXPECT_EQ(SmallFont->StringWidth("AB"), SmallFont->GetCharWidth('A') + SmallFont->GetCharWidth('B'));
	V_LoadTranslations();
	const int translation = SmallFont->GetColorTranslation(CR_RED);
	EXPECT_EQ(translation & 0x40000000, 0x40000000);
	EXPECT_LT((translation >> 8) & 0xFF, translation & 0xFF) << "darkest below brightest glyph pixel";
}
