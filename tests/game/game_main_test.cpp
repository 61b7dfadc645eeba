#include <gtest/gtest.h>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "game/flow/game_main.h"
#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "utility/arguments.h"
#include "game/display/window_title.h"
#include "filesystem/files.h"
#include "game/configuration/iwad.h"
#include "filesystem/resource_file.h"
#include "level/gamedefs/game_info.h"
#include "world/world_state.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

TEST(GameMainTest, WarpChoosesTheStartMap)
{
	struct Case
	{
		bool mapsNamedMAPxx;
		const char* first;
		const char* second;
		const char* expected;
	};
	const Case cases[] = {
		{false, "3", nullptr, "E1M3"},
		{false, "2", "4", "E2M4"},
		// A map number outside 1..9 means the single value named the map.
		{false, "2", "12", "E1M2"},
		{true, "7", nullptr, "MAP07"},
		{true, "7", "3", "MAP07"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(D_WarpMapName(c.mapsNamedMAPxx, c.first, c.second).GetChars(), c.expected)
			<< c.first << " " << (c.second ? c.second : "");
}

TEST(GameMainTest, WindowTitleLosesColourEscapes)
{
	struct Case
	{
		const char* text;
		const char* expected;
	};
	const Case cases[] = {
		{"Free\x1c[Red]doom", "Freedoom"},
		{"\x1c" "APlain", "Plain"},
		{"Open\x1c[Red", "Open"},
		{"Tail\x1c", "Tail"},
		{"No escapes", "No escapes"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(StripColorEscapes(c.text).GetChars(), c.expected) << c.text;
}

TEST(GameMainTest, DebugRestartReplacesTheGameArguments)
{
	const char* words[] = {"velmor", "-iwad", "a.wad", "-skill", "3", "-nomonsters"};
	FArgs arguments(6, const_cast<char**>(words));
	FArgs* saved = Args;
	Args = &arguments;
	wantToRestart = false;
	// During the start-up commands wait for its end; the loop runs them.
	const gamestate_t savedState = gamestate;
	gamestate = GS_FULLCONSOLE;
	C_DoCommand("debug_restart -iwad b.wad");
	gamestate = savedState;
	ASSERT_EQ(Args->NumArgs(), 4);
	EXPECT_STREQ(Args->GetArg(1), "-nomonsters");
	EXPECT_STREQ(Args->GetArg(2), "-iwad");
	EXPECT_STREQ(Args->GetArg(3), "b.wad");
	EXPECT_TRUE(wantToRestart);
	wantToRestart = false;
	Args = saved;
}

namespace
{

bool restartAfterThrow = false;

}

// Fake tics that fail the way a broken definition or a damaged file fails
// inside the loop.
CCMD(test_loop_recoverable)
{
	wantToRestart = restartAfterThrow;
	throw CRecoverableError("boom");
}

CCMD(test_loop_filesystem)
{
	wantToRestart = restartAfterThrow;
	// The file system's exception may carry no text at all.
	struct Silent : FileSys::FileSystemException
	{
		Silent() : FileSystemException("%s", "") {}
		const char* what() const noexcept override { return nullptr; }
	};
	throw Silent();
}

CCMD(test_loop_vmabort)
{
	wantToRestart = restartAfterThrow;
	CVMAbortException::stacktrace = "Called from Fixture.Tick\n";
	throw CVMAbortException("bad script");
}

TEST(GameMainTest, LoopRecoversFromErrorsInATic)
{
	const gamestate_t savedState = gamestate;
	// The loop runs its tics through the network core, which start-up sets
	// up before the loop; without a node no tic would ever be due.
	{
		const char* words[] = {"velmor"};
		FArgs arguments(1, const_cast<char**>(words));
		FArgs* saved = Args;
		Args = &arguments;
		const bool started = D_CheckNetGame();
		Args = saved;
		ASSERT_TRUE(started);
	}
	struct Case
	{
		const char* command;
		const char* printed;
	};
	const Case cases[] = {
		{"wait 1; test_loop_recoverable", "\nboom\n"},
		{"wait 1; test_loop_filesystem", ""},
		{"wait 1; test_loop_vmabort", "\x1cGbad script\nCalled from Fixture.Tick\n"},
	};
	for (const Case& c : cases)
	{
		gamestate = GS_FULLCONSOLE;
		gameaction = ga_nothing;
		restartAfterThrow = true;
		PrintCapture capture;
		AddCommandString(c.command);
		// The handler asked for a restart before it threw: the loop only
		// returns when a pass after the error ran to its end.
		D_DoomLoop();
		EXPECT_EQ(capture.text, c.printed) << c.command;
		for (int level : capture.levels)
			EXPECT_EQ(level, PRINT_BOLD | PRINT_NONOTIFY) << c.command;
		// The clean-up asks for the full console; when a tic fell due in the
		// pass after the error, the game ticker has already carried it out.
		EXPECT_TRUE(gameaction == ga_fullconsole || gameaction == ga_nothing) << c.command << ": " << gameaction;
		EXPECT_EQ(gamestate, GS_FULLCONSOLE) << c.command;
		EXPECT_FALSE(wantToRestart);
	}
	gameaction = ga_nothing;
	gamestate = savedState;
}

TEST(GameMainTest, AddOnGameInfoNamesTheBaseGameAndLoadsFirst)
{
	testsupport::TempDir folder;
	folder.write("a.wad", testsupport::WadBuilder().lump("ALUMP", "a").build());
	folder.write("b.wad", testsupport::WadBuilder().lump("BLUMP", "b").build());
	const std::string mod = folder
								.write("mod.wad", testsupport::WadBuilder()
													  .lump("GAMEINFO", "iwad = \"x.wad\"\n"
																		"LOAD = \"a.wad\", \"b.wad\"\n"
																		"STARTUPTITLE = \"Fixture Game\"\n"
																		"STARTUPTYPE = \"hexen\"\n"
																		"NEWERKEY = \"one\", \"two\"\n"
																		"NOSPRITERENAME = \"True\"\n")
													  .build())
								.string();
	const FStartupGameInfo savedInfo = GameStartupInfo;
	std::vector<std::string> addOns{mod};
	nospriterename = false;
	EXPECT_STREQ(D_CheckAddOnGameInfo(addOns).GetChars(), "x.wad");
	ASSERT_EQ(addOns.size(), 3u);
	EXPECT_EQ(addOns[0], (folder.path() / "a.wad").string());
	EXPECT_EQ(addOns[1], (folder.path() / "b.wad").string());
	EXPECT_EQ(addOns[2], mod);
	EXPECT_STREQ(GameStartupInfo.Name.GetChars(), "Fixture Game");
	EXPECT_EQ(GameStartupInfo.StartupType, 3);
	EXPECT_TRUE(nospriterename);

	// Without GAMEINFO nothing is named and the list stays as it was.
	std::vector<std::string> plain{(folder.path() / "a.wad").string()};
	EXPECT_TRUE(D_CheckAddOnGameInfo(plain).IsEmpty());
	EXPECT_EQ(plain.size(), 1u);
	GameStartupInfo = savedInfo;
	nospriterename = false;
}

TEST(GameMainTest, GameFiltersGoFromFamilyToGame)
{
	struct Case
	{
		int gameType;
		const char* filterName;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{GAME_Doom, "doom.id.doom2.",
			{"game-DoomStrifeChex", "game-DoomChex", "game-Doom", "doom.id.doom2.", "doom.doom2."}},
		{GAME_Heretic, "heretic.heretic.", {"game-Raven", "game-Heretic", "heretic.heretic."}},
		{GAME_Strife, "strife.strife.", {"game-DoomStrifeChex", "game-Strife", "strife.strife."}},
		{GAME_Chex, "chex.chex3.", {"game-DoomStrifeChex", "game-DoomChex", "game-Chex", "chex.chex3."}},
	};
	for (const Case& c : cases)
	{
		FileSys::LumpFilterInfo filter;
		D_AddGameFilters(filter, c.gameType, c.filterName);
		EXPECT_EQ(filter.gameFilters, c.expected) << c.filterName;
	}
}
