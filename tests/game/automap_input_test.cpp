// The automap's keys, the display modes the toggle moves through, and the
// console commands and settings that act on the current level's automap.

#include <string>

#include "ui/automap/automap_fixture.h"
#include "console/bindings.h"
#include "console/events.h"
#include "game/flow/game_ticker.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "console/cvar_definitions.h"

using automaptest::AutomapTest;

namespace
{

constexpr int KEY_PANUP = 30;
constexpr int KEY_ZOOM = 31;
constexpr int KEY_GRID = 32;
constexpr int KEY_UNBOUND = 33;

class AutomapInput : public AutomapTest
{
protected:
	void SetUp() override
	{
		AutomapTest::SetUp();
		for (int key : { KEY_PANUP, KEY_ZOOM, KEY_GRID, KEY_UNBOUND })
		{
			Bindings.SetBind(key, "");
			AutomapBindings.SetBind(key, "");
		}
		AutomapBindings.SetBind(KEY_PANUP, "+AM_PANUP");
		AutomapBindings.SetBind(KEY_ZOOM, "+am_zoomin");
		AutomapBindings.SetBind(KEY_GRID, "am_togglegrid");
	}

	void TearDown() override
	{
		for (int key : { KEY_PANUP, KEY_ZOOM, KEY_GRID, KEY_UNBOUND })
		{
			Bindings.SetBind(key, "");
			AutomapBindings.SetBind(key, "");
		}
		AutomapTest::TearDown();
	}

	static event_t Key(uint8_t type, int key)
	{
		event_t event;
		event.type = type;
		event.data1 = int16_t(key);
		return event;
	}
};

struct ResponderCase
{
	const char* name;
	bool active;
	bool follow;
	uint8_t type;
	int key;
	const char* normalBinding;
	bool last;
	bool handled;
};

} // namespace

TEST_F(AutomapInput, ResponderTakesItsOwnKeys)
{
	const ResponderCase cases[] = {
		{ "closed map", false, false, EV_KeyDown, KEY_ZOOM, "", false, false },
		{ "not a key", true, false, EV_Mouse, KEY_ZOOM, "", false, false },
		{ "unbound key", true, false, EV_KeyDown, KEY_UNBOUND, "", false, false },
		{ "zoom press", true, false, EV_KeyDown, KEY_ZOOM, "", false, true },
		{ "pan press", true, false, EV_KeyDown, KEY_PANUP, "", false, true },
		{ "pan while following", true, true, EV_KeyDown, KEY_PANUP, "+forward", false, false },
		{ "release, normal + command", true, false, EV_KeyUp, KEY_ZOOM, "+forward", false, false },
		{ "last release, normal + command", true, false, EV_KeyUp, KEY_ZOOM, "+forward", true, true },
		{ "release, plain normal command", true, false, EV_KeyUp, KEY_ZOOM, "centerview", false, true },
		{ "release, nothing bound normally", true, false, EV_KeyUp, KEY_ZOOM, "", false, true },
	};
	for (const ResponderCase& c : cases)
	{
		automapactive = c.active;
		am_followplayer = c.follow;
		Bindings.SetBind(c.key, c.normalBinding);
		event_t event = Key(c.type, c.key);
		EXPECT_EQ(automap->Responder(&event, c.last), c.handled) << c.name;
		Bindings.SetBind(c.key, "");
		buttonMap.ResetButtonStates();
	}
}

TEST_F(AutomapInput, ResponderRunsTheAutomapBinding)
{
	automapactive = true;
	event_t press = Key(EV_KeyDown, KEY_PANUP);
	EXPECT_TRUE(automap->Responder(&press, false));
	EXPECT_TRUE(Button("am_panup")->IsDown);
	event_t release = Key(EV_KeyUp, KEY_PANUP);
	EXPECT_TRUE(automap->Responder(&release, false));
	EXPECT_FALSE(Button("am_panup")->IsDown);

	// While following, the pan key never reaches the automap's table.
	am_followplayer = true;
	EXPECT_FALSE(automap->Responder(&press, false));
	EXPECT_FALSE(Button("am_panup")->IsDown);

	event_t grid = Key(EV_KeyDown, KEY_GRID);
	PrintCapture printed;
	EXPECT_TRUE(AM_Responder(&grid, false));
	EXPECT_TRUE(*am_showgrid);
}

TEST_F(AutomapInput, GameResponderAsksTheMapFirstWhenFullAndLastAsOverlay)
{
	// The same key is bound twice: the game's binding presses "forward", the
	// map's zooms.
	Bindings.SetBind(KEY_ZOOM, "+forward");
	automapactive = true;

	viewactive = false;
	event_t press = Key(EV_KeyDown, KEY_ZOOM);
	EXPECT_TRUE(G_Responder(&press));
	EXPECT_TRUE(Button("am_zoomin")->IsDown);
	EXPECT_FALSE(Button("forward")->IsDown);
	buttonMap.ResetButtonStates();

	viewactive = true;
	EXPECT_TRUE(G_Responder(&press));
	EXPECT_TRUE(Button("forward")->IsDown);
	EXPECT_FALSE(Button("am_zoomin")->IsDown);
	// A key the game leaves unbound still reaches the overlay.
	event_t pan = Key(EV_KeyDown, KEY_PANUP);
	EXPECT_TRUE(G_Responder(&pan));
	EXPECT_TRUE(Button("am_panup")->IsDown);
	buttonMap.ResetButtonStates();
	Bindings.SetBind(KEY_ZOOM, "");
}

TEST_F(AutomapInput, ForbiddingTheMapClosesItAndTheGameTicCountsItsTics)
{
	automapactive = true;
	viewactive = false;
	dmflags2 = 0x40000;
	AM_Ticker();
	EXPECT_FALSE(automapactive);
	EXPECT_TRUE(viewactive);
	dmflags2 = 0;

	automapactive = true;
	const int before = static_cast<DAutomap*>(automap)->tic_count;
	AM_Ticker();
	EXPECT_EQ(static_cast<DAutomap*>(automap)->tic_count, before + 1);
}

TEST_F(AutomapInput, ToggleWalksTheDisplayModes)
{
	struct Case
	{
		int overlay;
		// 'o' overlay, 'f' full, '-' off, after each toggle.
		const char* states;
	};
	const Case cases[] = { { 0, "f-f" }, { 1, "of-o" }, { 2, "o-o" }, { 3, "o-" } };
	for (const Case& c : cases)
	{
		AM_Stop();
		am_overlay = c.overlay;
		for (const char* state = c.states; *state != '\0'; state++)
		{
			AM_ToggleMap();
			const char shown = !automapactive ? '-' : viewactive ? 'o' : 'f';
			EXPECT_EQ(shown, *state) << "am_overlay " << c.overlay << " step " << (state - c.states);
		}
	}
}

TEST_F(AutomapInput, OpeningReleasesTheAutomapButtonsAndPlacesTheWindow)
{
	OpenLevel();
	Camera(250, 125);
	FButtonStatus* zoom = Button("am_zoomin");
	zoom->IsDown = zoom->WentDown = zoom->WentUp = true;
	zoom->ReleaseLocked = true;
	Button("forward")->IsDown = true;
	automap->tic_count = 12;

	AM_ToggleMap();
	EXPECT_TRUE(automapactive);
	EXPECT_FALSE(zoom->IsDown);
	EXPECT_FALSE(zoom->WentDown);
	EXPECT_FALSE(zoom->WentUp);
	EXPECT_TRUE(zoom->ReleaseLocked);
	EXPECT_TRUE(Button("forward")->IsDown);
	EXPECT_EQ(automap->tic_count, 0);
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, 250);
	EXPECT_DOUBLE_EQ(automap->GetPosition().Y, 125);
}

TEST_F(AutomapInput, ToggleNeedsALevelWithAnAutomapThatAllowsIt)
{
	struct Case
	{
		const char* name;
		void (*arrange)(AutomapInput& test);
	};
	const Case cases[] = {
		{ "automap forbidden", [](AutomapInput&) { dmflags2 = 0x40000; } },
		{ "not in a level", [](AutomapInput&) { gamestate = GS_FULLCONSOLE; } },
		{ "no level", [](AutomapInput&) { Level = nullptr; } },
		{ "automap destroyed", [](AutomapInput& test) { test.automap->Destroy(); } },
	};
	for (const Case& c : cases)
	{
		c.arrange(*this);
		AM_ToggleMap();
		EXPECT_FALSE(automapactive) << c.name;
		dmflags2 = 0;
		gamestate = GS_LEVEL;
		Level = &builder.level;
	}
	// A destroyed automap is let go by its level.
	EXPECT_EQ(builder.level.automap, nullptr);
}

TEST_F(AutomapInput, TogglemapRequestsTheGameAction)
{
	testsupport::RunCommand("togglemap");
	EXPECT_EQ(gameaction, ga_togglemap);
	gameaction = ga_savegame;
	testsupport::RunCommand("togglemap");
	EXPECT_EQ(gameaction, ga_savegame);
	gameaction = ga_nothing;
	Level = nullptr;
	testsupport::RunCommand("togglemap");
	EXPECT_EQ(gameaction, ga_nothing);
}

TEST_F(AutomapInput, OverlaySettingClosesTheOverlay)
{
	FBaseCVar::m_UseCallback = true;
	am_overlay = 1;
	AM_ToggleMap();
	ASSERT_TRUE(automapactive && viewactive);
	am_overlay = 0;
	EXPECT_FALSE(automapactive);
	EXPECT_TRUE(viewactive);

	// The full map stays open.
	AM_ToggleMap();
	ASSERT_TRUE(automapactive && !viewactive);
	am_overlay = 2;
	am_overlay = 0;
	EXPECT_TRUE(automapactive);
}

TEST_F(AutomapInput, ToggleCommandsPrintTheNewState)
{
	struct Case
	{
		const char* command;
		const char* printed;
		bool (*value)();
	};
	const Case cases[] = {
		{ "am_togglefollow", "AMSTR_FOLLOWON\n", [] { return *am_followplayer; } },
		{ "am_togglefollow", "AMSTR_FOLLOWOFF\n", [] { return !*am_followplayer; } },
		{ "am_togglegrid", "AMSTR_GRIDON\n", [] { return *am_showgrid; } },
		{ "am_togglegrid", "AMSTR_GRIDOFF\n", [] { return !*am_showgrid; } },
		{ "am_toggletexture", "AMSTR_TEXON\n", [] { return *am_textured; } },
		{ "am_toggletexture", "AMSTR_TEXOFF\n", [] { return !*am_textured; } },
	};
	PrintCapture printed;
	for (const Case& c : cases)
	{
		automap->last_follow = { 1, 1 };
		testsupport::RunCommand(c.command);
		EXPECT_EQ(printed.Take(), c.printed) << c.command;
		EXPECT_TRUE(c.value()) << c.command;
	}
	EXPECT_EQ(automap->last_follow.X, 1) << "only am_togglefollow recentres";
}

TEST_F(AutomapInput, MarkCommands)
{
	OpenLevel();
	PrintCapture printed;
	// No digit graphic: nothing is marked, and clearing prints nothing.
	testsupport::RunCommand("am_setmark");
	EXPECT_EQ(printed.Take(), "");
	automap->markpoints[3] = { 5, 5 };
	testsupport::RunCommand("am_clearmarks");
	EXPECT_EQ(printed.Take(), "");
	EXPECT_EQ(automap->markpoints[3].X, -1);

	MarkNumbers[0] = FTextureID(4);
	std::string expected;
	for (int i = 0; i < 11; i++)
	{
		testsupport::RunCommand("am_setmark");
		expected += "AMSTR_MARKEDSPOT " + std::to_string(i % 10) + "\n";
	}
	EXPECT_EQ(printed.Take(), expected);
	testsupport::RunCommand("am_clearmarks");
	EXPECT_EQ(printed.Take(), "AMSTR_MARKSCLEARED\n");
}

TEST_F(AutomapInput, ZoomAndBigViewCommands)
{
	OpenLevel();
	testsupport::RunCommand("am_zoom");
	EXPECT_EQ(*am_zoomdir, 0);
	testsupport::RunCommand("am_zoom 2");
	EXPECT_EQ(*am_zoomdir, 2);
	testsupport::RunCommand("am_gobig");
	EXPECT_EQ(automap->bigstate, 1);

	// Nothing happens without a level.
	Level = nullptr;
	testsupport::RunCommand("am_zoom -3");
	testsupport::RunCommand("am_gobig");
	testsupport::RunCommand("am_togglegrid");
	EXPECT_EQ(*am_zoomdir, 2);
	EXPECT_EQ(automap->bigstate, 1);
	EXPECT_FALSE(*am_showgrid);
}

TEST_F(AutomapInput, SettingCallbacks)
{
	FBaseCVar::m_UseCallback = true;
	am_cheat = 2;
	EXPECT_EQ(*am_cheat, 2);
	netgame = true;
	am_cheat = 3;
	EXPECT_EQ(*am_cheat, 0);
	netgame = false;
	sv_cheats = true;
	netgame = true;
	am_cheat = 3;
	EXPECT_EQ(*am_cheat, 3);
	netgame = false;

	am_followplayer = true;
	automap->show_hidden_lines = false;
	am_showalllines = 0;
	EXPECT_TRUE(automap->show_hidden_lines);
}

TEST_F(AutomapInput, RestoreColorsResetsTheColourSettingsOnly)
{
	std::unique_ptr<FBaseCVar> wall(C_CreateCVar("am_wallcolor", ECVarType::Color, 0));
	std::unique_ptr<FBaseCVar> overlayWall(C_CreateCVar("am_ovwallcolor", ECVarType::Color, 0));
	ASSERT_NE(wall, nullptr);
	ASSERT_NE(overlayWall, nullptr);
	*static_cast<FColorCVar*>(wall.get()) = 0x123456;
	*static_cast<FColorCVar*>(overlayWall.get()) = 0x654321;
	am_showgrid = true;
	testsupport::RunCommand("am_restorecolors");
	EXPECT_EQ(**static_cast<FColorCVar*>(wall.get()), 0);
	EXPECT_EQ(**static_cast<FColorCVar*>(overlayWall.get()), 0);
	EXPECT_TRUE(*am_showgrid);
}
