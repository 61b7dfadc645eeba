#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/teams.h"
#include "support/engine_archive.h"

namespace
{

// The engine archive's start-up lumps, read by the code that reads them when
// the engine starts: a team, colour or font definition the readers refuse
// would otherwise only show as a fatal error on a user's machine.
class EngineArchiveStartup : public ::testing::Test
{
protected:
	void SetUp() override
	{
		VELMOR_SKIP_WITHOUT_ENGINE_ARCHIVE();
		std::vector<std::string> names = {VELMOR_ENGINE_ARCHIVE};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	void TearDown() override
	{
		V_ClearFonts();
		FTeam::ClearTeams();
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
	}
};

} // namespace

TEST_F(EngineArchiveStartup, TeamsTextColoursAndFonts)
{
	FTeam::ParseTeamInfo();
	EXPECT_GE(Teams.Size(), 2u);
	EXPECT_LE(Teams.Size(), 16u);

	V_InitFontColors();
	EXPECT_EQ(numTextColors, 26);
	// A range letter, the named untranslated range and an unknown name all
	// select the untranslated colour.
	for (const char* escape : {"L", "[Untranslated]", "[Nope]"})
	{
		const uint8_t* cursor = reinterpret_cast<const uint8_t*>(escape);
		EXPECT_EQ(V_ParseFontColor(cursor, CR_RED, CR_GOLD), CR_UNTRANSLATED) << escape;
	}

	V_InitFonts();
	ASSERT_NE(NewConsoleFont, nullptr);
	ASSERT_NE(NewSmallFont, nullptr);
	EXPECT_EQ(NewConsoleFont->GetHeight(), 16);
	EXPECT_EQ(NewSmallFont->GetHeight(), 18);
	EXPECT_NE(NewConsoleFont->GetChar('A', CR_UNDEFINED, nullptr), nullptr);
}
