#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "game/display/standard_fonts.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

using testsupport::WadBuilder;

namespace
{

// A FON2 lump with one one-pixel 'A'.
std::string UpperCaseFontLump()
{
	return std::string("FON2\x01\x00" "AA\x01\x01\x01\x00" "\x01\x00" "\x00\x00\x00\xFF\xFF\xFF" "\x00\x01", 22);
}

FFont** const standardFonts[] = {&SmallFont, &SmallFont2, &BigFont, &BigUpper, &ConFont, &IntermissionFont,
	&OriginalSmallFont, &OriginalBigFont, &AlternativeSmallFont, &AlternativeBigFont};

// Loads an engine file, a base game and an add-on holding the given lumps;
// every font made is gone again after the test.
class StandardFonts : public ::testing::Test
{
protected:
	void TearDown() override
	{
		std::set<FFont*> made;
		for (FFont** font : standardFonts)
		{
			if (*font != nullptr) made.insert(*font);
			*font = nullptr;
		}
		for (FFont* font : made) delete font;
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
	}

	void Load(const std::vector<std::string>& base, const std::vector<std::string>& addon)
	{
		const auto wad = [](const std::vector<std::string>& names) {
			WadBuilder builder;
			builder.lump("PAD", "p");
			for (const std::string& name : names) builder.lump(name, name == "BUPPER" ? UpperCaseFontLump() : "lump");
			return builder.build();
		};
		std::vector<std::string> files{dir.write("engine.wad", wad({})).string(), dir.write("base.wad", wad(base)).string(),
			dir.write("addon.wad", wad(addon)).string()};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		fileSystem.iwadFile = 1;
		fileSystem.lastIwadFile = 1;
	}

	testsupport::TempDir dir;
};

} // namespace

TEST_F(StandardFonts, NoConsoleFontEndsTheStartUp)
{
	Load({}, {});
	EXPECT_EXIT(
		{
			try
			{
				InitDoomFonts();
			}
			catch (const CFatalError& error)
			{
				_exit(std::string(error.GetMessage()) == "Console font not found." ? 0 : 2);
			}
			_exit(3);
		},
		testing::ExitedWithCode(0), "");
}

TEST_F(StandardFonts, DoomStyleCharacterLumps)
{
	Load({"STCFN033", "STCFN065", "STBFN033"}, {});
	// The engine's own big font, as the engine archive provides it.
	FFont* engineBig = new FFont("BigFont", 16, 8);
	InitDoomFonts();
	ASSERT_NE(SmallFont, nullptr);
	EXPECT_EQ(SmallFont->GetName(), "SmallFont");
	EXPECT_EQ(SmallFont->GetLumpPattern(), "STCFN%.3d");
	EXPECT_EQ(SmallFont->GetFallback(), "defsmallfont");
	EXPECT_EQ(ConFont, SmallFont);
	ASSERT_NE(OriginalSmallFont, nullptr);
	EXPECT_NE(OriginalSmallFont, SmallFont);
	EXPECT_EQ(AlternativeSmallFont, OriginalSmallFont);
	ASSERT_NE(SmallFont2, nullptr);
	EXPECT_EQ(SmallFont2->GetLumpPattern(), "STBFN%.3d");
	ASSERT_NE(OriginalBigFont, nullptr);
	EXPECT_EQ(OriginalBigFont->GetFallback(), "bigfont");
	EXPECT_NE(OriginalBigFont, engineBig);
	EXPECT_EQ(BigFont, engineBig);
	EXPECT_EQ(BigUpper, BigFont);
	EXPECT_EQ(IntermissionFont, BigFont);
}

TEST_F(StandardFonts, AddOnCharactersGetNoStandIns)
{
	Load({"STCFN033"}, {"STCFN065"});
	InitDoomFonts();
	ASSERT_NE(SmallFont, nullptr);
	EXPECT_EQ(SmallFont->GetFallback(), "");
	EXPECT_EQ(OriginalSmallFont->GetFallback(), "defsmallfont");
}

TEST_F(StandardFonts, RavenStyleFontsAndTheUpperCaseFont)
{
	Load({"FONTA_S", "FONTA33", "FONTB_S", "BUPPER"}, {});
	BigUpper = V_GetFont("BigUpper", "BUPPER");
	ASSERT_NE(BigUpper, nullptr);
	EXPECT_TRUE(BigUpper->IsSingleLump());
	InitDoomFonts();
	EXPECT_EQ(SmallFont->GetLumpPattern(), "FONTA%02u");
	EXPECT_EQ(SmallFont->GetCursor(), '[');
	EXPECT_EQ(SmallFont->GetFallback(), "defsmallfont");
	ASSERT_NE(BigFont, nullptr);
	EXPECT_EQ(BigFont->GetLumpPattern(), "FONTB%02u");
	EXPECT_EQ(BigUpper, BigFont) << "the single-lump upper-case font gives way";
	// The deleted font left the list; the name now finds the big font.
	EXPECT_EQ(V_GetFont("BigUpper"), BigFont);
	EXPECT_EQ(OriginalBigFont->GetLumpPattern(), "FONTB%02u");
	EXPECT_EQ(AlternativeBigFont, OriginalBigFont);
}
