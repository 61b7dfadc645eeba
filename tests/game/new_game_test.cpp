// New games and level loads: the map, recordmap and open commands, the reset
// before a new game, the start on freedoom and on fixture maps, the position
// a load repeats, team play from the map, and the missing-map and
// missing-start errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../objects/objects_support.h"
#include "common/audio/movies/screen_job.h"
#include "fake_script_calls.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "simulation/actors/player_starts.h"
#include "world/world_state.h"
#include "support/gl_node_support.h"
#include "level/level_locals.h"
#include "support/map_load_support.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/map_info.h"
#include "world/player.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "support/player_settings.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "simulation/actors/user_info_cvars.h"

namespace
{

class NewGameTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedLevel = ::Level;
		::Level = &level;
		Reset();
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		::Level = savedLevel;
		LevelInfos.Clear();
		Reset();
		gamestate = GS_STARTUP;
	}

	static void Reset()
	{
		gameaction = ga_nothing;
		deathmatch = 0;
		teamplay = false;
		multiplayer = false;
		multiplayernext = false;
		netgame = false;
		deferredmap = "";
		deferredskill = -1;
		startpos = laststartpos = 0;
		NextSkill = -1;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].~player_t();
			::new (&players[i]) player_t();
		}
	}

	bool MountFreedoom2()
	{
		return std::filesystem::exists(testsupport::FreedoomWad("freedoom2.wad"))
			&& maptest::Mount({ testsupport::FreedoomWad("freedoom2.wad").string() });
	}

	// A room with the given things, as MAP01 of a fixture WAD.
	void MountRoom(const std::vector<testsupport::MapThingDef>& things)
	{
		testsupport::MapBuilder map;
		map.room(0, 0, 512, 512);
		for (const testsupport::MapThingDef& thing : things) map.thing(thing);
		maptest::MountWad(dir, map.wad("MAP01"));
	}

	gltest::CacheHome home;
	testsupport::TempDir dir;
	FLevelLocals level;
	FLevelLocals* savedLevel = nullptr;
};

TEST_F(NewGameTest, MapCommandsRequestTheGameAndSetTheMode)
{
	if (!MountFreedoom2()) GTEST_SKIP() << "freedoom2.wad is not installed";
	playeringame[0] = true;
	G_InitNew("MAP01", false);
	EXPECT_STREQ(level.MapName.GetChars(), "MAP01");
	EXPECT_EQ(gamestate, GS_LEVEL);
	EXPECT_TRUE(usergame);

	// "map *" asks for the current map again; the ticker starts it.
	testsupport::RunCommand("map *");
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_STREQ(deferredmap.GetChars(), "MAP01");
	EXPECT_EQ(deferredskill, -1);
	level.MapName = "elsewhere";
	G_DoNewGame();
	EXPECT_EQ(gameaction, ga_nothing);
	EXPECT_STREQ(level.MapName.GetChars(), "MAP01");
	EXPECT_TRUE(playeringame[consoleplayer]);
	EXPECT_FALSE(multiplayer);

	// A mode word makes the next game multiplayer; an unknown one is ignored.
	deathmatch = 1;
	gameaction = ga_nothing;
	testsupport::RunCommand("map MAP01 coop");
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_EQ(*deathmatch, 0);
	EXPECT_TRUE(multiplayernext);
	G_NewInit();
	EXPECT_TRUE(multiplayer);
	EXPECT_FALSE(multiplayernext);
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		EXPECT_FALSE(playeringame[i]) << i;
		EXPECT_EQ(players[i].playerstate, PST_DEAD) << i;
	}
	multiplayer = false;
	testsupport::RunCommand("map MAP01 dm");
	EXPECT_EQ(*deathmatch, 1);
	multiplayernext = false;
	testsupport::RunCommand("map MAP01 fight");
	EXPECT_FALSE(multiplayernext);
	deathmatch = 0;

	// recordmap asks for the recording action with the demo and its map.
	gameaction = ga_nothing;
	testsupport::RunCommand("recordmap first.lmp MAP02");
	EXPECT_EQ(gameaction, ga_recordgame);
	EXPECT_STREQ(newdemoname.GetChars(), "first.lmp");
	EXPECT_STREQ(newdemomap.GetChars(), "MAP02");
	EXPECT_STREQ(deferredmap.GetChars(), "MAP02");
}

TEST_F(NewGameTest, CommandRefusalsAndMissingMaps)
{
	if (!MountFreedoom2()) GTEST_SKIP() << "freedoom2.wad is not installed";
	PrintCapture capture;
	struct Case
	{
		const char* command;
		bool net;
		const char* printed;
	};
	const Case cases[] = {
		{ "map", false, "Usage: map <map name> [coop|dm]\n" },
		{ "map NOPE", false, "No map NOPE\n" },
		{ "map MAP01", true, "Use \x1c+changemap\x1c- instead. \x1c+Map\x1c- is for single-player only.\n" },
		{ "recordmap demo", false, "Usage: recordmap <filename> <map name> [coop|dm]\n" },
		{ "recordmap demo MAP01", true, "You cannot record a new game while in a netgame.\n" },
		{ "recordmap demo NOPE", false, "No map NOPE\n" },
		{ "open", false, "Usage: open <map file> [coop|dm]\n" },
		{ "open nofile", true, "You cannot use open in multiplayer games.\n" },
		{ "open nofile", false, "No map file:nofile\n" },
	};
	for (const Case& entry : cases)
	{
		netgame = entry.net;
		gameaction = ga_intermission;
		deathmatch = 1;
		capture.Take();
		testsupport::RunCommand(entry.command);
		EXPECT_EQ(capture.Take(), entry.printed) << entry.command;
		EXPECT_EQ(gameaction, ga_intermission) << entry.command;
		EXPECT_EQ(*deathmatch, 1) << entry.command;
	}
	netgame = false;

	// The start itself refuses a missing map, as an error the main loop shows.
	try
	{
		G_InitNew("NOPE", false);
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Could not find map NOPE\n");
	}
}

TEST_F(NewGameTest, OpenTakesAMapFileAndStartsAtOnce)
{
	MountRoom({ { .x = 256, .y = 256, .type = 1 } });
	const std::string path = dir.write("loose.wad", [] {
		testsupport::MapBuilder map;
		map.room(0, 0, 256, 256);
		map.thing({ .x = 128, .y = 128, .type = 1 });
		return map.wad("MAP01");
	}()).string();
	testsupport::RunCommand(("open " + path + " coop").c_str());
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_EQ(deferredmap, FString(("file:" + path).c_str()));
	EXPECT_TRUE(multiplayernext);
	multiplayernext = false;

	// The game starts on the file's map, whether open or map named it.
	for (const std::string& command : { "open " + path, "map file:" + path })
	{
		testsupport::RunCommand(command.c_str());
		ASSERT_EQ(gameaction, ga_newgame2) << command;
		PrintCapture capture;
		G_DoNewGame();
		EXPECT_EQ(level.MapName, FString(("file:" + path).c_str())) << command;
		EXPECT_EQ(level.sectors.Size(), 1u) << command;
		EXPECT_EQ(gameaction, ga_nothing) << command;
	}

	// An add-on's commands may not reach the user's files through map.
	UnsafeContext = true;
	PrintCapture refused;
	testsupport::RunCommand(("map file:" + path).c_str());
	UnsafeContext = false;
	EXPECT_EQ(refused.Take(), "No map file:" + path + "\n");
	EXPECT_EQ(gameaction, ga_nothing);

	// A request the game data made never opens a file, even one named first
	// by the user.
	deferredmap = ("file:" + path).c_str();
	deferredmapOrigin = EMapNameOrigin::GameData;
	try
	{
		G_DoNewGame();
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), ("Could not find map file:" + path + "\n").c_str());
	}
}

// Two rooms joined by a line whose special aligns the west room's ceiling to
// the east room's (Plane_Align, 181, with the ceiling bits in arg0's third
// and fourth bits).
std::string AlignedCeilingTextMap(const char* nameSpace)
{
	std::string text = std::string("namespace = \"") + nameSpace + "\";\n";
	for (const auto& [x, y] : { std::pair{ 0, 0 }, { 0, 128 }, { 128, 128 }, { 128, 0 }, { 256, 128 }, { 256, 0 } })
	{
		text += "vertex { x = " + std::to_string(x) + ".0; y = " + std::to_string(y) + ".0; }\n";
	}
	text += "sector { heightfloor = 0; heightceiling = 128; texturefloor = \"FLAT\"; textureceiling = \"FLAT\"; }\n";
	text += "sector { heightfloor = 0; heightceiling = 64; texturefloor = \"FLAT\"; textureceiling = \"FLAT\"; }\n";
	const int west[][2] = { { 0, 1 }, { 1, 2 }, { 3, 0 } };
	const int east[][2] = { { 2, 4 }, { 4, 5 }, { 5, 3 } };
	int side = 0;
	for (const auto& line : west)
	{
		text += "sidedef { sector = 0; }\nlinedef { v1 = " + std::to_string(line[0]) + "; v2 = " + std::to_string(line[1]) +
			"; sidefront = " + std::to_string(side++) + "; }\n";
	}
	for (const auto& line : east)
	{
		text += "sidedef { sector = 1; }\nlinedef { v1 = " + std::to_string(line[0]) + "; v2 = " + std::to_string(line[1]) +
			"; sidefront = " + std::to_string(side++) + "; }\n";
	}
	text += "sidedef { sector = 0; }\nsidedef { sector = 1; }\n";
	text += "linedef { v1 = 2; v2 = 3; sidefront = " + std::to_string(side) + "; sideback = " + std::to_string(side + 1) +
		"; twosided = true; special = 181; arg0 = 4; }\n";
	text += "thing { x = 64.0; y = 64.0; type = 1; skill1 = true; skill2 = true; skill3 = true; single = true; }\n";
	return text;
}

TEST_F(NewGameTest, PlaneAlignOfATextMapFollowsItsNamespace)
{
	struct Case
	{
		const char* nameSpace;
		bool sloped;
	};
	// The "Hexen" namespace keeps Hexen's own line specials only (none above
	// 140), so the line loses its special and the ceiling stays flat.
	for (const Case& c : { Case{ "orvik", true }, Case{ "hexen", false } })
	{
		maptest::MountWad(dir, testsupport::WadBuilder()
			.marker("MAP01").lump("TEXTMAP", AlignedCeilingTextMap(c.nameSpace)).marker("ENDMAP").build());
		PrintCapture capture;
		G_DoLoadLevel("MAP01", 0, false, true);
		ASSERT_EQ(level.sectors.Size(), 2u) << c.nameSpace;
		const secplane_t& ceiling = level.sectors[0].ceilingplane;
		EXPECT_EQ(ceiling.isSlope(), c.sloped) << c.nameSpace;
		if (c.sloped)
		{
			// From the east room's height at the shared line to the west
			// room's own at its far wall.
			EXPECT_NEAR(ceiling.ZatPoint(128, 64), 64, 1e-6);
			EXPECT_NEAR(ceiling.ZatPoint(0, 64), 128, 1e-6);
		}
		EXPECT_EQ(level.lines[6].special, 0) << "the loader clears the special it used";
		level.ClearLevelData(true);
	}
}

TEST_F(NewGameTest, LoadPositionRepeatsAndTeamplayOffWins)
{
	MountRoom({ { .x = 256, .y = 256, .type = 1 } });
	level_info_t& info = LevelInfos[LevelInfos.Reserve(1)];
	info.MapName = "MAP01";
	info.LevelName = "Fixture Hall";
	info.flags2 = 0x40000 | 0x80000;
	teamplay = true;

	PrintCapture capture;
	G_DoLoadLevel("MAP01", 3, false, true);
	EXPECT_FALSE(*teamplay) << "teamplayoff wins over teamplayon";
	EXPECT_EQ(laststartpos, 3);
	EXPECT_NE(capture.Text().find("\n\x1c-----------------------------------------\n\n\x1c+MAP01 - Fixture Hall\n\n"),
		std::string::npos) << capture.Text();
	EXPECT_EQ(level.LevelName, FString("Fixture Hall"));
	EXPECT_EQ(level.info, &info);

	G_DoLoadLevel("MAP01", -1, false, false);
	EXPECT_EQ(laststartpos, 3);

	info.flags2 = 0x40000;
	teamplay = false;
	G_DoLoadLevel("MAP01", 0, false, false);
	EXPECT_TRUE(*teamplay);
	EXPECT_EQ(laststartpos, 0);
}

// A FraggleScript header in the map's label lump renames the level while
// the map is set up; the banner shows that name.
TEST_F(NewGameTest, TheBannerShowsTheNameAScriptHeaderGives)
{
	testsupport::MapBuilder map;
	map.room(0, 0, 512, 512);
	map.thing({ .x = 256, .y = 256, .type = 1 });
	testsupport::WadBuilder wad;
	wad.lump("MAP01", std::string("[level info]\nlevelname = Header Hall\n"));
	wad.lump("THINGS", map.thingsLump());
	wad.lump("LINEDEFS", map.linedefsLump());
	wad.lump("SIDEDEFS", map.sidedefsLump());
	wad.lump("VERTEXES", map.vertexesLump());
	wad.lump("SECTORS", map.sectorsLump());
	maptest::MountWad(dir, wad.build());
	level_info_t& info = LevelInfos[LevelInfos.Reserve(1)];
	info.MapName = "MAP01";
	info.LevelName = "Fixture Hall";
	playeringame[0] = true;

	PrintCapture capture;
	G_DoLoadLevel("MAP01", 0, false, true);
	EXPECT_EQ(level.LevelName, FString("Header Hall"));
	EXPECT_NE(capture.Text().find("\x1c+MAP01 - Header Hall\n\n"), std::string::npos) << capture.Text();
	EXPECT_EQ(capture.Text().find("Fixture Hall"), std::string::npos) << capture.Text();
}

TEST_F(NewGameTest, DeathmatchMapWithoutDeathmatchStartsFailsWhenAPlayerSpawns)
{
	MountRoom({ { .x = 256, .y = 256, .type = 1 } });
	playeringame[0] = true;
	multiplayer = true;
	deathmatch = 1;
	try
	{
		G_InitNew("MAP01", false);
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "No deathmatch starts");
	}
}

TEST_F(NewGameTest, NewGameResetsPlayersAndKeepsTheChaseCameraAndUserInfo)
{
	MountRoom({ { .x = 256, .y = 256, .type = 1 } });
	players[1].cheats = CF_CHASECAM | CF_GODMODE;
	players[1].settings_controller = true;
	testsupport::SetPlayerName(players[1], "Second");
	players[1].fragcount = 9;
	playeringame[1] = true;
	consoleplayer = 1;
	multiplayernext = false;
	G_NewInit();
	EXPECT_EQ(consoleplayer, 0);
	EXPECT_EQ(players[1].cheats, uint32_t(CF_CHASECAM));
	EXPECT_TRUE(players[1].settings_controller);
	EXPECT_STREQ(players[1].userinfo.GetName(), "Second");
	EXPECT_EQ(players[1].fragcount, 0);
	EXPECT_EQ(players[1].playerstate, PST_DEAD);
	EXPECT_FALSE(playeringame[1]);

	// The start enters every slot and hands out classes.
	deferredmap = "MAP01";
	G_DoNewGame();
	EXPECT_TRUE(playeringame[0]);
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		EXPECT_EQ(players[i].cls, nullptr) << i;
		EXPECT_EQ(players[i].CurrentPlayerClass, SinglePlayerClass[i]) << i;
	}
}

}

namespace
{

using gametest::FakeScriptCalls;

TEST(NewGameFromMenu, EpisodeIntroDecidesWhenTheGameStarts)
{
	// A registry with a runner class whose Validate answers as the test
	// says, and the intro's builder faked.
	objectstest::StartRegistry();
	PType::StaticInit();
	NewClassType(RUNTIME_CLASS(DObject));
	PClass* runnerClass = RUNTIME_CLASS(DObject)->CreateDerivedClass(FName("ScreenJobRunner"), sizeof(DObject));
	NewClassType(runnerClass);
	FakeScriptCalls fakes;
	FakeScriptCalls::AddVirtual(runnerClass, "Validate", {BuiltinInt32});
	FakeScriptCalls::Add("Intro.Build", {NewPointer(runnerClass)});

	EpisodeList.Clear();
	FEpisodeEntry& plain = EpisodeList[EpisodeList.Reserve(1)];
	plain.EpisodeMap = "E1M1";
	FEpisodeEntry& introduced = EpisodeList[EpisodeList.Reserve(1)];
	introduced.EpisodeMap = "MAP07";
	introduced.Intro.function = "Intro.Build";

	FNewGameStartup startup;
	startup.setsPlayerClass = true;
	startup.playerClassName = "Fighter";
	startup.episodeIndex = 0;
	startup.skillIndex = 3;
	finishstate = 0;
	G_DeferedInitNew(&startup);
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_STREQ(deferredmap.GetChars(), "E1M1");
	EXPECT_EQ(deferredskill, 3);
	EXPECT_EQ(finishstate, 2);
	EXPECT_STREQ(*playerclass, "Fighter");
	EXPECT_TRUE(FakeScriptCalls::calls.empty()) << "no intro, no cutscene";

	// An intro whose runner is not valid: the game starts at once, and no
	// runner or completion stays behind.
	startup.episodeIndex = 1;
	FakeScriptCalls::answers["ScreenJobRunner.Validate"] = 0;
	G_DeferedInitNew(&startup);
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_STREQ(deferredmap.GetChars(), "MAP07");
	EXPECT_EQ(FakeScriptCalls::CalledNames(), (std::vector<std::string>{"Intro.Build", "ScreenJobRunner.Validate"}));
	EXPECT_EQ(cutscene.runner, nullptr);
	EXPECT_FALSE(cutscene.completion);

	// A valid runner plays first; its end starts the game.
	FakeScriptCalls::answers["ScreenJobRunner.Validate"] = 1;
	G_DeferedInitNew(&startup);
	EXPECT_EQ(gameaction, ga_intermission);
	ASSERT_NE(cutscene.runner, nullptr);
	ASSERT_TRUE(cutscene.completion);
	EndScreenJob();
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_EQ(cutscene.runner, nullptr);

	// A cutscene that adds no screens leaves no runner and no completion
	// behind, and the game starts at once.
	FakeScriptCalls::answers["ScreenJobRunner.Validate"] = 0;
	introduced.Intro.function = "none";
	G_DeferedInitNew(&startup);
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_EQ(cutscene.runner, nullptr);
	EXPECT_FALSE(cutscene.completion);

	EpisodeList.Clear();
	gameaction = ga_nothing;
	playerclass = "";
	deferredmap = "";
	deferredskill = -1;
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
}

}
