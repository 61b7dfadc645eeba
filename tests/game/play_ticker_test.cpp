// One tic of the play simulation: when the console and menus pause it, what
// a paused tic still does, the clocks, the delayed freeze toggle and the
// console player's speed statistics.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "console/game_state.h"
#include "game/network/network.h"
#include "game/flow/play_ticker.h"
#include "world/world_state.h"
#include "game/display/wipes.h"
#include "level/interpolations.h"
#include "level/level_locals.h"
#include "world/actor_flag_bits.h"
#include "support/actor_fixtures.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"
#include "ui/ticker_pause.h"

namespace
{

class PlayTicker : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		savedLevel = ::Level;
		::Level = &level;
		ResetPauseInputs();
		playeringame[0] = true;
		// A player in the game must have a body by the time players think.
		AActor* pawn = Spawn();
		players[0].mo = pawn;
		pawn->player = &players[0];
		consoleplayer = 0;
		globalfreeze = globalchangefreeze = false;
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		players[0].mo = nullptr;
		playeringame[0] = false;
		::Level = savedLevel;
		ResetPauseInputs();
		gamestate = GS_STARTUP;
		ActorFixture::TearDown();
	}

	static void ResetPauseInputs()
	{
		netgame = false;
		paused = 0;
		gamestate = GS_LEVEL;
		wipegamestate = GS_LEVEL;
		menuactive = MENU_Off;
		ConsoleState = c_up;
		demoplayback = demorecording = false;
		players[0].viewz = 0;
	}

	// Whether one P_Ticker call ran the tic, by the level's clock.
	bool TicRan()
	{
		const int before = level.maptime;
		P_Ticker();
		return level.maptime != before;
	}

	FLevelLocals level;
	FLevelLocals* savedLevel = nullptr;
};

TEST_F(PlayTicker, ConsoleAndPausingMenusStopOnlyALocalGame)
{
	struct Case
	{
		const char* what;
		void (*set)();
		bool pauses;
	} cases[] = {
		{"nothing open", [] {}, false},
		{"a pausing menu", [] { menuactive = MENU_On; }, true},
		{"a menu that does not pause", [] { menuactive = MENU_OnNoPause; }, false},
		{"the console down", [] { ConsoleState = c_down; }, true},
		{"the console opening", [] { ConsoleState = c_falling; }, true},
		{"the console closing", [] { ConsoleState = c_rising; }, false},
		{"a menu in a network game", [] { menuactive = MENU_On; netgame = true; }, false},
		{"the console in a network game", [] { ConsoleState = c_down; netgame = true; }, false},
		{"a menu while a demo records", [] { menuactive = MENU_On; demorecording = true; }, false},
		{"a menu while a demo plays", [] { menuactive = MENU_On; demoplayback = true; }, false},
		{"a menu on the title level", [] { menuactive = MENU_On; gamestate = GS_TITLELEVEL; wipegamestate = GS_TITLELEVEL; }, false},
		{"a menu before the view was set", [] { menuactive = MENU_On; players[0].viewz = FLT_MAX; }, false},
		{"a menu during a wipe", [] { menuactive = MENU_On; wipegamestate = GS_FULLCONSOLE; }, false},
		{"the pause command", [] { paused = 1; }, true},
	};
	for (const Case& c : cases)
	{
		ResetPauseInputs();
		c.set();
		if (paused == 0)
		{
			EXPECT_EQ(P_CheckTickerPaused(), c.pauses) << c.what;
		}
		EXPECT_EQ(TicRan(), !c.pauses) << c.what;
		EXPECT_EQ(r_NoInterpolate, c.pauses) << c.what;
	}
}

TEST_F(PlayTicker, APausedTicServesLightRequestsAndKeepsTheClocks)
{
	auto* thing = static_cast<AActor*>(actor->CreateNew());
	thing->Level = &level;
	level.Thinkers.Link(thing, StatnumDefault);
	thing->flags8 |= MF8_RECREATELIGHTS;
	thing->pos = {10, 20, 30};
	thing->Prev = {1, 2, 3};
	level.time = 40;
	level.maptime = 30;
	level.totaltime = 50;

	paused = 1;
	P_Ticker();
	EXPECT_EQ(thing->flags8 & MF8_RECREATELIGHTS, 0u) << "the request is served while paused";
	EXPECT_EQ(thing->Prev.X, 1) << "nothing else of the tic runs";
	EXPECT_EQ(level.time, 40);
	EXPECT_EQ(level.maptime, 30);
	EXPECT_EQ(level.totaltime, 50);
	EXPECT_TRUE(r_NoInterpolate);

	thing->Destroy();
	P_Ticker();
	EXPECT_EQ(level.maptime, 30);
}

TEST_F(PlayTicker, ClocksFreezeToggleAndSpeedStatistics)
{
	AActor* pawn = Spawn();
	players[0].mo = pawn;
	pawn->player = &players[0];
	pawn->Vel = {3, 4, 0};
	ASSERT_EQ(level.maptime, 0);
	P_Ticker();
	EXPECT_EQ(level.maptime, 1);
	EXPECT_EQ(level.time, 1);
	EXPECT_EQ(level.totaltime, 1);
	EXPECT_DOUBLE_EQ(level.avg_velocity, 5.0) << "the first tic's speed is the average";
	EXPECT_DOUBLE_EQ(level.max_velocity, 5.0);
	EXPECT_FALSE(r_NoInterpolate);

	pawn->Vel = {0, 0, 0};
	P_Ticker();
	EXPECT_DOUBLE_EQ(level.avg_velocity, 2.5);
	EXPECT_DOUBLE_EQ(level.max_velocity, 5.0);
	pawn->Vel = {0, 0, 2};
	P_Ticker();
	EXPECT_DOUBLE_EQ(level.avg_velocity, 2.5 + (2 - 2.5) / 3);

	// Asked for at map time 5, the freeze starts at map time 8.
	level.maptime = 5;
	globalchangefreeze = true;
	for (int expectedTime = 6; expectedTime <= 8; expectedTime++)
	{
		P_Ticker();
		EXPECT_FALSE(globalfreeze) << expectedTime;
		EXPECT_EQ(level.maptime, expectedTime);
	}
	P_Ticker();
	EXPECT_TRUE(globalfreeze);
	EXPECT_FALSE(globalchangefreeze);
	EXPECT_EQ(level.frozenstate & 2u, 2u);
	players[0].mo = nullptr;
}


TEST_F(PlayTicker, EachTicFirstTakesTheInterpolationsLastValues)
{
	level.sectors.Resize(1);
	sector_t& sector = level.sectors[0];
	sector.Level = &level;
	auto* scroll = static_cast<DSectorScrollInterpolation*>(sector.SetInterpolation(sector_t::FloorScroll, false));
	sector.planes[sector_t::floor].xform.xOffs = 24;
	EXPECT_EQ(scroll->oldx, 0);
	ASSERT_TRUE(TicRan());
	EXPECT_EQ(scroll->oldx, 24);
	level.interpolator.ClearInterpolations();
	level.sectors.Reset();
}

} // namespace
