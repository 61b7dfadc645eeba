// The automap's window: start scale and zoom limits, zoom, pan, follow mode,
// rotation, the whole-map view, marks, hidden lines and the saved state.

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ui/automap/automap_fixture.h"
#include "level/game_serializer.h"
#include "objects/registration_sections.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "world/actor_flag_bits.h"

using automaptest::AutomapTest;

namespace
{

constexpr double LARGEST_FLOAT = 3.4028234663852886e38;

class AutomapView : public AutomapTest
{
};

} // namespace

TEST_F(AutomapView, CreatedAtTheStartScaleForItsLevel)
{
	EXPECT_EQ(automap->Level, &builder.level);
	EXPECT_DOUBLE_EQ(automap->scale_mtof, 0.2);
	EXPECT_DOUBLE_EQ(automap->scale_ftom, 5);
	EXPECT_EQ(automap->markpointnum, 0);
	EXPECT_EQ(automap->bigstate, 0);
	EXPECT_EQ(automap->poly_points.Size(), 0u);
}

TEST_F(AutomapView, LevelStartScaleAndLimits)
{
	struct Case
	{
		double width, height;
		int margin;
		double minScale, startScale;
	};
	// 640x400 screen: the closest zoom is 400 / 32 = 12.5 pixels per unit.
	const Case cases[] = {
		{ 1000, 500, 0, 0.64, 0.64 / 0.7 },   // width is the tighter direction
		{ 1000, 500, 50, 0.32, 0.32 / 0.7 },  // the margin shrinks the whole-map scale
		{ 500, 1000, 0, 0.4, 0.4 / 0.7 },     // height is the tighter direction
		{ 10, 10, 0, 40, 40 },                 // 1/0.7 would pass the closest zoom
	};
	for (const Case& c : cases)
	{
		testsupport::LevelBuilder level;
		level.Box(0, 0, c.width, c.height, level.AddSector(0, 128));
		level.Finish();
		am_emptyspacemargin = c.margin;
		DAutomap* map = AM_Create(&level.level);
		map->LevelInit();
		const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
		EXPECT_DOUBLE_EQ(map->min_x, 0) << label;
		EXPECT_DOUBLE_EQ(map->max_x, c.width) << label;
		EXPECT_DOUBLE_EQ(map->max_h, c.height) << label;
		EXPECT_DOUBLE_EQ(map->min_w, 32) << label;
		EXPECT_DOUBLE_EQ(map->min_scale_mtof, c.minScale) << label;
		EXPECT_DOUBLE_EQ(map->max_scale_mtof, 12.5) << label;
		EXPECT_DOUBLE_EQ(map->scale_mtof, c.startScale) << label;
		EXPECT_DOUBLE_EQ(map->scale_ftom, 1 / c.startScale) << label;
		for (const auto& mark : map->markpoints) EXPECT_EQ(mark.X, -1) << label;
	}
}

TEST_F(AutomapView, BoundsTakeEveryCoordinateAndAFlatLevelKeepsAScale)
{
	struct Case
	{
		std::vector<std::pair<double, double>> vertices;
		double minX, minY, maxX, maxY;
		double minScale;
	};
	// 640x400 screen; an extent of 0 counts as the closest window of 32 units.
	const Case cases[] = {
		// Descending order: each vertex lowers the minimum, and the first must
		// still raise the maximum.
		{ { { 900, 400 }, { 500, 200 }, { 100, 0 } }, 100, 0, 900, 400, 0.8 },
		{ { { 5, 7 } }, 5, 7, 5, 7, 400.0 / 32 },
		{ { { 0, 50 }, { 320, 50 } }, 0, 50, 320, 50, 2 },
	};
	for (const Case& c : cases)
	{
		builder.level.vertexes.Resize(unsigned(c.vertices.size()));
		for (size_t i = 0; i < c.vertices.size(); i++)
			builder.level.vertexes[i].set(c.vertices[i].first, c.vertices[i].second);
		automap->findMinMaxBoundaries();
		const std::string label = std::to_string(c.vertices.size()) + " vertices";
		EXPECT_DOUBLE_EQ(automap->min_x, c.minX) << label;
		EXPECT_DOUBLE_EQ(automap->min_y, c.minY) << label;
		EXPECT_DOUBLE_EQ(automap->max_x, c.maxX) << label;
		EXPECT_DOUBLE_EQ(automap->max_y, c.maxY) << label;
		EXPECT_DOUBLE_EQ(automap->max_w, c.maxX - c.minX) << label;
		EXPECT_DOUBLE_EQ(automap->min_scale_mtof, c.minScale) << label;
		EXPECT_GT(automap->min_scale_mtof, 0) << label;
	}
}

TEST_F(AutomapView, ZoomStepsAndLimits)
{
	OpenLevel();
	const double start = automap->scale_mtof;

	am_zoomdir = 2;
	automap->UpdateView(0);
	EXPECT_DOUBLE_EQ(automap->scale_mtof, start * 2.04);
	EXPECT_EQ(*am_zoomdir, 0);
	am_zoomdir = -2;
	automap->UpdateView(0);
	EXPECT_NEAR(automap->scale_mtof, start, 1e-12);
	EXPECT_DOUBLE_EQ(automap->scale_ftom, 1 / automap->scale_mtof);

	Button("am_zoomin")->IsDown = true;
	automap->UpdateView(0.5);
	EXPECT_NEAR(automap->scale_mtof, start * 1.5, 1e-12);
	Button("am_zoomin")->IsDown = false;
	Button("am_zoomout")->IsDown = true;
	automap->UpdateView(0.5);
	EXPECT_NEAR(automap->scale_mtof, start * 1.5 * 0.6, 1e-12);
	Button("am_zoomout")->IsDown = false;

	for (float request : { 1000.f, -1000.f, 1000.f })
	{
		am_zoomdir = request;
		automap->UpdateView(0);
		EXPECT_DOUBLE_EQ(automap->scale_mtof, request > 0 ? automap->max_scale_mtof : automap->min_scale_mtof);
	}
}

TEST_F(AutomapView, PanningMovesAndIsClampedUnlessRotating)
{
	OpenLevel();
	const TVector2<double> start = automap->GetPosition();
	// 4 screen pixels per tic: a second is 140 pixels, in 320-wide units.
	const double step = automap->scale_ftom * 140;

	Button("am_panright")->IsDown = true;
	automap->UpdateView(1);
	EXPECT_DOUBLE_EQ(automap->pan_inc.X, step);
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, start.X + step * 640 / 320);
	EXPECT_DOUBLE_EQ(automap->win_x2, automap->win_x + automap->win_w);
	Button("am_panright")->IsDown = false;

	Button("am_panup")->IsDown = true;
	automap->UpdateView(0.5);
	EXPECT_DOUBLE_EQ(automap->GetPosition().Y, start.Y + step * 0.5 * 400 / 200);
	Button("am_panup")->IsDown = false;

	// The centre stops at the level's edge...
	Button("am_panleft")->IsDown = true;
	automap->UpdateView(30);
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, automap->min_x);
	// ...unless the map turns with the camera.
	am_rotate = 1;
	automap->UpdateView(30);
	EXPECT_LT(automap->GetPosition().X, automap->min_x - 1000);
}

TEST_F(AutomapView, RotatingPanFollowsTheCameraYaw)
{
	OpenLevel();
	Camera(500, 250, 0);
	am_rotate = 1;
	const TVector2<double> start = automap->GetPosition();
	Button("am_panright")->IsDown = true;
	automap->UpdateView(0.1);
	// Facing east, "right" on the turned map is south.
	EXPECT_NEAR(automap->GetPosition().X, start.X, 1e-6);
	EXPECT_LT(automap->GetPosition().Y, start.Y);
}

TEST_F(AutomapView, PanningEndsFollowMode)
{
	OpenLevel();
	am_followplayer = true;
	automap->last_follow = { 1, 2 };
	automap->pan_inc = { 3, 0 };
	automap->changeWindowLoc();
	EXPECT_FALSE(*am_followplayer);
	EXPECT_EQ(automap->last_follow.X, LARGEST_FLOAT);
}

TEST_F(AutomapView, FollowCentresOnTheInterpolatedCamera)
{
	OpenLevel();
	AActor* camera = Camera(300, 200);
	camera->Prev = { 100, 100, 0 };
	MainViewpoint.TicFrac = 0.5;
	am_followplayer = true;
	// The pan buttons are not read while following.
	Button("am_panleft")->IsDown = true;

	automap->UpdateView(1);
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, 200);
	EXPECT_DOUBLE_EQ(automap->GetPosition().Y, 150);
	EXPECT_TRUE(*am_followplayer);

	camera->renderflags |= RF_DONTINTERPOLATE;
	automap->UpdateView(1);
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, 300);
	EXPECT_DOUBLE_EQ(automap->GetPosition().Y, 200);

	// An unmoved camera leaves the window alone until told to recentre.
	automap->win_x += 50;
	automap->UpdateView(1);
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, 350);
	automap->ResetFollowLocation();
	automap->UpdateView(1);
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, 300);
}

TEST_F(AutomapView, StartDisplayCentresOnTheFirstPlayerInTheGame)
{
	automap->LevelInit();
	playeringame[0] = false;
	playeringame[2] = true;
	auto* other = Create<AActor>();
	other->pos = { 400, 300, 0 };
	players[2].camera = other;
	automap->pan_inc = { 5, 5 };
	automap->tic_count = 9;
	automap->startDisplay();
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, 400);
	EXPECT_DOUBLE_EQ(automap->GetPosition().Y, 300);
	EXPECT_DOUBLE_EQ(automap->win_w, automap->scale_ftom * 640);
	EXPECT_DOUBLE_EQ(automap->win_h, automap->scale_ftom * 400);
	EXPECT_EQ(automap->tic_count, 0);
	EXPECT_EQ(automap->last_follow.X, LARGEST_FLOAT);
	EXPECT_DOUBLE_EQ(automap->saved_x, automap->win_x);
	EXPECT_DOUBLE_EQ(automap->saved_w, automap->win_w);
}

TEST_F(AutomapView, RotationMath)
{
	struct Case
	{
		double x, y, angle, expectedX, expectedY;
	};
	const Case cases[] = {
		{ 1, 0, 90, 0, 1 },
		{ 0, 1, 90, -1, 0 },
		{ 1, 0, 180, -1, 0 },
		{ 2, 3, 0, 2, 3 },
		{ 1, 1, -90, 1, -1 },
	};
	for (const Case& c : cases)
	{
		double x = c.x, y = c.y;
		automap->rotate(&x, &y, c.angle);
		EXPECT_NEAR(x, c.expectedX, 1e-6) << c.angle;
		EXPECT_NEAR(y, c.expectedY, 1e-6) << c.angle;
		EXPECT_EQ(RotationCache.angle, c.angle);
	}

	// Sine and cosine are taken from the cache while the angle stays.
	RotationCache = { 30, 0, 1 };
	double x = 1, y = 0;
	automap->rotate(&x, &y, 30);
	EXPECT_EQ(x, 1);
	EXPECT_EQ(y, 0);

	// A map point turns about the window centre against the camera's turn.
	automap->win_x = 0;
	automap->win_y = 0;
	automap->win_w = 1000;
	automap->win_h = 500;
	Camera(0, 0, 0);
	x = 600;
	y = 250;
	automap->rotatePoint(&x, &y);
	EXPECT_NEAR(x, 500, 1e-6);
	EXPECT_NEAR(y, 350, 1e-6);
}

TEST_F(AutomapView, YawInterpolationTakesTheShortWay)
{
	struct Case
	{
		double previous, current, fraction, expected;
	};
	const Case cases[] = {
		{ 0, 90, 0.5, 45 },
		{ 350, 10, 0.5, 360 },
		{ 10, 350, 0.5, 0 },
		{ 170, -170, 0.5, 180 },
		{ 30, 60, 0, 30 },
		{ 30, 60, 1, 60 },
	};
	for (const Case& c : cases)
	{
		EXPECT_NEAR(AM_InterpolateYaw(c.previous, c.current, c.fraction), c.expected, 1e-6)
			<< c.previous << " -> " << c.current;
	}
}

TEST_F(AutomapView, BigViewTogglesAndRestores)
{
	OpenLevel();
	automap->win_x = 100;
	automap->win_y = 50;
	const double width = automap->win_w;
	const double height = automap->win_h;

	automap->GoBig();
	EXPECT_EQ(automap->bigstate, 1);
	EXPECT_DOUBLE_EQ(automap->scale_mtof, automap->min_scale_mtof);
	EXPECT_DOUBLE_EQ(automap->saved_x, 100);
	EXPECT_DOUBLE_EQ(automap->saved_w, width);
	// The next frame sizes the window to the whole-map scale.
	automap->activateNewScale();
	EXPECT_DOUBLE_EQ(automap->win_w, 640 / automap->min_scale_mtof);

	automap->GoBig();
	EXPECT_EQ(automap->bigstate, 0);
	EXPECT_DOUBLE_EQ(automap->win_x, 100);
	EXPECT_DOUBLE_EQ(automap->win_y, 50);
	EXPECT_DOUBLE_EQ(automap->win_w, width);
	EXPECT_DOUBLE_EQ(automap->win_h, height);
	EXPECT_DOUBLE_EQ(automap->win_x2, 100 + width);
	EXPECT_DOUBLE_EQ(automap->scale_mtof, 640 / width);

	// Following, the restored window is centred on the camera instead.
	am_followplayer = true;
	Camera(800, 300);
	automap->GoBig();
	automap->GoBig();
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, 800);
	EXPECT_DOUBLE_EQ(automap->GetPosition().Y, 300);
}

TEST_F(AutomapView, BigViewBeforeTheMapWasShownKeepsAUsableScale)
{
	automap->LevelInit();
	automap->GoBig();
	automap->GoBig();
	EXPECT_EQ(automap->bigstate, 0);
	EXPECT_DOUBLE_EQ(automap->scale_mtof, automap->min_scale_mtof);
	AM_ToggleMap();
	ASSERT_TRUE(automapactive);
	EXPECT_TRUE(std::isfinite(automap->GetPosition().X));
	EXPECT_DOUBLE_EQ(automap->win_w, 640 / automap->min_scale_mtof);
}

TEST_F(AutomapView, MarksFillTenSlotsThenWrap)
{
	OpenLevel();
	// Without digit graphics the default mark font shows nothing: no mark.
	EXPECT_EQ(automap->addMark(), -1);
	EXPECT_EQ(automap->markpointnum, 0);
	EXPECT_EQ(automap->markpoints[0].X, -1);

	am_markfont = "SmallFont";
	for (int i = 0; i < 10; i++)
	{
		automap->win_x = i * 10;
		EXPECT_EQ(automap->addMark(), i);
		EXPECT_DOUBLE_EQ(automap->markpoints[i].X, automap->GetPosition().X);
	}
	automap->win_x = 999;
	EXPECT_EQ(automap->addMark(), 0);
	EXPECT_DOUBLE_EQ(automap->markpoints[0].X, 999 + automap->win_w / 2);
	EXPECT_EQ(automap->markpointnum, 1);

	EXPECT_FALSE(automap->clearMarks());
	EXPECT_EQ(automap->markpointnum, 0);
	for (const auto& mark : automap->markpoints) EXPECT_EQ(mark.X, -1);

	MarkNumbers[0] = FTextureID(3);
	am_markfont = "AMMNUMX";
	EXPECT_TRUE(automap->clearMarks());
	EXPECT_EQ(automap->addMark(), 0);
}

TEST_F(AutomapView, HiddenLinesShowByShareOfMarkedLines)
{
	testsupport::LevelBuilder level;
	const int room = level.AddSector(0, 128);
	const int other = level.AddSector(0, 64);
	level.AddLine(0, 0, 100, 0, room, -1, 0x80);
	level.AddLine(100, 0, 100, 100, room, other, 0x80);
	level.AddLine(100, 100, 0, 100, room);
	level.AddLine(0, 100, 0, 0, room);
	// A line with the same sector on both sides is not counted.
	level.AddLine(10, 10, 20, 20, room, room, 0x80);
	level.Finish();
	DAutomap* map = AM_Create(&level.level);

	struct Case
	{
		int setting;
		bool shown;
	};
	// Two of four counted lines are marked: 50 percent.
	const Case cases[] = { { -1, false }, { 0, true }, { 1, true }, { 50, true }, { 51, false } };
	for (const Case& c : cases)
	{
		am_showalllines = c.setting;
		map->UpdateShowAllLines();
		EXPECT_EQ(map->show_hidden_lines, c.shown) << c.setting;
	}

	// Sectors with 3D floors do not count, which leaves nothing counted.
	level.level.sectors[unsigned(room)].e->attachedSectors.Push(&level.level.sectors[unsigned(other)]);
	am_showalllines = 1;
	map->UpdateShowAllLines();
	EXPECT_FALSE(map->show_hidden_lines);
}

TEST_F(AutomapView, NewResolutionKeepsTheRelativeZoom)
{
	automap->NewResolution();
	EXPECT_DOUBLE_EQ(automap->scale_mtof, 0.2);
	EXPECT_EQ(automap->frame_w, 0);

	OpenLevel();
	const double start = automap->scale_mtof;
	const TVector2<double> centre = automap->GetPosition();
	activeFrameBuffer->SetSize(1280, 800);
	automap->NewResolution();
	EXPECT_DOUBLE_EQ(automap->min_scale_mtof, 1.28);
	EXPECT_DOUBLE_EQ(automap->max_scale_mtof, 25);
	EXPECT_DOUBLE_EQ(automap->scale_mtof, start * 2);
	EXPECT_EQ(automap->frame_w, 1280);
	EXPECT_EQ(automap->frame_h, 800);
	EXPECT_DOUBLE_EQ(automap->win_w, 1280 / automap->scale_mtof);
	EXPECT_DOUBLE_EQ(automap->GetPosition().X, centre.X);

	// A zoom beyond the new closest one is pulled back to it.
	automap->maxOutWindowScale();
	activeFrameBuffer->SetSize(640, 400);
	automap->NewResolution();
	EXPECT_DOUBLE_EQ(automap->scale_mtof, 12.5);
}

TEST_F(AutomapView, MarginSettingIsClampedAndRederivesTheLimits)
{
	OpenLevel();
	FBaseCVar::m_UseCallback = true;
	am_emptyspacemargin = 50;
	// Without a status bar the limits wait for the next screen change.
	EXPECT_DOUBLE_EQ(automap->min_scale_mtof, 0.64);

	StatusBar = new DBaseStatusBar;
	// A bar whose strip begins at the bottom edge leaves the whole height.
	StatusBar->BarTop = ScreenHeight();
	am_emptyspacemargin = 95;
	EXPECT_EQ(*am_emptyspacemargin, 90);
	EXPECT_NEAR(automap->min_scale_mtof, 0.064, 1e-12);
	am_emptyspacemargin = -5;
	EXPECT_EQ(*am_emptyspacemargin, 0);
	EXPECT_DOUBLE_EQ(automap->min_scale_mtof, 0.64);
}

TEST_F(AutomapView, ParchmentOffsetsAreBounded)
{
	automap->scale_mtof = 1;
	automap->ScrollParchment(1e9, -1e9);
	EXPECT_EQ(automap->back_x, -40000);
	EXPECT_EQ(automap->back_y, 40000);
}

TEST_F(AutomapView, ParchmentTilesWrapIntoOneTile)
{
	const int savedX = CleanXfac, savedY = CleanYfac;
	CleanXfac = 2;
	CleanYfac = 1;
	auto picture = std::make_unique<FGameTexture>("AMTILE64", ETextureType::MiscPatch);
	picture->SetSize(64, 32);
	auto empty = std::make_unique<FGameTexture>("AMTILE0", ETextureType::MiscPatch);
	empty->SetSize(0, 0);
	const FTextureID tile = TexMan.AddGameTexture(std::move(picture));
	const FTextureID noTile = TexMan.AddGameTexture(std::move(empty));

	struct Case
	{
		double dx, dy, backX, backY;
	};
	// Tiles are 128 x 32 pixels at these clean factors; each case goes on
	// from where the one before left the offsets.
	const Case cases[] = {
		{ 10, -5, -10, -27 },
		{ -300, 0, -94, -27 },
		{ 34, 27, 0, -22 },     // exactly one tile left wraps to 0
		{ -128, 0, 0, -22 },
	};
	automap->mapback = tile;
	automap->scale_mtof = 1;
	for (const Case& c : cases)
	{
		automap->ScrollParchment(c.dx, c.dy);
		EXPECT_DOUBLE_EQ(automap->back_x, c.backX) << c.dx;
		EXPECT_DOUBLE_EQ(automap->back_y, c.backY) << c.dy;
		EXPECT_GT(automap->back_x, -128);
		EXPECT_LE(automap->back_x, 0);
	}

	// A picture too small for a tile leaves the offsets unwrapped.
	automap->mapback = noTile;
	automap->back_x = automap->back_y = 0;
	automap->ScrollParchment(-50, 0);
	EXPECT_DOUBLE_EQ(automap->back_x, 50);
	CleanXfac = savedX;
	CleanYfac = savedY;
}

TEST_F(AutomapView, BackgroundFromTheLevelOrAutopage)
{
	const FTextureID own = TexMan.AddGameTexture(std::make_unique<FGameTexture>("AMBACKWL", ETextureType::Wall));
	level_info_t info;
	info.MapBackground = "AMBACKWL";
	builder.level.info = &info;
	automap->LevelInit();
	EXPECT_EQ(automap->mapback, own);

	info.MapBackground = "";
	automap->LevelInit();
	EXPECT_EQ(automap->mapback, TexMan.CheckForTexture("AUTOPAGE", TexUse_Graphic, TEXMAN_TryAny));
	builder.level.info = nullptr;
}

TEST_F(AutomapView, TickerCountsOnlyWhileShownAndDrawerNeedsTheMap)
{
	automap->Ticker();
	EXPECT_EQ(automap->tic_count, 0);
	automapactive = true;
	automap->Ticker();
	automap->Ticker();
	EXPECT_EQ(automap->tic_count, 2);

	automapactive = false;
	am_zoomdir = 2;
	automap->Drawer(400);
	EXPECT_EQ(*am_zoomdir, 2);
	EXPECT_EQ(automap->frame_h, 0);
	automapactive = true;
	viewactive = false;
	automap->Drawer(300);
	EXPECT_EQ(*am_zoomdir, 0);
	EXPECT_EQ(automap->frame_w, 640);
	EXPECT_EQ(automap->frame_h, 300);

	// Over the 3D view the map fills the view window.
	const int savedWindow[4] = { ViewWindowX, ViewWindowY, ViewWidth, ViewHeight };
	viewactive = true;
	ViewWindowX = 8;
	ViewWindowY = 4;
	ViewWidth = 600;
	ViewHeight = 320;
	automap->Drawer(300);
	EXPECT_EQ(automap->frame_x, 8);
	EXPECT_EQ(automap->frame_y, 4);
	EXPECT_EQ(automap->frame_w, 600);
	EXPECT_EQ(automap->frame_h, 320);
	ViewWindowX = savedWindow[0];
	ViewWindowY = savedWindow[1];
	ViewWidth = savedWindow[2];
	ViewHeight = savedWindow[3];
}

TEST_F(AutomapView, SavedStateRoundTrip)
{
	OpenLevel();
	am_markfont = "SmallFont";
	automap->addMark();
	automap->win_x += 100;
	automap->addMark();
	automap->GoBig();

	FDoomSerializer writer(&builder.level);
	ASSERT_TRUE(writer.OpenWriter());
	automap->Serialize(writer);
	size_t length = 0;
	const std::string json = writer.GetOutput(&length);
	writer.Close();

	DAutomap* restored = AM_Create(nullptr);
	FDoomSerializer reader(&builder.level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	restored->Serialize(reader);
	reader.Close();

	EXPECT_EQ(restored->Level, &builder.level);
	EXPECT_EQ(restored->markpointnum, 2);
	for (int i = 0; i < DAutomap::NUMMARKPOINTS; i++)
	{
		EXPECT_EQ(restored->markpoints[i].X, automap->markpoints[i].X) << i;
		EXPECT_EQ(restored->markpoints[i].Y, automap->markpoints[i].Y) << i;
	}
	EXPECT_EQ(restored->bigstate, 1);
	EXPECT_EQ(restored->scale_mtof, automap->scale_mtof);
	EXPECT_EQ(restored->scale_ftom, automap->scale_ftom);
	EXPECT_EQ(restored->max_x, automap->max_x);
	EXPECT_EQ(restored->min_h, automap->min_h);
	EXPECT_EQ(restored->max_w, automap->max_w);
	EXPECT_EQ(restored->min_scale_mtof, automap->min_scale_mtof);
	EXPECT_EQ(restored->max_scale_mtof, automap->max_scale_mtof);
	// The window is placed anew when the map is next opened.
	EXPECT_EQ(restored->win_x, 0);
	EXPECT_EQ(restored->win_w, 0);
	for (const char* key : { "\"markpointnum\"", "\"markpoints\"", "\"scale_mtof\"", "\"min_scale_mtof\"" })
	{
		EXPECT_NE(json.find(key), std::string::npos) << key;
	}
	EXPECT_EQ(json.find("win_x"), std::string::npos);
}

TEST_F(AutomapView, SavedMarkArrayIsReadOnlyAsFarAsItGoes)
{
	struct Case
	{
		const char* json;
		double mark0x, mark0y, mark1x, mark1y, mark9y;
	};
	const Case cases[] = {
		// Shorter: the marks it does not reach keep their values.
		{ R"({"markpoints":[1,2,3]})", 1, 2, 3, 7, 7 },
		// Longer: the two extra values are left unread.
		{ R"({"markpoints":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22]})", 1, 2, 3, 4, 20 },
	};
	for (const Case& c : cases)
	{
		DAutomap* map = AM_Create(&builder.level);
		for (auto& mark : map->markpoints) mark = { 7, 7 };
		FDoomSerializer reader(&builder.level);
		ASSERT_TRUE(reader.OpenReader(c.json, strlen(c.json)));
		map->Serialize(reader);
		reader.Close();
		EXPECT_EQ(map->markpoints[0].X, c.mark0x) << c.json;
		EXPECT_EQ(map->markpoints[0].Y, c.mark0y) << c.json;
		EXPECT_EQ(map->markpoints[1].X, c.mark1x) << c.json;
		EXPECT_EQ(map->markpoints[1].Y, c.mark1y) << c.json;
		EXPECT_EQ(map->markpoints[9].Y, c.mark9y) << c.json;
	}
}

TEST_F(AutomapView, SavedAsAnObjectOfItsOwnClass)
{
	OpenLevel();
	am_markfont = "SmallFont";
	automap->addMark();

	FDoomSerializer writer(&builder.level);
	ASSERT_TRUE(writer.OpenWriter());
	DObject* written = automap;
	Serialize(writer, "automap", written, nullptr);
	const std::string json = writer.GetOutput();
	writer.Close();

	FDoomSerializer reader(&builder.level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DObject* read = nullptr;
	Serialize(reader, "automap", read, nullptr);
	reader.Close();
	auto* restored = dynamic_cast<DAutomap*>(read);
	ASSERT_NE(restored, nullptr) << json;
	EXPECT_NE(restored, automap);
	EXPECT_EQ(restored->Level, &builder.level);
	EXPECT_EQ(restored->markpointnum, 1);
	EXPECT_EQ(restored->markpoints[0].X, automap->markpoints[0].X);
	EXPECT_EQ(restored->min_scale_mtof, automap->min_scale_mtof);
}

TEST_F(AutomapView, StatusBarTopBoundsTheMapHeight)
{
	StatusBar = new DBaseStatusBar;
	StatusBar->BarTop = 200;

	automap->LevelInit();
	// 200 pixels over 500 units is tighter than 640 over 1000.
	EXPECT_DOUBLE_EQ(automap->min_scale_mtof, 0.4);
	automap->NewResolution();
	EXPECT_EQ(automap->frame_h, 200);
	EXPECT_EQ(automap->frame_w, 640);
}

TEST_F(AutomapView, ScriptsReadWhereTheLevelsMapLooks)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, "_LevelLocals") == 0 && strcmp(record->FunctionName, "GetAutomapPosition") == 0)
			found = record;
	});
	ASSERT_NE(found, nullptr);
	auto position = [&] {
		double components[2] = { -1, -1 };
		VMValue self(static_cast<void*>(&builder.level));
		VMReturn ret(components);
		EXPECT_EQ(found->Entry(&self, 1, &ret, 1), 1);
		return TVector2<double>(components[0], components[1]);
	};

	OpenLevel();
	const TVector2<double> looked = automap->GetPosition();
	EXPECT_DOUBLE_EQ(position().X, looked.X);
	EXPECT_DOUBLE_EQ(position().Y, looked.Y);

	// A level without its map answers the origin instead of stopping.
	builder.level.automap = nullptr;
	EXPECT_DOUBLE_EQ(position().X, 0);
	EXPECT_DOUBLE_EQ(position().Y, 0);
	builder.level.automap = automap;
}
