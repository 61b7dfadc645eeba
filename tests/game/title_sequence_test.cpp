#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/audio/music/music.h"
#include "support/music_requests.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "console/dispatch.h"
#include "game/demos/demos.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "game/flow/title_sequence.h"
#include "game/display/wipes.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "support/tempdir.h"

namespace
{

// A fake game information and fixture lumps for the title loop.
class TitleSequenceTest : public testing::Test
{
protected:
	void SetUp() override
	{
		savedInfo = gameinfo;
		savedState = gamestate;
		gameinfo.gametype = GAME_Doom;
		gameinfo.flags = 0;
		gameinfo.titlePage = "TITLEPIC";
		gameinfo.titleMusic = "D_INTRO";
		gameinfo.titleTime = 5;
		gameinfo.advisoryTime = 0;
		gameinfo.pageTime = 4;
		gameinfo.creditPages.Clear();
		gameaction = ga_nothing;
		// Another test may have played title demos before this one.
		demonumber = 0;
		S_StopMusic(true);
	}

	void TearDown() override
	{
		gameinfo = savedInfo;
		gamestate = savedState;
		gameaction = ga_nothing;
		demosequence = -1;
		advancedemo = false;
		Subtitle = nullptr;
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		S_StopMusic(true);
	}

	void Load(const testsupport::WadBuilder& wad)
	{
		// Map loads read the engine's compatibility list after the data.
		std::vector<std::string> files{folder.write("title.wad", wad.build()).string(),
			std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt"};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	}

	// One step as the tic runner takes it.
	void Step()
	{
		D_AdvanceDemo();
		D_DoAdvanceDemo();
	}

	testsupport::TempDir folder;
	gameinfo_t savedInfo;
	gamestate_t savedState = GS_STARTUP;
};

}

TEST_F(TitleSequenceTest, TitleMapRestartsOnEveryAdvance)
{
	testsupport::MapBuilder map;
	map.room(0, 0, 256, 256);
	testsupport::WadBuilder wad;
	map.addTo(wad, "TITLEMAP");
	Load(wad);
	FLevelLocals level;
	FLevelLocals* savedLevel = Level;
	Level = &level;
	Page.SetInvalid();

	D_StartTitle();
	ASSERT_TRUE(advancedemo);
	D_DoAdvanceDemo();
	EXPECT_EQ(gamestate, GS_TITLELEVEL);
	EXPECT_STREQ(level.MapName.GetChars(), "TITLEMAP");
	EXPECT_FALSE(Page.isValid());
	EXPECT_TRUE(mus_playing.name.IsEmpty());

	level.MapName = "";
	gamestate = GS_DEMOSCREEN;
	Step();
	EXPECT_EQ(gamestate, GS_TITLELEVEL);
	EXPECT_STREQ(level.MapName.GetChars(), "TITLEMAP");

	// A pending action keeps its turn: the advance does nothing.
	level.MapName = "";
	gameaction = ga_fullconsole;
	Step();
	EXPECT_TRUE(level.MapName.IsEmpty());
	Level = savedLevel;
}

TEST_F(TitleSequenceTest, WithoutDemosOnlyTheTitleCyclesAndItsMusicStartsOnce)
{
	gameinfo.advisoryTime = 3;
	Load(testsupport::WadBuilder().lump("SOMETHIN", "x"));
	testsupport::MusicRequests music;
	D_StartTitle();
	D_DoAdvanceDemo();
	EXPECT_EQ(gamestate, GS_DEMOSCREEN);
	EXPECT_EQ(pagetic, 5 * 35);
	ASSERT_EQ(music.list.size(), 1u);
	EXPECT_EQ(music.list[0].first, "D_INTRO");

	PrintCapture capture;
	Step();
	// The advisory page goes over the title for its own time. A game
	// without the picture keeps the title for that time, and says nothing.
	EXPECT_EQ(pagetic, 3 * 35);
	EXPECT_FALSE(AdvisoryPage.isValid());
	EXPECT_EQ(capture.Take(), "");
	for (int step = 0; step < 4; step++)
	{
		Step();
		EXPECT_EQ(gameaction, ga_nothing);
		EXPECT_EQ(gamestate, GS_DEMOSCREEN);
	}
	EXPECT_EQ(music.list.size(), 1u) << "the title's music starts once";
}

TEST_F(TitleSequenceTest, WhenEveryDemoIsSkippedTitleAndCreditTakeTurns)
{
	// Three demos of a format the engine refuses: each is skipped, and the
	// credit page shows once between two title pages, not once per demo.
	gameinfo.creditPages.Push("CREDIT");
	Load(testsupport::WadBuilder().lump("DEMO1", "OLDDEMO!").lump("DEMO2", "OLDDEMO!").lump("DEMO3", "OLDDEMO!"));
	PrintCapture capture;
	D_StartTitle();
	D_DoAdvanceDemo();
	const int title = 5 * 35;
	const int credit = 4 * 35;
	std::vector<int> shown{ pagetic };
	for (int step = 0; step < 20 && shown.size() < 5; step++)
	{
		if (gameaction == ga_playdemo)
		{
			G_DoPlayDemo();
		}
		else
		{
			D_AdvanceDemo();
		}
		while (advancedemo && gameaction == ga_nothing)
		{
			D_DoAdvanceDemo();
		}
		if (gameaction != ga_playdemo)
		{
			shown.push_back(pagetic);
		}
	}
	EXPECT_EQ(shown, (std::vector<int>{ title, credit, title, credit, title }));
	EXPECT_NE(capture.Take().find("Skipped demo DEMO3"), std::string::npos);
}

TEST_F(TitleSequenceTest, ZeroAdvisoryTimeGoesStraightToTheDemo)
{
	Load(testsupport::WadBuilder().lump("DEMO1", "FORM"));
	D_StartTitle();
	D_DoAdvanceDemo();
	EXPECT_EQ(demosequence, 3);
	Step();
	EXPECT_FALSE(AdvisoryPage.isValid());
	EXPECT_EQ(gameaction, ga_playdemo);
	EXPECT_STREQ(defdemoname.GetChars(), "DEMO1");
	EXPECT_EQ(demosequence, 2);
}

TEST_F(TitleSequenceTest, PageTickerAsksForTheNextStepWhenTimeIsUp)
{
	advancedemo = false;
	pagetic = 1;
	D_PageTicker();
	EXPECT_FALSE(advancedemo);
	D_PageTicker();
	EXPECT_TRUE(advancedemo);
}

TEST_F(TitleSequenceTest, StrifeTeaserSkipsTheLogoAndShowsTheTitleTwice)
{
	gameinfo.gametype = GAME_Strife;
	Load(testsupport::WadBuilder().lump("SOMETHIN", "x"));
	D_StartTitle();
	std::vector<int> tics;
	std::vector<int> sequence;
	for (int step = 0; step < 12; step++)
	{
		D_DoAdvanceDemo();
		tics.push_back(pagetic);
		sequence.push_back(demosequence);
	}
	// From the start (-1, a title step): title, title, bishop, logo, six
	// panels, then the credits, skipping state 9.
	const std::vector<int> expectedTics{210, 210, 10, 140, 245, 315, 420, 385, 350, 560, 420, 210};
	EXPECT_EQ(tics, expectedTics);
	EXPECT_EQ(sequence[9], 10);
	// After the credits: state 11 and state 0 both show the title.
	EXPECT_EQ(sequence[10], 11);
	EXPECT_EQ(sequence[11], 0);
	D_DoAdvanceDemo();
	EXPECT_EQ(pagetic, 210);
	EXPECT_EQ(demosequence, 1);

	gameinfo.flags = 2;
	demosequence = 8;
	D_DoAdvanceDemo();
	EXPECT_EQ(demosequence, 9);
	D_DoAdvanceDemo();
	EXPECT_EQ(pagetic, 210);
	EXPECT_EQ(wipegamestate, -2);
	wipegamestate = GS_DEMOSCREEN;
}

TEST_F(TitleSequenceTest, EndGameStopsTheLoopAndTheDemo)
{
	const gamestate_t running = gamestate;
	gamestate = GS_FULLCONSOLE;
	demosequence = 2;
	netgame = true;
	C_DoCommand("endgame");
	EXPECT_EQ(gameaction, ga_nothing);
	EXPECT_EQ(demosequence, 2);
	netgame = false;

	demoplayback = true;
	singledemo = false;
	advancedemo = false;
	C_DoCommand("endgame");
	EXPECT_EQ(gameaction, ga_fullconsole);
	EXPECT_EQ(demosequence, -1);
	EXPECT_FALSE(demoplayback);
	gamestate = running;
}
