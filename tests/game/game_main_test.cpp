#include <gtest/gtest.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "draw2d/frame_buffer.h"
#include "game/flow/play_ticker.h"
#include "platform/window_focus.h"
#include "support/fake_frame_buffer.h"
#include "console/game_state.h"
#include "game/flow/game_main.h"
#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "utility/arguments.h"
#include "game/display/window_title.h"
#include "filesystem/files.h"
#include "filesystem/filesystem.h"
#include "game/configuration/iwad.h"
#include "filesystem/resource_file.h"
#include "level/gamedefs/game_info.h"
#include "world/world_state.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "draw2d/video.h"
#include "game/flow/system_callbacks.h"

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
int suspendedInTic = -1;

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

// Records whether interpolation was suspended while the tic ran.
CCMD(test_loop_interpolation)
{
	wantToRestart = true;
	suspendedInTic = InterpolationSuspended ? 1 : 0;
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

	// Tics run with the view's interpolation suspended; the frame drawn
	// after them interpolates again.
	AddCommandString("wait 1; test_loop_interpolation");
	D_DoomLoop();
	EXPECT_EQ(suspendedInTic, 1);
	EXPECT_FALSE(InterpolationSuspended);
	wantToRestart = false;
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

// The add-on pass reads the add-ons' nested archives, and the load for good
// takes their bytes from it: a WAD embedded in a pk3 is inflated once. The
// pk3 on disk changes between the two in the nested WAD's bytes only, which
// a second read would find.
TEST(GameMainTest, AddOnPassHandsItsNestedArchivesToTheLoad)
{
	auto mod = [](const std::string& lumpName) {
		const std::vector<uint8_t> wad = testsupport::WadBuilder().lump(lumpName, "1").build();
		testsupport::ZipBuilder::RawMember member;
		member.name = "level.wad";
		member.stored = wad;
		member.size = uint32_t(wad.size());
		member.crc = 0x12345678;
		return testsupport::ZipBuilder().member("gameinfo.txt", "STARTUPTITLE = \"Nested\"\n").raw(member).build();
	};
	testsupport::TempDir folder;
	const std::string path = folder.write("mod.pk3", mod("FIRST")).string();
	const FStartupGameInfo savedInfo = GameStartupInfo;
	std::vector<std::string> addOns{path};
	EXPECT_TRUE(D_CheckAddOnGameInfo(addOns).IsEmpty());
	EXPECT_STREQ(GameStartupInfo.Name.GetChars(), "Nested");
	folder.write("mod.pk3", mod("AFTER"));

	FileSys::LumpFilterInfo filter;
	ASSERT_TRUE(fileSystem.InitMultipleFiles(addOns, &filter));
	EXPECT_GE(fileSystem.CheckNumForName("FIRST"), 0);
	EXPECT_EQ(fileSystem.CheckNumForName("AFTER"), -1);
	fileSystem.DeleteAll();
	GameStartupInfo = savedInfo;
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

namespace
{

// The settings the tic runner's wait depends on, set for one case and put
// back afterwards.
struct TicWaitSettings
{
	bool capfps = false;
	bool noInterpolate = false;
	bool dontDoWait = false;
	int maxfps = 500;
	bool vsync = false;
	bool active = true;
	bool activeInBackground = false;
	bool lowerInBackground = false;
	bool noDrawers = false;
	bool screen = true;
};

bool TicWaitFor(const TicWaitSettings& settings)
{
	const TicWaitSettings saved = {cl_capfps, r_NoInterpolate, vid_dontdowait, vid_maxfps, vid_vsync, ApplicationActive,
		vid_activeinbackground, vid_lowerinbackground, nodrawers, activeFrameBuffer != nullptr};
	DFrameBuffer* const savedScreen = activeFrameBuffer;
	testsupport::FakeFrameBuffer screen(640, 480);
	auto apply = [&](const TicWaitSettings& s, DFrameBuffer* frameBuffer) {
		cl_capfps = s.capfps;
		r_NoInterpolate = s.noInterpolate;
		vid_dontdowait = s.dontDoWait;
		vid_maxfps = s.maxfps;
		vid_vsync = s.vsync;
		ApplicationActive = s.active;
		vid_activeinbackground = s.activeInBackground;
		vid_lowerinbackground = s.lowerInBackground;
		nodrawers = s.noDrawers;
		activeFrameBuffer = frameBuffer;
	};
	apply(settings, settings.screen ? &screen : nullptr);
	const bool wait = D_WantTicWait();
	apply(saved, savedScreen);
	return wait;
}

} // namespace

// Frames come between tics while the view interpolates; the runner waits
// when the frame rate is capped to the tics, when a paused world has nothing
// to interpolate, and whenever nothing would be drawn at all.
TEST(GameMainTest, TicRunnerWaitsOnlyWhenFramesBetweenTicsShowNothingNew)
{
	struct Case
	{
		const char* name;
		TicWaitSettings settings;
		bool wait;
	};
	auto with = [](auto change) {
		TicWaitSettings settings;
		change(settings);
		return settings;
	};
	const Case cases[] = {
		{"playing, focused", {}, false},
		{"frame rate capped to the tics", with([](auto& s) { s.capfps = true; }), true},
		{"paused simulation", with([](auto& s) { s.noInterpolate = true; }), true},
		{"capped, but the frame limit paces", with([](auto& s) { s.capfps = s.dontDoWait = true; }), false},
		{"capped, vertical sync paces", with([](auto& s) { s.capfps = s.dontDoWait = s.vsync = true; s.maxfps = 0; }), false},
		{"capped, nothing paces the frames", with([](auto& s) { s.capfps = s.dontDoWait = true; s.maxfps = 0; }), true},
		{"in the background, drawn", with([](auto& s) { s.active = false; s.activeInBackground = true; }), false},
		{"in the background, lowered", with([](auto& s) { s.active = false; s.activeInBackground = s.lowerInBackground = true; }), true},
		{"in the background, not drawn", with([](auto& s) { s.active = false; }), true},
		{"no drawers", with([](auto& s) { s.noDrawers = true; }), true},
		{"no screen", with([](auto& s) { s.screen = false; }), true},
	};
	for (const Case& c : cases) EXPECT_EQ(TicWaitFor(c.settings), c.wait) << c.name;
}
