#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "draw2d/font.h"
#include "draw2d/hex_font.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "textures/bitmap.h"
#include "textures/image.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace
{

const std::string Blank32(32, '0');
const std::string Blank64(64, '0');

// 'A' as a narrow glyph with one bar in row 0 and a pixel in the last row.
const std::string NarrowA = "FF" + std::string(28, '0') + "80";
// A wide glyph whose two bytes of row 0 are set.
const std::string WideGlyph = "FFFF" + std::string(60, '0');

std::string SampleHex()
{
	return "0020:" + Blank32 + "\n" + "0041:" + NarrowA + "\r\n" + "0042:" + std::string(30, '1') + "\n" +
		"0043:" + WideGlyph + "\n" + "3000:" + Blank64 + "\n" + "1F600:" + WideGlyph + "\n" + "0044:" + NarrowA +
		"\n";
}

void Parse(const std::string& text)
{
	ParseHexFont("test.hex", text.data(), text.size());
}

class HexFonts : public ::testing::Test
{
protected:
	void TearDown() override
	{
		V_ClearFonts();
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
	}

	void Mount(const std::vector<std::pair<std::string, std::string>>& members)
	{
		testsupport::ZipBuilder zip;
		for (const auto& [name, text] : members) zip.member(name, text);
		std::vector<std::string> files{dir.write("engine.pk3", zip.build()).string()};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	}

	testsupport::TempDir dir;
};

} // namespace

// Codes past the BMP, blank narrow glyphs and lines of the wrong length are
// left out without disturbing the lines after them.
TEST_F(HexFonts, StoreKeepsOnlyWellFormedGlyphs)
{
	Parse(SampleHex());
	EXPECT_EQ(GetHexChar(0x20), nullptr);
	EXPECT_EQ(GetHexChar(0x42), nullptr);
	ASSERT_NE(GetHexChar(0x41), nullptr);
	EXPECT_EQ(GetHexChar(0x41)[0], 16);
	EXPECT_EQ(GetHexChar(0x41)[1], 0xFF);
	ASSERT_NE(GetHexChar(0x3000), nullptr);
	EXPECT_EQ(GetHexChar(0x3000)[0], 32);
	ASSERT_NE(GetHexChar(0x44), nullptr);
	EXPECT_EQ(GetHexChar(0x1F600 & 0xFFFF), nullptr);
	EXPECT_EQ(HexFontFirstCode(), 0x41);
	EXPECT_EQ(HexFontLastCode(), 0x3000);
	EXPECT_EQ(GetHexChar(-1), nullptr);
	EXPECT_EQ(GetHexChar(0x10000), nullptr);
}

TEST_F(HexFonts, ConsoleAndSmallFontMetrics)
{
	Parse(SampleHex());
	FFont* console = CreateHexLumpFont("NewConsoleFont", -1);
	FFont* small = CreateHexLumpFont2("NewSmallFont", -1);
	EXPECT_EQ(console->GetHeight(), 16);
	EXPECT_EQ(small->GetHeight(), 18);
	EXPECT_EQ(console->GetDefaultKerning(), 0);
	EXPECT_EQ(small->GetDefaultKerning(), -1);
	for (FFont* font : {console, small})
	{
		EXPECT_EQ(font->GetCharWidth('A'), 9);
		EXPECT_EQ(font->GetCharWidth('C'), 18);
		EXPECT_EQ(font->GetCharWidth(' '), 9);
		EXPECT_EQ(font->GetCharWidth('B'), 9) << "a skipped line leaves the space advance";
		EXPECT_EQ(font->GetChar(' ', CR_UNDEFINED, nullptr), nullptr);
		EXPECT_NE(font->GetChar(0x3000, CR_UNDEFINED, nullptr), nullptr);
	}
	// Without a lower-case alphabet a small letter draws its capital.
	EXPECT_EQ(console->GetChar('a', CR_UNDEFINED, nullptr), console->GetChar('A', CR_UNDEFINED, nullptr));

	FGameTexture* narrow = console->GetChar('A', CR_UNDEFINED, nullptr);
	FGameTexture* wide = small->GetChar('C', CR_UNDEFINED, nullptr);
	EXPECT_EQ(narrow->GetTexelWidth(), 9);
	EXPECT_EQ(narrow->GetTexelHeight(), 16);
	EXPECT_EQ(wide->GetTexelWidth(), 18);
	EXPECT_EQ(wide->GetTexelHeight(), 18);
	EXPECT_EQ(small->GetChar('A', CR_UNDEFINED, nullptr)->GetTexelWidth(), 10);
	EXPECT_EQ(console->GetChar('C', CR_UNDEFINED, nullptr)->GetTexelWidth(), 18);
}

// Glyph textures are made the first time a glyph is asked for, once: a font
// over the whole basic plane registers nothing at start-up.
TEST_F(HexFonts, GlyphTexturesAreMadeOnFirstUse)
{
	Parse(SampleHex());
	const int before = TexMan.NumTextures();
	FFont* console = CreateHexLumpFont("NewConsoleFont", -1);
	EXPECT_EQ(TexMan.NumTextures(), before);
	EXPECT_EQ(console->GetCharCode('A', true), 'A') << "a deferred glyph still counts as present";
	FGameTexture* first = console->GetChar('A', CR_UNDEFINED, nullptr);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(TexMan.NumTextures(), before + 1);
	EXPECT_EQ(console->GetChar('A', CR_UNDEFINED, nullptr), first);
	EXPECT_EQ(TexMan.NumTextures(), before + 1);
}

// Row 0 of 'A' is a full bar, row 15 one pixel at the left: the bar casts a
// shadow one pixel down and right, the last row none, and a glyph pixel wins
// over a shadow written before it.
TEST_F(HexFonts, ConsoleGlyphPixelsAndShadow)
{
	Parse(SampleHex());
	FFont* console = CreateHexLumpFont("NewConsoleFont", -1);
	FImageSource* image = console->GetChar('A', CR_UNDEFINED, nullptr)->GetTexture()->GetSourceImage();
	const TArray<uint8_t> pixels = image->GetPalettedPixels(0);
	const auto at = [&](int x, int y) { return int(pixels[unsigned(x * 16 + y)]); };
	for (int x = 0; x < 8; x++) EXPECT_EQ(at(x, 0), 2) << x;
	EXPECT_EQ(at(8, 0), 0);
	for (int x = 1; x <= 8; x++) EXPECT_EQ(at(x, 1), 1) << x;
	EXPECT_EQ(at(0, 1), 0);
	EXPECT_EQ(at(0, 15), 17);
	EXPECT_EQ(at(1, 15), 0) << "the last row casts no shadow";

	FBitmap bitmap;
	bitmap.Create(9, 16);
	image->CopyPixels(&bitmap, 0);
	const uint8_t* bgra = bitmap.GetPixels();
	EXPECT_EQ(bgra[2], 127) << "row 0 is the darkest grey";
	EXPECT_EQ(bgra[3], 255);
	EXPECT_EQ(bgra[(1 * 9 + 1) * 4 + 2], 2) << "shadow";
	EXPECT_EQ(bgra[(15 * 9 + 0) * 4 + 2], 240);
}

TEST_F(HexFonts, SmallGlyphOutline)
{
	Parse("0041:80" + std::string(30, '0') + "\n");
	FFont* small = CreateHexLumpFont2("NewSmallFont", -1);
	FImageSource* image = small->GetChar('A', CR_UNDEFINED, nullptr)->GetTexture()->GetSourceImage();
	const TArray<uint8_t> pixels = image->GetPalettedPixels(0);
	const auto at = [&](int x, int y) { return int(pixels[unsigned(x * 18 + y)]); };
	EXPECT_EQ(at(1, 1), 14);
	for (int x = 0; x <= 2; x++)
		for (int y = 0; y <= 2; y++)
			if (x != 1 || y != 1)
			{
				EXPECT_EQ(at(x, y), 1) << x << "," << y;
			}
	EXPECT_EQ(at(3, 3), 0);
}

TEST_F(HexFonts, TranslationsUseThePaletteBounds)
{
	Parse(SampleHex());
	FFont* console = CreateHexLumpFont("NewConsoleFont", -1);
	FFont* small = CreateHexLumpFont2("NewSmallFont", -1);
	V_LoadTranslations();
	EXPECT_EQ(console->GetColorTranslation(CR_UNTRANSLATED), 0);
	EXPECT_EQ(console->GetColorTranslation(CR_RED), 0x40000000 | (CR_RED << 17) | (1 << 16) | (2 << 8) | 240);
	EXPECT_EQ(small->GetColorTranslation(CR_RED), 0x40000000 | (CR_RED << 17) | (15 << 8) | 255);
	EXPECT_EQ(small->GetColorTranslation(CR_UNDEFINED), -1);
}

// A game without CONFONT (Freedoom has none) starts with the console drawing
// in the engine's own font; the game's set-up fills ConFont later.
TEST_F(HexFonts, InitFontsWithoutConsoleFontLump)
{
	Mount({{"newconsolefont.hex", SampleHex()}});
	V_InitFonts();
	ASSERT_NE(NewConsoleFont, nullptr);
	ASSERT_NE(NewSmallFont, nullptr);
	EXPECT_EQ(CurrentConsoleFont, NewConsoleFont);
	EXPECT_EQ(ConFont, nullptr);
	EXPECT_EQ(V_GetFont("NewConsoleFont"), NewConsoleFont);
}

// A live restart runs the font set-up again: the old fonts must be gone, not
// found again by name or left behind in the font list.
TEST_F(HexFonts, ClearFontsForgetsEveryFont)
{
	Mount({{"newconsolefont.hex", SampleHex()}});
	V_InitFonts();
	SmallFont = BigFont = NewSmallFont;
	V_ClearFonts();
	EXPECT_EQ(NewConsoleFont, nullptr);
	EXPECT_EQ(CurrentConsoleFont, nullptr);
	EXPECT_EQ(SmallFont, nullptr);
	EXPECT_EQ(BigFont, nullptr);
	EXPECT_EQ(V_GetFont("NewConsoleFont"), nullptr);
	V_InitFonts();
	EXPECT_EQ(V_GetFont("NewSmallFont"), NewSmallFont);
}

TEST_F(HexFonts, MissingHexFileIsFatal)
{
	Mount({{"other.txt", "x"}});
	EXPECT_EXIT(
		{
			try
			{
				V_InitFonts();
			}
			catch (const CFatalError& error)
			{
				_exit(std::string(error.GetMessage()) == "newconsolefont.hex not found" ? 0 : 2);
			}
			_exit(3);
		},
		testing::ExitedWithCode(0), "");
}

TEST_F(HexFonts, UnifontCoversTheBasicPlane)
{
	std::ifstream stream(VELMOR_UNIFONT_HEX, std::ios::binary);
	if (!stream) GTEST_SKIP() << "unifont.hex is not installed";
	std::stringstream text;
	text << stream.rdbuf();
	const std::string data = text.str();
	Parse(data);
	ASSERT_NE(GetHexChar('A'), nullptr);
	EXPECT_EQ(GetHexChar('A')[0], 16);
	ASSERT_NE(GetHexChar(0x4E00), nullptr);
	EXPECT_EQ(GetHexChar(0x4E00)[0], 32);
	FFont* console = CreateHexLumpFont("NewConsoleFont", -1);
	EXPECT_EQ(console->StringWidth("Hello"), 45);
	EXPECT_NE(console->GetChar(0x4E00, CR_UNDEFINED, nullptr), nullptr);
}
