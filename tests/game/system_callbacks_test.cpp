#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "game/flow/system_callbacks.h"
#include "game/display/wipes.h"
#include "world/player.h"
#include "level/gamedefs/game_info.h"
#include "platform/event_queue.h"
#include "platform/input.h"
#include "platform/presence_client.h"
#include "session/session_state.h"
#include "ui/console_pane.h"
#include "utility/clock.h"
#include "world/sprites.h"
#include "scripting/vm/vm.h"
#include "ui/menu/menu.h"
#include "utility/system_hooks.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "draw2d/video.h"
#include "game/display/window_title.h"
#include "game/network/tic_building.h"
#include "level/level_object.h"
#include "render/scene/view_settings.h"
#include "ui/notify_lines.h"

namespace
{

// Commands wait for the end of start-up; these run them as in play.
class ConsoleRuns
{
public:
	ConsoleRuns() : saved(gamestate) { gamestate = GS_FULLCONSOLE; }
	~ConsoleRuns() { gamestate = saved; }

private:
	gamestate_t saved;
};

}

TEST(SystemCallbacksTest, SettingsCorrectTheirValues)
{
	FBaseCVar::EnableCallbacks();
	struct Case
	{
		FIntCVarRef* variable;
		int set;
		int expected;
	};
	const Case cases[] = {
		{&vid_rendermode, 3, 1},
		{&vid_rendermode, 2, 0},
		{&vid_rendermode, 7, 4},
		{&vid_rendermode, 4, 4},
		{&mouse_capturemode, -1, 0},
		{&mouse_capturemode, 5, 2},
		{&mouse_capturemode, 1, 1},
		{&screenblocks, 20, 12},
		{&screenblocks, 1, 3},
	};
	for (const Case& c : cases)
	{
		*c.variable = c.set;
		EXPECT_EQ(int(*c.variable), c.expected) << (*c.variable)->GetName() << " " << c.set;
	}
	vid_rendermode = 4;
	screenblocks = 10;
}

TEST(SystemCallbacksTest, CompatibilityPresetsSetBothWords)
{
	FBaseCVar::EnableCallbacks();
	compatmode = 1;
	EXPECT_EQ(unsigned(int(compatflags)), 0xA8183B03u);
	EXPECT_EQ(int(compatflags2), 0x4102);
	compatmode = 9;
	EXPECT_EQ(unsigned(int(compatflags)), 0x9599A8D0u);
	EXPECT_EQ(int(compatflags2), 0x3308);
	for (int mode : {0, 10})
	{
		compatmode = 5;
		compatmode = mode;
		EXPECT_EQ(int(compatflags), 0) << mode;
		EXPECT_EQ(int(compatflags2), 0) << mode;
	}
	compatmode = 0;
}

TEST(SystemCallbacksTest, TimeScaleRefusesSmallValuesAndNetGames)
{
	FBaseCVar::EnableCallbacks();
	PrintCapture capture;
	i_timescale = 2.f;
	EXPECT_DOUBLE_EQ(I_GetTimeScale(), 2.0);
	capture.Take();

	i_timescale = 0.01f;
	EXPECT_EQ(capture.Take(), "Time scale must be at least 0.05!\n");
	EXPECT_DOUBLE_EQ(I_GetTimeScale(), 2.0);

	netgame = true;
	i_timescale = 3.f;
	netgame = false;
	EXPECT_EQ(capture.Take(), "Time scale cannot be changed in net games.\n");
	EXPECT_FLOAT_EQ(float(i_timescale), 1.f);

	i_timescale = 1.f;
	EXPECT_DOUBLE_EQ(I_GetTimeScale(), 1.0);
}

TEST(SystemCallbacksTest, PlainWindowTitleKeepsPresenceOff)
{
	FBaseCVar::EnableCallbacks();
	ASSERT_FALSE(PresenceStarted());
	I_FriendlyWindowTitle = 0;
	i_discordrpc = true;
	EXPECT_FALSE(PresenceStarted());
	i_discordrpc = false;
	I_FriendlyWindowTitle = 1;
}

TEST(SystemCallbacksTest, ToggleHudTwiceRestoresTheView)
{
	ConsoleRuns running;
	screenblocks = 7;
	r_drawplayersprites = true;
	show_messages = true;
	hud_toggled = false;
	C_DoCommand("togglehud");
	EXPECT_TRUE(hud_toggled);
	EXPECT_EQ(int(screenblocks), 12);
	EXPECT_FALSE(r_drawplayersprites);
	EXPECT_FALSE(show_messages);
	C_DoCommand("togglehud");
	EXPECT_FALSE(hud_toggled);
	EXPECT_EQ(int(screenblocks), 7);
	EXPECT_TRUE(r_drawplayersprites);
	EXPECT_TRUE(show_messages);
	screenblocks = 10;
}

TEST(SystemCallbacksTest, SpriteNamesEndInTheEmptySprite)
{
	D_InstallSystemCallbacks();
	ResetSpriteTable();
	const int troo = GetSpriteIndex("TROO");
	FString name;
	VMSpriteNameHook(name, troo);
	EXPECT_STREQ(name.GetChars(), "TROO");
	for (int beyond : {int(SpriteDefinitions.Size()), int(SpriteDefinitions.Size()) + 100, -1})
	{
		VMSpriteNameHook(name, beyond);
		EXPECT_STREQ(name.GetChars(), "TNT1") << beyond;
	}
	ResetSpriteTable();
}

TEST(SystemCallbacksTest, TextFilterFollowsTheGame)
{
	const auto savedType = gameinfo.gametype;
	const int savedFlags = gameinfo.flags;
	struct Case
	{
		int gametype;
		int flags;
		const char* word;
		bool expected;
	};
	const Case cases[] = {
		{0, 0, "Heretic", true},
		{GAME_Doom, 0, "doom", true},
		{GAME_Doom, 0, "Heretic", false},
		{GAME_Chex, 0, "Chex", true},
		{GAME_Strife, 2, "strifeteaser", true},
		{GAME_Strife, 0, "strifeteaser", false},
		{GAME_Strife, 0, "Strife", true},
	};
	for (const Case& c : cases)
	{
		gameinfo.gametype = c.gametype;
		gameinfo.flags = c.flags;
		EXPECT_EQ(StrTable_ValidFilter(c.word), c.expected) << c.gametype << " " << c.word;
	}
	gameinfo.gametype = savedType;
	gameinfo.flags = savedFlags;
}

TEST(SystemCallbacksTest, InterfaceEventsForOpenMenusButNotForAControlWaitingForItsKey)
{
	D_InstallSystemCallbacks();
	ASSERT_NE(SystemHooks.System_WantGuiCapture, nullptr);
	const int savedMenu = menuactive;
	const struct
	{
		int menu;
		bool expected;
	} cases[] = {{MENU_On, true}, {MENU_OnNoPause, true}, {MENU_WaitKey, false}};
	for (const auto& c : cases)
	{
		menuactive = c.menu;
		EXPECT_EQ(SystemHooks.System_WantGuiCapture(), c.expected) << c.menu;
	}
	menuactive = savedMenu;
}

TEST(SystemCallbacksTest, CaptureInGameFollowsTheMode)
{
	D_InstallSystemCallbacks();
	ASSERT_NE(SystemHooks.System_CaptureModeInGame, nullptr);
	const gamestate_t savedState = gamestate;
	struct Case
	{
		int mode;
		int state;
		bool expected;
	};
	const Case cases[] = {
		{0, GS_LEVEL, true}, {0, 9, false}, {1, 9, true}, {1, GS_DEMOSCREEN, false}, {2, GS_DEMOSCREEN, true},
	};
	for (const Case& c : cases)
	{
		mouse_capturemode = c.mode;
		gamestate = gamestate_t(c.state);
		EXPECT_EQ(SystemHooks.System_CaptureModeInGame(), c.expected) << c.mode << " " << c.state;
	}
	paused = 1;
	mouse_capturemode = 2;
	EXPECT_FALSE(SystemHooks.System_CaptureModeInGame());
	paused = 0;
	mouse_capturemode = 1;
	gamestate = savedState;
}

TEST(SystemCallbacksTest, TypeAndDirectoryListTheLoadedLumps)
{
	testsupport::TempDir folder;
	const std::string wad =
		folder.write("one.wad", testsupport::WadBuilder().lump("HELLO", "hello there").lump("HELLO", "second").build())
			.string();
	std::vector<std::string> files{wad};
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	{
		ConsoleRuns running;
		PrintCapture capture;
		C_DoCommand("type hello");
		EXPECT_EQ(capture.Take(), "second\n");
		C_DoCommand("type missing");
		EXPECT_EQ(capture.Take(), "");
		C_DoCommand("fs_dir");
		const std::string listing = capture.Take();
		// The first HELLO is hidden by the second: marked, and in the other colour.
		const size_t first = listing.find("HELLO");
		ASSERT_NE(first, std::string::npos);
		const size_t firstEnd = listing.find('\n', first);
		EXPECT_NE(listing.substr(first, firstEnd - first).find("(h)"), std::string::npos);
		EXPECT_EQ(listing.substr(first - 2, 2), "\x1cG");
		const size_t second = listing.find("HELLO", firstEnd);
		ASSERT_NE(second, std::string::npos);
		EXPECT_EQ(listing.substr(second - 2, 2), "\x1cL");
		EXPECT_EQ(listing.substr(second, listing.find('\n', second) - second).find("(h)"), std::string::npos);
	}
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
}

TEST(SystemCallbacksTest, CrashReportStaysInsideItsBuffer)
{
	char full[512];
	System_CrashInfo(full, sizeof(full), "\n");
	EXPECT_EQ(std::string(full).rfind("Velmor version ", 0), 0u);
	EXPECT_NE(std::string(full).find("Not in a level."), std::string::npos);

	char small[24];
	memset(small, 'x', sizeof(small));
	System_CrashInfo(small, 20, "\n");
	EXPECT_LE(strlen(small), 18u);
	EXPECT_EQ(small[20], 'x');
}

TEST(SystemCallbacksTest, TransitionAndCutsceneRequests)
{
	D_InstallSystemCallbacks();
	struct Case
	{
		int type;
		int expected;
	};
	const Case cases[] = {{2, -3}, {3, -2}, {1, -4}, {7, -4}};
	for (const Case& c : cases)
	{
		wipegamestate = GS_LEVEL;
		SystemHooks.SetTransitionType(c.type);
		EXPECT_EQ(wipegamestate, c.expected) << c.type;
	}
	wipegamestate = GS_LEVEL;
	SystemHooks.SetTransitionType(0);
	EXPECT_EQ(wipegamestate, GS_LEVEL);
	wipegamestate = GS_DEMOSCREEN;

	SystemHooks.StartCutscene(true);
	EXPECT_EQ(int(gameaction), 19);
	SystemHooks.StartCutscene(false);
	EXPECT_EQ(int(gameaction), 20);
	gameaction = ga_nothing;

	vid_rendermode = 1;
	EXPECT_TRUE(SystemHooks.DisableTextureFilter());
	vid_rendermode = 4;
	EXPECT_FALSE(SystemHooks.DisableTextureFilter());
	EXPECT_STREQ(SystemHooks.System_GetPlayerName(MAXPLAYERS), "");
}

TEST(SystemCallbacksTest, RefusedSpyingReturnsEveryViewToItsPawn)
{
	FBaseCVar::EnableCallbacks();
	const bool wasInGame = playeringame[1];
	playeringame[1] = true;
	// Never dereferenced: only compared with the pawn.
	static int elsewhere;
	players[1].camera = reinterpret_cast<AActor*>(&elsewhere);
	players[1].mo = nullptr;
	dmflags2 = 0x200000;
	EXPECT_NE(players[1].camera, nullptr);
	dmflags2 = 0x100000;
	EXPECT_EQ(players[1].camera, nullptr);
	dmflags2 = 0;
	playeringame[1] = wasInGame;
}

// Mouse motion posted as the platform posts it: the view takes its share at
// once and the event goes on to the queue with only what is left.
TEST(SystemCallbacksTest, PostedMouseMotionTurnsAndTiltsTheView)
{
	D_InstallSystemCallbacks();
	const gamestate_t savedState = gamestate;
	const uint8_t savedConsole = ConsoleState;
	const bool savedFreelook = freelook, savedLookstrafe = lookstrafe;
	const float savedYaw = m_yaw, savedPitch = m_pitch;
	gamestate = GS_LEVEL;
	m_yaw = 2.f;
	m_pitch = 0.5f;
	struct Case
	{
		const char* what;
		bool freelook, lookstrafe;
		int menu;
		uint8_t console;
		int paused;
		int turned, tilted;   // in the units of the event's motion
		bool queued;
		float queuedX, queuedY;
	};
	const Case cases[] = {
		{"free look", true, false, MENU_Off, c_up, 0, 6 * 2 * 16, 4 * 16 / 2, false, 0, 0},
		{"no free look: the rise walks", false, false, MENU_Off, c_up, 0, 6 * 2 * 16, 0, true, 0, 4},
		{"look strafe: the sideways motion strafes", true, true, MENU_Off, c_up, 0, 0, 4 * 16 / 2, true, 6, 0},
		{"console closing", true, false, MENU_Off, c_rising, 0, 6 * 2 * 16, 4 * 16 / 2, false, 0, 0},
		{"menu open", true, false, MENU_On, c_up, 0, 0, 0, true, 6, 4},
		{"console down", true, false, MENU_Off, c_down, 0, 0, 0, true, 6, 4},
		{"console opening", true, false, MENU_Off, c_falling, 0, 0, 0, true, 6, 4},
		{"paused", true, false, MENU_Off, c_up, 1, 0, 0, true, 6, 4},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		freelook = c.freelook;
		lookstrafe = c.lookstrafe;
		menuactive = c.menu;
		ConsoleState = c.console;
		paused = c.paused;
		LocalViewAngle = LocalViewPitch = 0;
		D_ClearEvents();
		event_t motion;
		motion.type = EV_Mouse;
		motion.x = 6;
		motion.y = 4;
		D_PostEvent(&motion);
		// Turning right lowers the angle; looking up raises the pitch.
		EXPECT_EQ(LocalViewAngle, -c.turned * 65536);
		EXPECT_EQ(LocalViewPitch, c.tilted * 65536);
		event_t queued;
		ASSERT_EQ(D_NextEvent(queued), c.queued);
		if (c.queued)
		{
			EXPECT_EQ(queued.x, c.queuedX);
			EXPECT_EQ(queued.y, c.queuedY);
		}
	}
	menuactive = MENU_Off;
	paused = 0;

	// The shift keys, as key events, set the shared shift state and are
	// queued as usual.
	const struct
	{
		int type, key;
		bool shift;
	} keys[] = {{EV_KeyDown, 0x36, true}, {EV_KeyUp, 0x36, false}, {EV_KeyDown, 0x2A, true}, {EV_KeyUp, 0x2A, false}};
	for (const auto& k : keys)
	{
		D_ClearEvents();
		event_t key;
		key.type = uint8_t(k.type);
		key.data1 = int16_t(k.key);
		D_PostEvent(&key);
		EXPECT_EQ(shiftState, k.shift) << k.type << " " << k.key;
		event_t queued;
		EXPECT_TRUE(D_NextEvent(queued));
	}
	D_ClearEvents();
	LocalViewAngle = LocalViewPitch = 0;
	gamestate = savedState;
	ConsoleState = savedConsole;
	freelook = savedFreelook;
	lookstrafe = savedLookstrafe;
	m_yaw = savedYaw;
	m_pitch = savedPitch;
}
