#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/cvars.h"
#include "console/game_state.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_time_split.h"
#include "draw2d/video.h"
#include "support/fake_frame_buffer.h"
#include "game/display/display.h"
#include "game/flow/title_sequence.h"
#include "game/display/wipes.h"
#include "level/interpolations.h"
#include "../objects/objects_support.h"
#include "level/level_locals.h"
#include "utility/clock.h"
#include "platform/window_focus.h"
#include "textures/palette.h"
#include "utility/stats.h"
#include "support/watched_status_bar.h"
#include "world/viewpoint.h"
#include "draw2d/font.h"
#include "game/flow/system_callbacks.h"
#include "hud/status_bar.h"
#include "render/scene/render_stats.h"
#include "render/scene/view_settings.h"

namespace
{

// Keeps the colour quads of a frame, where the tic dots and page fills land.
class RecordingDrawer : public F2DDrawer
{
public:
	struct Quad
	{
		int x, y, width, height;
		uint32_t color;
	};
	std::vector<Quad> quads;
	struct Picture
	{
		int texture;
		double x, y;
		DrawParms parms;
	};
	std::vector<Picture> pictures;

	void AddTexture(FTextureID texture, bool, double x, double y, const DrawParms& parms) override
	{
		pictures.push_back({texture.GetIndex(), x, y, parms});
	}

	// The colour quads the frame added, read from the drawer's own records.
	void CollectQuads()
	{
		quads.clear();
		for (const F2DCommand& call : Commands())
		{
			if (call.type == F2DCommand::ColorQuad)
			{
				quads.push_back({call.left, call.top, call.right - call.left, call.bottom - call.top, uint32_t(call.color)});
			}
		}
	}
};

// Every character 8 pixels wide, with no pictures: the frame rate's text has
// a width and draws nothing.
class FixedFont : public FFont
{
public:
	FixedFont() : FFont("FIXEDTESTFONT", 8, 8) {}
	int GetCharWidth(int) const override { return 8; }
};

// A device with a few shader programs left to build, one a call.
class CompilingFrameBuffer : public testsupport::FakeFrameBuffer
{
public:
	CompilingFrameBuffer() : FakeFrameBuffer(640, 400) {}
	bool CompileNextShader() override
	{
		if (left > 0) left--;
		calls++;
		return left == 0;
	}
	int left = 10;
	int calls = 0;
};

struct WipeLog
{
	static inline int starts = 0;
	static inline int performed = 0;
};

// A device that captures blank screens for the wipes and counts them.
class CapturingFrameBuffer : public testsupport::FakeFrameBuffer
{
public:
	CapturingFrameBuffer() : FakeFrameBuffer(640, 400) {}
	FTexture* WipeStartScreen() override
	{
		WipeLog::starts++;
		return new FTexture(4, 4);
	}
	FTexture* WipeEndScreen() override
	{
		WipeLog::performed++;
		return new FTexture(4, 4);
	}
};

// Every read of the clock moves it on by a millisecond, and a sleep by its
// length, so a wipe runs its frames without waiting.
int64_t FakeNow = 0;
const ClockSource FakeClock = {[] { return FakeNow += 1000000; },
	[](uint64_t milliseconds) { FakeNow += int64_t(milliseconds) * 1000000; }};

// Puts the fake clock in for a wipe's run.
struct FakeClockScope
{
	ClockSource saved = I_SetClockSource(&FakeClock);
	// The frame marks were taken on the fake clock: the real one starts
	// afresh.
	~FakeClockScope()
	{
		I_SetClockSource(&saved);
		I_ResetClock();
	}
};

class DisplayTest : public testing::Test
{
protected:
	void SetUp() override
	{
		savedScreen = activeFrameBuffer;
		savedDrawer = drawer2D;
		savedState = gamestate;
		activeFrameBuffer = &frameBuffer;
		drawer2D = &drawer;
		WipeLog::starts = WipeLog::performed = 0;
		NoWipe = 0;
		IconName = nullptr;
	}

	void TearDown() override
	{
		activeFrameBuffer = savedScreen;
		drawer2D = savedDrawer;
		gamestate = savedState;
		NoWipe = 0;
		wipegamestate = GS_DEMOSCREEN;
		ticker = false;
	}

	void Frame(gamestate_t state)
	{
		gamestate = state;
		drawer.Clear();
		drawer.pictures.clear();
		D_Display();
		drawer.CollectQuads();
	}

	CapturingFrameBuffer frameBuffer;
	RecordingDrawer drawer;
	DFrameBuffer* savedScreen = nullptr;
	F2DDrawer* savedDrawer = nullptr;
	gamestate_t savedState = GS_STARTUP;
};

}

TEST_F(DisplayTest, FullConsoleAndTitleLevelNeverWipe)
{
	wipegamestate = GS_DEMOSCREEN;
	Frame(GS_FULLCONSOLE);
	Frame(GS_TITLELEVEL);
	EXPECT_EQ(WipeLog::starts, 0);
	EXPECT_EQ(wipegamestate, GS_DEMOSCREEN);

	FakeClockScope clock;
	for (int type : {wipe_Melt, wipe_Burn, wipe_Fade})
	{
		wipetype = type;
		wipegamestate = GS_DEMOSCREEN;
		const int before = WipeLog::performed;
		Frame(GS_LEVEL);
		EXPECT_EQ(WipeLog::performed, before + 1) << type;
		EXPECT_EQ(wipegamestate, GS_LEVEL);
		EXPECT_FALSE(drawer.inFrame) << "the wipe closes its last frame";
	}
	const int starts = WipeLog::starts;
	Frame(GS_LEVEL);
	EXPECT_EQ(WipeLog::starts, starts);
	wipetype = 1;
}

TEST_F(DisplayTest, RequestedTransitionPicksTheWipe)
{
	struct Case
	{
		int request;
		int expected;
	};
	const Case cases[] = {{-2, wipe_Fade}, {-3, wipe_Burn}, {-4, wipe_Melt}, {GS_LEVEL, 2}};
	for (const Case& c : cases)
	{
		wipegamestate = c.request;
		EXPECT_EQ(D_WipeForFrame(GS_DEMOSCREEN, true, false, 2), c.expected) << c.request;
	}
	wipegamestate = GS_LEVEL;
	EXPECT_EQ(D_WipeForFrame(GS_DEMOSCREEN, false, false, 2), wipe_None) << "a device that cannot wipe";
	FakeClockScope clock;
	wipegamestate = -3;
	Frame(GS_DEMOSCREEN);
	EXPECT_EQ(WipeLog::performed, 1);
}

TEST_F(DisplayTest, NoWipeForTenFramesAfterAnIcon)
{
	wipegamestate = GS_LEVEL;
	IconName = "DISK";
	Frame(GS_LEVEL);
	EXPECT_EQ(IconName, nullptr);
	EXPECT_EQ(NoWipe, 10);
	for (int frame = 0; frame < 10; frame++)
		Frame(frame % 2 == 0 ? GS_DEMOSCREEN : GS_LEVEL);
	EXPECT_EQ(WipeLog::starts, 0);
	EXPECT_EQ(NoWipe, 0);
	FakeClockScope clock;
	Frame(GS_DEMOSCREEN);
	EXPECT_EQ(WipeLog::starts, 1);
}

TEST_F(DisplayTest, TickerLightsOneDotPerTicUpToTwenty)
{
	const PalEntry savedLit = GPalette.GameColors[255];
	const PalEntry savedDark = GPalette.GameColors[0];
	GPalette.GameColors[255] = PalEntry(0, 255, 0, 0);
	GPalette.GameColors[0] = PalEntry(0, 0, 0, 0);
	ticker = true;
	struct Case
	{
		int tics;
		int lit;
	};
	for (const Case& c : {Case{30, 20}, Case{5, 5}})
	{
		wipegamestate = GS_DEMOSCREEN;
		TickerLastTic = I_GetTime() - c.tics;
		Frame(GS_DEMOSCREEN);
		int lit = 0;
		int dots = 0;
		for (const auto& quad : drawer.quads)
		{
			if (quad.y != frameBuffer.GetHeight() - 1 || quad.width != 1 || quad.height != 1)
				continue;
			EXPECT_EQ(quad.x, dots * 2);
			dots++;
			if ((quad.color & 0xffffff) == 0xff0000)
				lit++;
		}
		EXPECT_EQ(dots, 20);
		// A slow machine may see one more tic pass during the frame.
		EXPECT_GE(lit, c.lit) << c.tics;
		EXPECT_LE(lit, std::min(c.lit + 1, 20)) << c.tics;
	}
	GPalette.GameColors[255] = savedLit;
	GPalette.GameColors[0] = savedDark;
}

TEST_F(DisplayTest, FrameRateCountsWholeSeconds)
{
	// Far past every frame time the other tests use (they stay below 10^13),
	// so the counters start afresh in any order, also when the test runs
	// again in the same process.
	static uint64_t runs = 0;
	const uint64_t base = 9000000000000000ull + 1000000000ull * runs++;
	FrameTime = base;
	CalcFps();
	for (int frame = 1; frame <= 50; frame++)
	{
		FrameTime = base + uint64_t(frame) * 20;
		CalcFps();
	}
	EXPECT_EQ(LastFrameLength, 20u);
	// Frames 0..49 fell into the first second; the 50th began the next.
	EXPECT_EQ(LastFrameRate, 50u);
	FrameTime = base + 3000;
	CalcFps();
	EXPECT_EQ(LastFrameRate, 0u);
	EXPECT_EQ(LastFrameLength, 2000u);
}

TEST(DisplayCapsTest, RenderModesGiveTheirCapabilities)
{
	EXPECT_EQ(D_RendererCaps(1, 0, false), 0x820u);
	EXPECT_EQ(D_RendererCaps(4, 0, false), 0xDDFu);
	EXPECT_EQ(D_RendererCaps(4, 5, false), 0x5DFu);
	EXPECT_EQ(D_RendererCaps(0, 0, true), 0x1220u);
}

TEST_F(DisplayTest, DemoScreenShowsPageAndAdvisory)
{
	Page = FTextureID(5);
	AdvisoryPage = FTextureID(7);
	Subtitle = nullptr;
	wipegamestate = GS_DEMOSCREEN;
	Frame(GS_DEMOSCREEN);
	// The screen is cleared first, then the page is drawn: placed by the
	// full-screen scaling mode, which keeps its shape, not stretched to the
	// screen's size (where a real page goes: golden_frame_aspects).
	ASSERT_FALSE(drawer.quads.empty());
	EXPECT_EQ(drawer.quads[0].width, 640);
	EXPECT_EQ(drawer.quads[0].height, 400);
	ASSERT_EQ(drawer.pictures.size(), 2u);
	EXPECT_EQ(drawer.pictures[0].texture, 5);
	EXPECT_EQ(drawer.pictures[0].parms.targetWidth, -1);
	EXPECT_EQ(drawer.pictures[0].parms.targetHeight, -1);
	EXPECT_EQ(drawer.pictures[1].texture, 7);
	EXPECT_EQ(drawer.pictures[1].x, 4);
	EXPECT_EQ(drawer.pictures[1].y, 160);
	EXPECT_EQ(drawer.pictures[1].parms.virtualWidth, 320);
	EXPECT_EQ(drawer.pictures[1].parms.virtualHeight, 200);

	AdvisoryPage.SetInvalid();
	Page.SetInvalid();
	Frame(GS_DEMOSCREEN);
	EXPECT_TRUE(drawer.pictures.empty());
}

TEST_F(DisplayTest, NothingIsDrawnInTheBackgroundUnlessAllowed)
{
	ApplicationActive = false;
	Page = FTextureID(5);
	Frame(GS_DEMOSCREEN);
	EXPECT_TRUE(drawer.quads.empty());
	ApplicationActive = true;
	Frame(GS_DEMOSCREEN);
	EXPECT_FALSE(drawer.quads.empty());
	Page.SetInvalid();
}

// The timed demo's frame-time split averages over the frames the device
// presented: a level's, the full console's; not one skipped in the
// background.
TEST_F(DisplayTest, EachPresentedFrameCountsForTheFrameTimeSplit)
{
	FrameTimeReset();
	wipegamestate = GS_LEVEL;
	Frame(GS_LEVEL);
	Frame(GS_FULLCONSOLE);
	ApplicationActive = false;
	Frame(GS_LEVEL);
	ApplicationActive = true;
	EXPECT_EQ(FrameTimeTotals().frames, 2u);
	FrameTimeReset();
}

TEST_F(DisplayTest, FrameRateStatisticPadsItsNumbers)
{
	FStat* stat = FStat::FindStat("fps");
	ASSERT_NE(stat, nullptr);
	const uint64_t base = 5000000000000ull;
	FrameTime = base;
	CalcFps();
	FrameTime = base + 7;
	CalcFps();
	EXPECT_STREQ(stat->GetStats().GetChars(), " 7 ms (  0 fps)");
}

// With the frame rate on the screen and "stat fps" as well, both show the
// length of the frame: the frame is counted once, not once for each.
TEST_F(DisplayTest, FrameRateAndItsStatisticCountTheFrameOnce)
{
	FixedFont font;
	FFont* const savedFont = NewConsoleFont;
	NewConsoleFont = &font;
	vid_fps = true;
	FStat::EnableStat("fps", true);
	{
		// Each pass of the main loop starts its frame's time first.
		FakeClockScope clock;
		I_SetFrameTime();
		Frame(GS_DEMOSCREEN);
		const uint64_t first = FrameTime;
		I_SetFrameTime();
		Frame(GS_DEMOSCREEN);
		ASSERT_GT(FrameTime, first);
		EXPECT_EQ(LastFrameLength, FrameTime - first);
		EXPECT_EQ(FStat::FindStat("fps")->GetStats(),
			FStringf("%2llu ms (%3llu fps)", (unsigned long long)(FrameTime - first), (unsigned long long)LastFrameRate));
	}
	FStat::EnableStat("fps", false);
	vid_fps = false;
	NewConsoleFont = savedFont;
}

// The automap reaches down to the status bar's strip where the bar is drawn;
// with the full-screen HUD, the alternative HUD or none, over a view as high
// as the screen, it covers the whole view.
TEST_F(DisplayTest, AutomapCoversTheViewWhereNoBarIsDrawn)
{
	testsupport::WatchedStatusBar bar;
	StatusBar->BarTop = 360;
	const int savedViewHeight = ViewHeight;
	const bool savedFullscreenHud = FullscreenHudShown;
	struct Case
	{
		int blocks;
		bool althud;
		bool toggled;
		int expected;
	};
	const Case cases[] = {
		{ 10, false, false, 360 },
		{ 11, false, false, 400 },
		{ 11, true, false, 400 },
		{ 12, false, false, 400 },
		{ 11, false, true, 400 },
		{ 9, false, true, 360 },
	};
	for (const Case& c : cases)
	{
		screenblocks = c.blocks;
		hud_althud = c.althud;
		hud_toggled = c.toggled;
		// The view covers the screen from 11 on, the full-screen HUD with it.
		FullscreenHudShown = c.blocks >= 11;
		ViewHeight = c.blocks >= 11 ? 400 : 360;
		EXPECT_EQ(AutomapHeight(400), c.expected) << c.blocks << " " << c.althud << " " << c.toggled;
	}
	screenblocks = 10;
	hud_althud = false;
	hud_toggled = false;
	FullscreenHudShown = savedFullscreenHud;
	ViewHeight = savedViewHeight;
}

TEST_F(DisplayTest, PaletteViewIsASixteenBySixteenGrid)
{
	vid_showpalette = 1;
	wipegamestate = GS_DEMOSCREEN;
	Frame(GS_DEMOSCREEN);
	vid_showpalette = 0;
	const int side = 400 / 50;
	int squares = 0;
	for (const auto& quad : drawer.quads)
	{
		if (quad.width != side || quad.height != side)
			continue;
		EXPECT_EQ(quad.x, (squares & 15) * side);
		EXPECT_EQ(quad.y, (squares >> 4) * side);
		squares++;
	}
	EXPECT_EQ(squares, 256);
}

namespace
{

// The 3D render runs with the primary level's scrolls between the last tic
// and this one, and sees the true values again afterwards.
TEST(DisplayRender, RenderInterpolatesThePrimaryLevelAroundTheAction)
{
	objectstest::StartRegistry();
	FLevelLocals level;
	level.sectors.Resize(1);
	sector_t& sector = level.sectors[0];
	sector.Level = &level;
	FLevelLocals* savedLevel = Level;
	Level = &level;
	const bool savedCap = cl_capfps;
	sector.SetInterpolation(sector_t::FloorScroll, false);
	level.interpolator.UpdateInterpolations();
	sector.planes[sector_t::floor].xform.xOffs = 64;

	double seen = -1;
	const auto look = [&] { seen = sector.planes[sector_t::floor].xform.xOffs; };
	cl_capfps = false;
	D_Render(look, false);
	EXPECT_EQ(seen, 64) << "not asked to interpolate";
	D_Render(look, true);
	EXPECT_GE(seen, 0);
	EXPECT_LT(seen, 64) << "a point inside the tic";
	EXPECT_EQ(sector.planes[sector_t::floor].xform.xOffs, 64);
	cl_capfps = true;
	D_Render(look, true);
	EXPECT_EQ(seen, 64) << "a capped frame rate draws whole tics";

	cl_capfps = savedCap;
	level.interpolator.ClearInterpolations();
	Level = savedLevel;
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
}

}

TEST_F(DisplayTest, ShaderProgramsAreBuiltAsFramesNeedThem)
{
	CompilingFrameBuffer compiling;
	activeFrameBuffer = &compiling;
	// Pictures, menus and the console need the first program only: one more
	// a frame, so the title comes at once.
	Frame(GS_DEMOSCREEN);
	Frame(GS_FULLCONSOLE);
	EXPECT_EQ(compiling.left, 8);
	// The first frame that shows a level has all of them.
	Frame(GS_LEVEL);
	EXPECT_EQ(compiling.left, 0);
	const int calls = compiling.calls;
	Frame(GS_LEVEL);
	EXPECT_EQ(compiling.calls, calls + 1) << "a finished device only reports that it is done";
	activeFrameBuffer = &frameBuffer;
}
