#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/bindings.h"
#include "console/command_line.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/game_state.h"
#include "game/flow/game_ticker.h"
#include "game/flow/new_game.h"
#include "game/network/network.h"
#include "world/save_requests.h"
#include "world/world_state.h"
#include "game/network/tic_building.h"
#include "game/flow/title_sequence.h"
#include "level/level_locals.h"
#include "world/player.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/player_settings.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "ui/menu/menu.h"
#include "utility/engine_errors.h"

namespace
{

// A quiet single-player game on the title pages: no demo, no level, no
// pending action.
class GameTickerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		savedState = gamestate;
		gamestate = GS_DEMOSCREEN;
		gameaction = ga_nothing;
		gametic = 0;
		ticdup = 1;
		netgame = false;
		multiplayer = false;
		demoplayback = false;
		demorecording = false;
		pagetic = 100;
		menuactive = MENU_Off;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].playerstate = PST_LIVE;
			for (ticcmd_t& cmd : netcmds[i])
			{
				cmd = ticcmd_t();
			}
		}
		playeringame[0] = true;
		testsupport::SetPlayerText(players[0], "name", "Tester");
	}

	void TearDown() override
	{
		gamestate = savedState;
		gameaction = ga_nothing;
		netgame = false;
		multiplayer = false;
		gametic = 0;
		shotfile = "";
		M_ClearMenus();
		Bindings.UnbindAll();
		DoubleBindings.UnbindAll();
		players[0].userinfo.Clear();
	}

	gamestate_t savedState = GS_STARTUP;
};

TEST_F(GameTickerTest, DeferredNewGameRunsThisTicWithTheOldState)
{
	deferredmap = "NOSUCHMAP";
	gameaction = ga_newgame2;
	G_Ticker();
	// The title page still ticked and nothing new started.
	EXPECT_EQ(pagetic, 99);
	EXPECT_EQ(gamestate, GS_DEMOSCREEN);
	EXPECT_EQ(gameaction, ga_newgame);
	// The next tic starts the game on the deferred map, which is missing.
	try
	{
		G_Ticker();
		ADD_FAILURE() << "the new game did not start";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_NE(std::string(error.what()).find("Could not find map NOSUCHMAP"), std::string::npos) << error.what();
	}
	deferredmap = "";
}

TEST_F(GameTickerTest, ActionsWithoutMeaningAreResetAndTheTicRuns)
{
	testsupport::Developer developer;
	for (int action : {1, 13, 22, 400})
	{
		PrintCapture print;
		pagetic = 100;
		gameaction = gameaction_t(action);
		G_Ticker();
		EXPECT_EQ(gameaction, ga_nothing) << action;
		EXPECT_EQ(pagetic, 99) << action;
		EXPECT_NE(print.text.find("game action " + std::to_string(action)), std::string::npos) << print.text;
	}
}

TEST_F(GameTickerTest, ScreenshotWaitsForNoOtherAction)
{
	gameaction = ga_savegame;
	G_ScreenShot("busy.png");
	EXPECT_EQ(gameaction, ga_savegame);
	EXPECT_TRUE(shotfile.IsEmpty());

	gameaction = ga_nothing;
	G_ScreenShot("shot.png");
	EXPECT_EQ(gameaction, ga_screenshot);
	EXPECT_EQ(shotfile, "shot.png");

	// With no screen to read the screenshot code reports that it made none.
	PrintCapture print;
	G_Ticker();
	EXPECT_NE(print.text.find("Could not create screenshot."), std::string::npos) << print.text;
	EXPECT_EQ(gameaction, ga_nothing);
	EXPECT_TRUE(shotfile.IsEmpty());
}

TEST_F(GameTickerTest, SinglePlayerComputesNoConsistencyAndWarnsOfNoTurbo)
{
	// Tic 0 is the first player's turbo window; 12801 is the turbo forward
	// move.
	netcmds[0][0].ucmd.forwardmove = 12801;
	consistancy[0][0] = 1234;
	PrintCapture print;
	G_Ticker();
	EXPECT_EQ(consistancy[0][0], 1234);
	EXPECT_EQ(print.text.find("turbo"), std::string::npos);
	// The agreed command became the player's.
	EXPECT_EQ(players[0].cmd.ucmd.forwardmove, 12801);

	// A network game does compute it, and warns of a turbo player in the
	// player's own window of the 256-tic cycle.
	FBaseCVar* turboSetting = FindCVar("turbo", nullptr);
	ASSERT_NE(turboSetting, nullptr);
	UCVarValue fast;
	fast.Float = 200.f;
	turboSetting->SetGenericRep(fast, ECVarType::Float);
	netgame = true;
	multiplayer = true;
	gametic = 0;
	G_Ticker();
	EXPECT_NE(consistancy[0][0], 1234);
	EXPECT_NE(print.text.find("Tester is turbo!\n"), std::string::npos);
	print.Take();
	gametic = 32;
	netcmds[0][32].ucmd.forwardmove = 12801;
	G_Ticker();
	EXPECT_EQ(print.text.find("turbo"), std::string::npos);
	UCVarValue normal;
	normal.Float = 100.f;
	turboSetting->SetGenericRep(normal, ECVarType::Float);
}

TEST_F(GameTickerTest, StartupWithNothingToDoGoesToTheFullConsole)
{
	gamestate = GS_STARTUP;
	G_Ticker();
	EXPECT_EQ(gamestate, GS_FULLCONSOLE);
	EXPECT_EQ(gameaction, ga_fullconsole);
	G_Ticker();
	EXPECT_EQ(gameaction, ga_nothing);
}

// A savegame cut short (-loadgame at start-up, or a load typed at the full
// console) is refused with the reason, and the title starts: the player is
// not left at an empty console, and is shown the reason in a message box.
// This program compiles no menu classes, so the box is asked for and
// refused for its missing class (headless_failed_load sees it shown).
TEST_F(GameTickerTest, ARefusedSavegameWithNoGameRunningStartsTheTitleAndSaysWhy)
{
	testsupport::TempDir dir;
	std::vector<uint8_t> save = testsupport::ZipBuilder().member("info.json", "{}").member("globals.json", "{}").build();
	save.resize(save.size() / 2);
	const std::string path = dir.write("half.qvs", save).string();
	for (gamestate_t state : {GS_STARTUP, GS_FULLCONSOLE})
	{
		gamestate = state;
		advancedemo = false;
		G_LoadGame(path.c_str());
		PrintCapture print;
		try
		{
			G_Ticker();
			ADD_FAILURE() << state << ": the player is shown no message";
		}
		catch (const CRecoverableError& refused)
		{
			EXPECT_STREQ(refused.what(), "The message box class MessageBoxMenu is missing");
		}
		EXPECT_NE(print.text.find(": The file is damaged or cut short: the end of its directory is missing.\n"),
			std::string::npos) << print.text;
		EXPECT_EQ(gameaction, ga_nothing) << state << ": not sent to the full console";
		EXPECT_TRUE(advancedemo) << state << ": the title starts with the next tic";
		D_DoAdvanceDemo();
		EXPECT_EQ(gamestate, GS_DEMOSCREEN) << state;
	}
}

TEST_F(GameTickerTest, TitlePagesOpenTheMenuUnlessTheKeyIsBoundToAMenuCommand)
{
	event_t unbound;
	unbound.type = EV_KeyDown;
	unbound.data1 = 30;
	{
		// This program reads no MENUDEF: the main menu is asked for and
		// refused by name.
		PrintCapture capture;
		EXPECT_TRUE(G_Responder(&unbound));
		EXPECT_EQ(capture.Take(), "Attempting to open menu of unknown type 'Mainmenu'\n");
	}

	M_ClearMenus();
	Bindings.SetBind(31, "menu_load");
	event_t bound;
	bound.type = EV_KeyDown;
	bound.data1 = 31;
	{
		// The bound command runs (it asks for the load menu) instead of the
		// main menu opening.
		PrintCapture capture;
		EXPECT_TRUE(G_Responder(&bound));
		EXPECT_EQ(capture.Take(), "Attempting to open menu of unknown type 'Loadgamemenu'\n");
	}
	EXPECT_EQ(menuactive, MENU_Off);

	// A key bound to anything else still opens the menu.
	Bindings.SetBind(32, "+attack");
	event_t other;
	other.type = EV_KeyDown;
	other.data1 = 32;
	{
		PrintCapture capture;
		EXPECT_TRUE(G_Responder(&other));
		EXPECT_EQ(capture.Take(), "Attempting to open menu of unknown type 'Mainmenu'\n");
	}

	// A release is not consumed unless its binding is a button.
	event_t release;
	release.type = EV_KeyUp;
	release.data1 = 31;
	EXPECT_FALSE(G_Responder(&release));
}

TEST_F(GameTickerTest, MouseMotionIsTurnedOnlyOnce)
{
	// The event queue already applied the inversion settings.
	FBaseCVar* invert = FindCVar("invertmouse", nullptr);
	ASSERT_NE(invert, nullptr);
	UCVarValue on;
	on.Bool = true;
	invert->SetGenericRep(on, ECVarType::Bool);
	gamestate = GS_LEVEL;
	event_t motion;
	motion.type = EV_Mouse;
	motion.x = 3;
	motion.y = -7;
	EXPECT_TRUE(G_Responder(&motion));
	EXPECT_EQ(mousex, 3.f);
	EXPECT_EQ(mousey, -7.f);
	UCVarValue off;
	off.Bool = false;
	invert->SetGenericRep(off, ECVarType::Bool);
	mousex = mousey = 0;
}

}
