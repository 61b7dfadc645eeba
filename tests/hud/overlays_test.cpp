// The furniture around and over the status bar: the view border and the
// fills beside a narrow bar, the bevelled frame, the automap's text, the log
// box, the network notices and the score board, read back from the 2D
// drawer's recorded calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "console/notify.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "support/fake_frame_buffer.h"
#include "hud/automap_overlay.h"
#include "hud/score_board.h"
#include "hud/view_border.h"
#include "hud_world.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "utility/string_table.h"
#include "world/player.h"
#include "world/player_net_state.h"
#include "world/user_info.h"
#include "world/viewpoint.h"
#include "world/world_state.h"
#include "draw2d/screen_geometry.h"
#include "hud/hud_messages.h"

namespace
{

using hudtest::AddTexture;
using hudtest::FixedFont;

std::string Narrow(const std::u32string& text)
{
	return std::string(text.begin(), text.end());
}

class Overlays : public hudtest::HUDWorld
{
protected:
	void SetUp() override
	{
		HUDWorld::SetUp();
		savedInfo.border = gameinfo.Border;
		savedInfo.borderFlat = gameinfo.borderFlat;
		savedFonts = {SmallFont, NewSmallFont, OriginalSmallFont, BigFont};
		SmallFont = NewSmallFont = OriginalSmallFont = BigFont = &font;
		gameinfo.Border = {4, 8, "B_TL", "B_T", "B_TR", "B_L", "B_R", "B_BL", "B_B", "B_BR"};
		gameinfo.borderFlat = "BFLAT";
		for (const char* name : {"B_TL", "B_T", "B_TR", "B_L", "B_R", "B_BL", "B_B", "B_BR"})
		{
			AddTexture(name, 8, 8);
		}
		AddTexture("BFLAT", 64, 64);
		savedView = {ViewBlocks, ViewWindowX, ViewWindowY, ViewWidth, ViewHeight};
		Level = &PrimaryLevel;
		bar = new DBaseStatusBar;
		StatusBar = bar;
	}

	void TearDown() override
	{
		bar->Destroy();
		gameinfo.Border = savedInfo.border;
		gameinfo.borderFlat = savedInfo.borderFlat;
		SmallFont = savedFonts[0];
		NewSmallFont = savedFonts[1];
		OriginalSmallFont = savedFonts[2];
		BigFont = savedFonts[3];
		ViewBlocks = savedView[0];
		ViewWindowX = savedView[1];
		ViewWindowY = savedView[2];
		ViewWidth = savedView[3];
		ViewHeight = savedView[4];
		PrimaryLevel.info = nullptr;
		PrimaryLevel.maptime = 0;
		HUDWorld::TearDown();
	}

	std::vector<F2DCommand> Calls(F2DCommand::EType type) const
	{
		std::vector<F2DCommand> calls;
		for (const F2DCommand& call : drawer.Commands())
		{
			if (call.type == type)
			{
				calls.push_back(call);
			}
		}
		return calls;
	}

	std::vector<std::string> Texts() const
	{
		std::vector<std::string> texts;
		for (const F2DCommand& call : Calls(F2DCommand::Text))
		{
			texts.push_back(Narrow(call.text));
		}
		return texts;
	}

	bool Drew(const std::string& text) const
	{
		for (const std::string& drawn : Texts())
		{
			if (drawn == text)
			{
				return true;
			}
		}
		return false;
	}

	void SetView(int blocks, int x, int y, int width, int height)
	{
		ViewBlocks = blocks;
		ViewWindowX = x;
		ViewWindowY = y;
		ViewWidth = width;
		ViewHeight = height;
	}

	FixedFont font;
	DBaseStatusBar* bar = nullptr;
	struct
	{
		BorderDef border;
		FString borderFlat;
	} savedInfo;
	std::vector<FFont*> savedFonts;
	std::vector<int> savedView;
};

TEST_F(Overlays, TheViewBorderFillsAroundAReducedViewOnly)
{
	ui_screenborder_classic_scaling = false;
	bar->BarTop = 352;

	// The full-width sizes draw no border at all.
	SetView(10, 0, 0, 640, 352);
	bar->RefreshViewBorder();
	SetView(7, 0, 0, 640, 240);
	bar->RefreshViewBorder();
	EXPECT_TRUE(drawer.Commands().empty());

	SetView(7, 96, 56, 448, 240);
	bar->RefreshViewBorder();
	const std::vector<F2DCommand> fills = Calls(F2DCommand::FlatFill);
	// Above, left, right and below the view, then the frame's four sides.
	ASSERT_EQ(fills.size(), 8u);
	struct Box
	{
		int left, top, right, bottom;
	};
	const Box expected[] = {{0, 0, 640, 56}, {0, 56, 96, 296}, {544, 56, 640, 296}, {0, 296, 640, 352},
		{96, 48, 544, 56}, {96, 296, 544, 304}, {88, 56, 96, 296}, {544, 56, 552, 296}};
	for (size_t i = 0; i < fills.size(); i++)
	{
		EXPECT_EQ(fills[i].left, expected[i].left) << i;
		EXPECT_EQ(fills[i].top, expected[i].top) << i;
		EXPECT_EQ(fills[i].right, expected[i].right) << i;
		EXPECT_EQ(fills[i].bottom, expected[i].bottom) << i;
	}
	EXPECT_EQ(fills[0].flat, TexMan.FindGameTexture("BFLAT"));
	// The corners stand out by the border offset.
	const std::vector<hudtest::DrawnQuad> corners = Quads();
	std::vector<std::pair<double, double>> cornerPlaces;
	for (const hudtest::DrawnQuad& quad : corners)
	{
		if (quad.texture->GetName().Compare("B_TL") == 0 || quad.texture->GetName().Compare("B_BR") == 0)
		{
			cornerPlaces.emplace_back(quad.left, quad.top);
		}
	}
	EXPECT_EQ(cornerPlaces, (std::vector<std::pair<double, double>>{{92, 52}, {544, 296}}));
}

TEST_F(Overlays, AClassicFrameSitsFlushAndGrowsWithTheScreen)
{
	Resize(1280, 800);
	V_DrawFrame(&drawer, 200, 100, 400, 300, true);
	const std::vector<F2DCommand> fills = Calls(F2DCommand::FlatFill);
	ASSERT_EQ(fills.size(), 8u) << "sides and corners are all tiled";
	const float scaleX = drawer.GetClassicFlatScalarWidth();
	const float scaleY = drawer.GetClassicFlatScalarHeight();
	ASSERT_LT(scaleX, 1.0f);
	// The top side and the top left corner: grown pieces, flush against the
	// rectangle.
	EXPECT_EQ(fills[0].top, 100 - int(8 / scaleY));
	EXPECT_EQ(fills[0].bottom, 100);
	EXPECT_EQ(fills[4].left, 200 - int(8 / scaleX));
	EXPECT_EQ(fills[4].right, 200);
	EXPECT_EQ(fills[4].bottom, 100);
}

TEST_F(Overlays, ANarrowBarHasTheBorderBesideIt)
{
	ui_screenborder_classic_scaling = false;
	SetView(10, 0, 0, 640, 362);
	bar->BarOriginX = 160;
	bar->BarTop = 362;
	bar->RefreshBackground();
	const std::vector<F2DCommand> fills = Calls(F2DCommand::FlatFill);
	// The seam lines above and below the bar, the two sides, and the bevel
	// under the view's edge beside the bar.
	ASSERT_EQ(fills.size(), 6u);
	EXPECT_EQ(fills[2].left, 0);
	EXPECT_EQ(fills[2].right, 161);
	EXPECT_EQ(fills[2].top, 362);
	EXPECT_EQ(fills[2].bottom, 400);
	EXPECT_EQ(fills[3].left, 479);
	EXPECT_EQ(fills[3].right, 640);
	EXPECT_EQ(fills[4].flat, TexMan.FindGameTexture("B_B"));
	EXPECT_EQ(fills[4].bottom - fills[4].top, 8);

	// A bar as wide as the screen, at its bottom, needs nothing beside it.
	Resize(640, 400);
	bar->BarOriginX = 0;
	bar->BarTop = 400;
	bar->RefreshBackground();
	EXPECT_TRUE(drawer.Commands().empty());
}

TEST_F(Overlays, TheAutomapShowsTimeStatisticsAndTheMapName)
{
	level_info_t info;
	PrimaryLevel.info = &info;
	PrimaryLevel.MapName = "MAP07";
	PrimaryLevel.LevelName = "Dead Simple";
	PrimaryLevel.maptime = 2135;
	PrimaryLevel.killed_monsters = 3;
	PrimaryLevel.total_monsters = 9;
	LocalStrings.InsertString(0, default_table, "AM_MONSTERS", "Monsters:");
	LocalStrings.UpdateLanguage(nullptr);
	am_showtime = true;

	bar->DoDrawAutomapHUD(CR_GRAY, CR_RED);
	EXPECT_TRUE(Drew("00:01:01"));
	EXPECT_TRUE(Drew("Monsters:\x1c" "C 3/9"));
	EXPECT_TRUE(Drew("MAP07: \x1c" "CDead Simple"));

	FBaseCVar::m_UseCallback = true;
	am_showmaplabel = 7;
	EXPECT_EQ(*am_showmaplabel, 2);

	struct Case
	{
		const char* label;
		int showLabel;
		bool showName;
		const char* expected;
	};
	const Case cases[] = {
		{"", 2, true, "MAP07: \x1c" "FDead Simple"},
		{"", 0, true, "\x1c" "FDead Simple"},
		{"*", 1, true, "\x1c" "FDead Simple"},
		{"Seven", 0, false, "Seven"},
		{"", 0, false, ""},
	};
	for (const Case& c : cases)
	{
		info.MapLabel = c.label;
		am_showmaplabel = c.showLabel;
		am_showlevelname = c.showName;
		EXPECT_STREQ(FormatMapName(&PrimaryLevel, CR_GOLD).GetChars(), c.expected) << c.label << c.showLabel;
	}
	am_showmaplabel = 2;
	am_showlevelname = true;
}

// The notify lines at the top of the screen ("Added map bookmark") come
// first: the automap's time and statistics start below those shown, and at
// the top while none shows.
TEST_F(Overlays, TheAutomapsTopLinesStandBelowTheNotifyLines)
{
	struct ShownLines : FNotifyBufferBase
	{
		void AddString(int, FString) override {}
		void Draw() override {}
		int ShownBottom() const override { return bottom; }
		int bottom = 0;
	} notify;
	// Put back even when an assertion ends the test early: later tests would
	// draw through this local.
	struct RestoreNotify
	{
		FNotifyBufferBase* previous = C_GetNotifyBuffer();
		~RestoreNotify() { C_SetNotifyBuffer(previous); }
	} restore;
	C_SetNotifyBuffer(&notify);
	PrimaryLevel.total_monsters = 9;
	am_showtime = true;
	for (const int bottom : {0, 25})
	{
		SCOPED_TRACE(bottom);
		notify.bottom = bottom;
		drawer.Clear();
		bar->DoDrawAutomapHUD(CR_GRAY, CR_RED);
		const std::vector<F2DCommand> texts = Calls(F2DCommand::Text);
		ASSERT_GE(texts.size(), 2u);
		// The time on the right and the monsters on the left start the rows.
		for (size_t i = 0; i < 2; i++)
		{
			const double top = texts[i].y * drawer.GetHeight() / texts[i].parms.virtualHeight;
			if (bottom == 0)
			{
				EXPECT_EQ(top, 0) << Narrow(texts[i].text);
			}
			else
			{
				EXPECT_GE(top, bottom) << Narrow(texts[i].text);
				EXPECT_LT(top, bottom + drawer.GetHeight() / texts[i].parms.virtualHeight) << Narrow(texts[i].text);
			}
		}
	}
}

TEST_F(Overlays, TheLogBoxBreaksItsTextInsideItsBox)
{
	player_t& player = players[0];
	bar->CPlayer = &player;
	LocalStrings.InsertString(0, default_table, "LOG_TEST", "Find the red key");
	LocalStrings.UpdateLanguage(nullptr);
	con_scaletext = 1;

	player.LogText = "$LOG_TEST";
	bar->DrawLog();
	EXPECT_TRUE(Drew("Find the red key"));

	// 1280 units wide: lines of at most 560 units (70 characters of this
	// font) in a box of 600 centred on the screen.
	Resize(1280, 800);
	// Ten words of ten characters: six fit in 560 units, a seventh would
	// not.
	FString words;
	for (int i = 0; i < 10; i++)
	{
		words += i == 0 ? "" : " ";
		words += "abcdefghij";
	}
	player.LogText = words;
	bar->DrawLog();
	const std::vector<F2DCommand> texts = Calls(F2DCommand::Text);
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(font.StringWidth(Narrow(texts[0].text).c_str()), 65 * 8);
	for (const F2DCommand& text : texts)
	{
		EXPECT_EQ(text.x, 360) << "20 units into the box";
	}
	const std::vector<F2DCommand> box = Calls(F2DCommand::ColorQuad);
	ASSERT_EQ(box.size(), 1u);
	EXPECT_EQ(box[0].left, 340);
	EXPECT_EQ(box[0].right - box[0].left, 600);

	player.LogText = "";
	Resize(1280, 800);
	bar->DrawLog();
	EXPECT_TRUE(drawer.Commands().empty()) << "an empty log draws no box";
	con_scaletext = 0;
}

TEST_F(Overlays, NetworkNoticesNameThePlayersConcerned)
{
	netgame = true;
	for (int i = 0; i < 3; i++)
	{
		playeringame[i] = true;
		players[i].userinfo.Reset(i);
	}
	D_ReadUserInfoStrings(0, "\\name\\Alice", false);
	D_ReadUserInfoStrings(1, "\\name\\Bartholomew the Great", false);
	D_ReadUserInfoStrings(2, "\\name\\Cyd", false);
	const FPlayerNetState saved[3] = {playernet[0], playernet[1], playernet[2]};
	for (int i = 0; i < 3; i++)
	{
		playernet[i].inconsistent = i == 1 ? 70 : 0;
		playernet[i].waiting = i != 1;
	}

	bar->DrawConsistancy();
	bar->DrawWaiting();
	EXPECT_EQ(Texts(), (std::vector<std::string>{"Out of sync with: Bartholome... (2)",
						   "Waiting for: Alice (1) Cyd (3)"}));

	netgame = false;
	Resize(640, 400);
	bar->DrawConsistancy();
	EXPECT_TRUE(drawer.Commands().empty()) << "only network games show notices";

	for (int i = 0; i < 3; i++)
	{
		playernet[i] = saved[i];
	}
	for (int i = 0; i < 3; i++)
	{
		playeringame[i] = i == 0;
	}
}

// The waiting notice grows with the screen as the interface's clean scale
// does, so that it stays readable on a large screen: its letters are the
// font's height times the clean factor, its line centred.
TEST_F(Overlays, TheWaitingNoticeFollowsTheCleanScale)
{
	int* const scale[] = {&CleanXfac, &CleanYfac, &CleanWidth, &CleanHeight, &CleanXfac_1, &CleanYfac_1,
		&CleanWidth_1, &CleanHeight_1};
	int saved[8];
	for (int i = 0; i < 8; i++)
	{
		saved[i] = *scale[i];
	}
	DFrameBuffer* const savedScreen = activeFrameBuffer;
	hudtest::GlyphFont glyphs;
	SmallFont = &glyphs;
	netgame = true;
	playeringame[0] = playeringame[1] = true;
	players[1].userinfo.Reset(1);
	D_ReadUserInfoStrings(1, "\\name\\Player", false);
	const FPlayerNetState savedNet = playernet[1];
	playernet[1].waiting = true;
	struct Case
	{
		int width, height, factor;
	};
	for (const Case& c : {Case{640, 480, 1}, Case{1280, 720, 3}, Case{1920, 1080, 3}})
	{
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		testsupport::FakeFrameBuffer screen(c.width, c.height);
		activeFrameBuffer = &screen;
		Resize(c.width, c.height);
		V_OutputResized(c.width, c.height);
		ASSERT_EQ(CleanYfac, c.factor);
		bar->DrawWaiting();
		const std::vector<hudtest::DrawnQuad> letters = hudtest::DrawnQuads(drawer);
		ASSERT_FALSE(letters.empty());
		double left = letters.front().left, right = letters.front().right;
		for (const hudtest::DrawnQuad& letter : letters)
		{
			EXPECT_DOUBLE_EQ(letter.Height(), 10.0 * c.factor);
			EXPECT_DOUBLE_EQ(letter.top, 0);
			left = std::min(left, letter.left);
			right = std::max(right, letter.right);
		}
		EXPECT_NEAR(left + right, c.width, 8.0 * c.factor) << "centred";
	}
	activeFrameBuffer = savedScreen;
	for (int i = 0; i < 8; i++)
	{
		*scale[i] = saved[i];
	}
	playernet[1] = savedNet;
	playeringame[1] = false;
	netgame = false;
}

class ScoreBoard : public Overlays
{
protected:
	void SetUp() override
	{
		Overlays::SetUp();
		multiplayer = true;
		const char* names[] = {"\\name\\bob", "\\name\\Alice", "\\name\\carl"};
		for (int i = 0; i < 3; i++)
		{
			playeringame[i] = true;
			players[i].userinfo.Reset(i);
			D_ReadUserInfoStrings(i, names[i], false);
			players[i].playerstate = PST_LIVE;
			players[i].fragcount = 0;
			players[i].killcount = 0;
			players[i].camera = nullptr;
		}
		LocalStrings.InsertString(0, default_table, "SCORE_KILLS", "Kills");
		LocalStrings.UpdateLanguage(nullptr);
	}

	void TearDown() override
	{
		multiplayer = false;
		deathmatch = 0;
		teamplay = false;
		for (int i = 0; i < 3; i++)
		{
			playeringame[i] = i == 0;
			players[i].playerstate = PST_LIVE;
		}
		Overlays::TearDown();
	}

	static std::vector<int> Sorted(bool (*compare)(const player_t*, const player_t*))
	{
		std::vector<player_t*> list = {&players[0], &players[1], &players[2]};
		std::stable_sort(list.begin(), list.end(), compare);
		std::vector<int> order;
		for (const player_t* player : list)
		{
			order.push_back(PlayerSlotNumber(player));
		}
		return order;
	}
};

TEST_F(ScoreBoard, PlayersAreOrderedByScoreThenTeamThenName)
{
	deathmatch = 1;
	players[0].fragcount = 5;
	players[1].fragcount = 5;
	players[2].fragcount = 9;
	// Equal frags: "Alice" before "bob", case aside.
	EXPECT_EQ(Sorted(comparepoints), (std::vector<int>{2, 1, 0}));

	players[0].userinfo.TeamChanged(1);
	players[1].userinfo.TeamChanged(0);
	players[2].userinfo.TeamChanged(1);
	teamplay = true;
	EXPECT_EQ(Sorted(compareteams), (std::vector<int>{1, 2, 0}));
}

TEST_F(ScoreBoard, TheBoardFollowsTheGameModeAndItsSettings)
{
	for (const auto& [height, scale] : std::vector<std::pair<int, int>>{{1080, 2}, {720, 1}, {300, 1}})
	{
		Resize(1920, height);
		HU_DrawScores(&players[0]);
		EXPECT_EQ(ScoreFontScale, scale) << height;
	}

	// A dead player of a cooperative game shows no score.
	Resize(640, 400);
	players[2].playerstate = PST_DEAD;
	players[1].killcount = 4;
	HU_DrawScores(&players[0]);
	EXPECT_TRUE(Drew("DEAD"));
	EXPECT_TRUE(Drew("4"));
	EXPECT_TRUE(Drew("Alice"));

	// Deathmatch without teams and its board switched off: nothing.
	Resize(640, 400);
	deathmatch = 1;
	sb_deathmatch_enable = false;
	HU_DrawScores(&players[0]);
	EXPECT_TRUE(drawer.Commands().empty());
	sb_deathmatch_enable = true;

	// A single-player game has no board.
	deathmatch = 0;
	multiplayer = false;
	HU_DrawScores(&players[0]);
	EXPECT_TRUE(drawer.Commands().empty());

	// Commands typed during start-up wait for the game.
	gamestate = GS_LEVEL;
	const bool before = ScoreBoardForced;
	C_DoCommand("togglescoreboard");
	EXPECT_NE(ScoreBoardForced, before);
	C_DoCommand("togglescoreboard");
	EXPECT_EQ(ScoreBoardForced, before);
	gamestate = GS_STARTUP;
}

} // namespace
