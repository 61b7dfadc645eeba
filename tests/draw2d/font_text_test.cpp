#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "utility/utf8.h"

namespace
{

// Twelve colours with "Untranslated" twelfth, as the escape letters need.
std::string EscapeColourTable()
{
	std::string text;
	const char* names[] = {"Brick", "Tan", "Gray Grey", "Green", "Brown", "Gold", "Red", "Blue", "Orange", "White",
		"Yellow"};
	for (const char* name : names) text += std::string(name) + " { \"#000000\" \"#FFFFFF\" Flat: \"#112233\" }\n";
	text += "Untranslated { }\n";
	text += "Pink { \"#000000\" \"#FF8080\" 0 127 \"#FF8080\" \"#FFFFFF\" 128 256 }\n";
	return text;
}

class FontText : public ::testing::Test
{
protected:
	void TearDown() override
	{
		V_ClearFonts();
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		V_InitFontColors();
	}

	void MountColors(const std::vector<std::string>& lumps)
	{
		std::vector<std::string> files;
		int number = 0;
		for (const std::string& text : lumps)
		{
			testsupport::WadBuilder wad;
			wad.lump("TEXTCOLO", text);
			files.push_back(dir.write("colors" + std::to_string(number++) + ".wad", wad.build()).string());
		}
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	}

	static std::string ErrorOf(const std::string& text)
	{
		return text;
	}

	testsupport::TempDir dir;
	std::vector<std::unique_ptr<FGameTexture>> pictures;

	FGameTexture* Picture(int width)
	{
		pictures.push_back(std::make_unique<FGameTexture>("GLYPH", TexUse_FontChar));
		pictures.back()->SetSize(width, 8);
		return pictures.back().get();
	}
};

int ParseEscape(const char* text, const char** rest = nullptr)
{
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
	const int range = V_ParseFontColor(cursor, CR_WHITE, CR_GOLD);
	if (rest != nullptr) *rest = reinterpret_cast<const char*>(cursor);
	return range;
}

} // namespace

TEST_F(FontText, TextColoDefinesRangesAndNames)
{
	MountColors({EscapeColourTable(), "Pink { \"#000000\" \"#00FF00\" }\nRose Tan { \"#000000\" \"#FF0000\" }\n"});
	V_InitFontColors();
	EXPECT_EQ(numTextColors, 13);
	EXPECT_EQ(V_FindFontColor("Grey"), CR_GRAY);
	EXPECT_EQ(V_FindFontColor("untranslated"), CR_UNTRANSLATED);
	EXPECT_EQ(V_FindFontColor("Nothing"), CR_UNTRANSLATED);
	// Redefined in a later lump: the name keeps its place and so its index.
	EXPECT_EQ(V_FindFontColor("Pink"), 12);
	EXPECT_EQ(V_FindFontColor("Tan"), 1);
	// Tan now names Rose's colour, so Rose takes Tan's place.
	EXPECT_EQ(V_FindFontColor("Rose"), CR_TAN);
	EXPECT_EQ(V_LogColorFromColorRange(CR_RED), 0x112233u);
	EXPECT_EQ(V_LogColorFromColorRange(EColorRange(40)), 0xDFDFDFu);

	V_BuildLuminosityRamps();
	// One black-to-white step covers 0..256; its console set is black to
	// white as well.
	const PalEntry* brick = V_GetLuminosityRamp(2 * CR_BRICK);
	const PalEntry* brickConsole = V_GetLuminosityRamp(2 * CR_BRICK + 1);
	ASSERT_NE(brick, nullptr);
	EXPECT_EQ(brick[0].r, 0);
	EXPECT_EQ(brick[255].r, 254);
	EXPECT_EQ(brickConsole[128].g, 127);
	EXPECT_EQ(V_GetLuminosityRamp(2 * CR_TAN)[255].r, 254);
	EXPECT_EQ(V_GetLuminosityRamp(2 * CR_TAN)[255].g, 0);
	// The later Pink is green; Tan follows Rose's red.
	EXPECT_EQ(V_GetLuminosityRamp(2 * 12)[255].g, 254);
	EXPECT_EQ(V_GetLuminosityRamp(2 * 12)[255].r, 0);
	// Untranslated stays grey.
	EXPECT_EQ(V_GetLuminosityRamp(2 * CR_UNTRANSLATED)[77].b, 77);
}

TEST_F(FontText, TextColoErrors)
{
	const struct
	{
		const char* text;
		const char* message;
	} cases[] = {
		{"A { \"#000000\" \"#FFFFFF\" 0 127 \"#000000\" \"#FFFFFF\" 127 256 }", "must not start before"},
		{"A { \"#000000\" \"#FFFFFF\" 5 127 }", "must start at position 0"},
		{"A { \"#000000\" \"#FFFFFF\" 0 300 }", "within positions"},
		{"A { \"#000000\" \"#FFFFFF\" 0 0 }", "larger than the start"},
		{"A { Flat: \"#FFFFFF\" }", "at least one normal range"},
		{"Untranslated Plain { }", "may not have any other names"},
		{"Untranslated { \"#000000\" \"#FFFFFF\" }", "must be left undefined"},
		{"A { \"#000000\" \"#FFFFFF\" Console: \"#000000\" \"#FFFFFF\" Console: }", "one set of console"},
	};
	for (const auto& entry : cases)
	{
		MountColors({entry.text});
		try
		{
			V_InitFontColors();
			ADD_FAILURE() << entry.text;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_NE(std::string(error.GetMessage()).find(entry.message), std::string::npos) << error.GetMessage();
		}
	}
}

TEST_F(FontText, ColorEscapes)
{
	MountColors({EscapeColourTable()});
	V_InitFontColors();
	const char* rest = nullptr;
	EXPECT_EQ(ParseEscape("[Pink]x", &rest), 12);
	EXPECT_STREQ(rest, "x");
	EXPECT_EQ(ParseEscape("[Nope]x"), CR_UNTRANSLATED);
	EXPECT_EQ(ParseEscape("Cx"), CR_GRAY);
	EXPECT_EQ(ParseEscape("c"), CR_GRAY);
	EXPECT_EQ(ParseEscape("-"), CR_WHITE);
	EXPECT_EQ(ParseEscape("+"), CR_GOLD);
	EXPECT_EQ(ParseEscape("", &rest), -1);
	EXPECT_STREQ(rest, "");

	const struct
	{
		const char* text;
		const char* cleansed;
	} cuts[] = {{"ab\x1c[cd", "ab"}, {"ab\x1c", "ab"}, {"ab\x1c[cd]e", "ab\x1c[cd]e"}, {"ab\x1cGe", "ab\x1cGe"}};
	for (const auto& cut : cuts)
	{
		std::string text = cut.text;
		CleanseString(text.data());
		EXPECT_STREQ(text.c_str(), cut.cleansed);
	}
}

TEST_F(FontText, GetFontKnowsTheOldLumpNames)
{
	FFont* console = new FFont("ConsoleFont", 8, 8);
	FFont* big = new FFont("BigFont", 8, 8);
	EXPECT_EQ(V_GetFont("CONFONT"), console);
	EXPECT_EQ(V_GetFont("dbigfont"), big);
	EXPECT_EQ(V_GetFont(nullptr), nullptr);
}

TEST_F(FontText, GlyphFallbacks)
{
	FFont mixed("mixed", 8, 8);
	for (int code = 'A'; code <= 'Z'; code++) mixed.SetGlyph(code, Picture(8));
	for (int code = 'a'; code <= 'z'; code++) mixed.SetGlyph(code, Picture(8));
	mixed.SetGlyph(0xC9, Picture(8));
	mixed.SetGlyph(200, Picture(8));
	ASSERT_TRUE(mixed.HasLowercase());
	// 'é' finds 'e' before 'É'; a signed byte finds its unsigned glyph.
	EXPECT_EQ(mixed.GetCharCode(0xE9, true), 'e');
	EXPECT_EQ(mixed.GetCharCode(-56, true), 200);
	EXPECT_EQ(mixed.GetCharCode(0x4E00, true), -1);

	FFont upper("upper", 8, 8);
	for (int code = 'A'; code <= 'Z'; code++) upper.SetGlyph(code, Picture(8));
	EXPECT_EQ(upper.GetCharCode(0xE9, true), 'E');
	upper.SetGlyph(0xC9, Picture(8));
	EXPECT_EQ(upper.GetCharCode(0xE9, true), 0xC9);

	// Every character counts 8 with spacing -8; the widest line wins.
	EXPECT_EQ(mixed.StringWidth("AB\nXYZ", -8), 24);
}

TEST_F(FontText, BreakLines)
{
	FFont font("lines", 8, 8);
	const int width = font.StringWidth("one two");
	auto lines = V_BreakLines(&font, width, "one two three");
	ASSERT_EQ(lines.Size(), 2u);
	EXPECT_STREQ(lines[0].Text.GetChars(), "one two");
	EXPECT_EQ(lines[0].Width, unsigned(width));
	EXPECT_STREQ(lines[1].Text.GetChars(), "three");

	auto feeds = V_BreakLines(&font, 400, "a\n\nb   \n  ");
	ASSERT_EQ(feeds.Size(), 3u);
	EXPECT_STREQ(feeds[1].Text.GetChars(), "");
	EXPECT_STREQ(feeds[2].Text.GetChars(), "b");

	auto kept = V_BreakLines(&font, 400, "x\x1c" "Dred\nnext", true);
	ASSERT_EQ(kept.Size(), 2u);
	EXPECT_STREQ(kept[1].Text.GetChars(), "\x1c" "Dnext");
	auto dropped = V_BreakLines(&font, 400, "x\x1c" "Dred\nnext", false);
	ASSERT_EQ(dropped.Size(), 2u);
	EXPECT_STREQ(dropped[1].Text.GetChars(), "next");
	EXPECT_EQ(dropped[0].Width, 32u) << "the escape takes no room";

	// A word too wide is cut between characters, not inside one.
	auto cut = V_BreakLines(&font, 16, "\u00e9\u00e9\u00e9");
	ASSERT_EQ(cut.Size(), 2u);
	EXPECT_STREQ(cut[0].Text.GetChars(), "\u00e9\u00e9");
	EXPECT_STREQ(cut[1].Text.GetChars(), "\u00e9");
}

TEST_F(FontText, TurkishRulesFollowTheRequiredCharacters)
{
	LocalStrings.InsertString(0, default_table, "REQUIRED_CHARACTERS", "\u0130\u0131");
	LocalStrings.UpdateLanguage(nullptr);
	UpdateGenericUI(false);
	EXPECT_TRUE(turkishCaseRules);
	EXPECT_EQ(ToUpperTable['i'], 0x130);

	FFont font("turkish", 8, 8);
	font.SetGlyph('I', Picture(8));
	font.SetGlyph(0x131, Picture(8));
	EXPECT_EQ(font.GetCharCode('I', true), 0x131);
	EXPECT_FALSE(CheckFontComplete(&font));

	LocalStrings.InsertString(0, default_table, "REQUIRED_CHARACTERS", "abc");
	LocalStrings.UpdateLanguage(nullptr);
	UpdateGenericUI(false);
	EXPECT_FALSE(turkishCaseRules);
	EXPECT_EQ(ToUpperTable['i'], 'I');
	EXPECT_EQ(font.GetCharCode('I', true), 'I');
	LocalStrings.DeleteString(default_table, "REQUIRED_CHARACTERS");
	LocalStrings.UpdateLanguage(nullptr);
	UpdateGenericUI(false);
}
