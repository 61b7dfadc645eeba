// The view set-up: the window and its settings, the interpolation of the
// eye between tics and along portal paths, the chase camera, view-position
// offsets and the clamp of the eye to the sector's planes.

#include "render/scene/view_fixture.h"
#include "simulation/specials/effects/earthquakes.h"
#include "simulation/specials/movers/sector_effect.h"

#include <cmath>

#include "render/scene/view_settings.h"
#include "support/print_capture.h"
#include "utility/render_style.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"

namespace
{

using viewtest::ViewFixture;

TEST(ViewWindowTest, SettingsClampAndAskForANewLayout)
{
	FBaseCVar::EnableCallbacks();
	screenblocks = 20;
	EXPECT_EQ(*screenblocks, 12);
	screenblocks = 0;
	EXPECT_EQ(*screenblocks, 3);
	ViewResizePending = false;
	screenblocks = 7;
	EXPECT_EQ(ViewBlocks, 7);
	EXPECT_TRUE(ViewResizePending);
	screenblocks = 10;

	FRenderViewpoint viewpoint;
	ViewResizePending = false;
	R_SetFOV(viewpoint, 200);
	EXPECT_EQ(viewpoint.FieldOfView, 170);
	EXPECT_TRUE(ViewResizePending);
	ViewResizePending = false;
	R_SetFOV(viewpoint, 170);
	EXPECT_FALSE(ViewResizePending) << "an unchanged field of view keeps the layout";
	R_SetFOV(viewpoint, 1);
	EXPECT_EQ(viewpoint.FieldOfView, 5);
	EXPECT_TRUE(ViewResizePending);
	ViewResizePending = false;
}

TEST(ViewWindowTest, SmallerSizesRoundTheWindowDown)
{
	FRenderViewpoint viewpoint;
	FViewWindow window;
	ViewBlocks = 7;
	R_SetWindow(viewpoint, window, 7, 1000, 700, 650, true);
	EXPECT_EQ(ViewWidth, 700 & ~15);
	EXPECT_EQ(ViewHeight, 455 & ~7);
	EXPECT_EQ(FreelookViewHeight, 490 & ~7);
	EXPECT_EQ(window.CenterX, ViewWidth / 2);
	EXPECT_EQ(window.CenterY, ViewHeight / 2);
	R_SetWindow(viewpoint, window, 10, 1000, 700, 650, true);
	EXPECT_EQ(ViewWidth, 1000);
	EXPECT_EQ(ViewHeight, 650);
	EXPECT_EQ(FreelookViewHeight, 700);
	EXPECT_GT(window.FocalTangent, 0);
	ViewBlocks = 10;
}

TEST(ViewSettingsTest, VisibilityAndShadowModesAreClamped)
{
	FBaseCVar::EnableCallbacks();
	netgame = true;
	{
		PrintCapture capture;
		r_visibility = 10.f;
		EXPECT_EQ(capture.Take(), "Visibility cannot be changed in net games.\n");
	}
	EXPECT_EQ(*r_visibility, 8.f);
	netgame = false;
	r_visibility = 300.f;
	EXPECT_FLOAT_EQ(*r_visibility, 204.7f);
	r_visibility = -300.f;
	EXPECT_FLOAT_EQ(*r_visibility, -204.7f);
	r_visibility = 8.f;

	r_actorspriteshadow = 5;
	EXPECT_EQ(*r_actorspriteshadow, 2);
	r_actorspriteshadow = -1;
	EXPECT_EQ(*r_actorspriteshadow, 0);
	r_actorspriteshadow = 1;
}

TEST_F(ViewFixture, FlatAndWallSpritesCastNoShadow)
{
	r_actorspriteshadow = 2;
	pawn->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	pawn->renderflags = 0;
	EXPECT_TRUE(R_ShouldDrawSpriteShadow(pawn)) << "a player casts a shadow in mode 2";
	for (uint32_t flag : { uint32_t(RF_FLATSPRITE), uint32_t(RF_WALLSPRITE) })
	{
		pawn->renderflags = flag | RF_CASTSPRITESHADOW;
		EXPECT_FALSE(R_ShouldDrawSpriteShadow(pawn)) << flag;
	}
	pawn->renderflags = 0;
	r_actorspriteshadow = 1;
	EXPECT_FALSE(R_ShouldDrawSpriteShadow(pawn)) << "mode 1 needs the actor's own flag";
	pawn->renderflags = RF_CASTSPRITESHADOW;
	EXPECT_TRUE(R_ShouldDrawSpriteShadow(pawn));
	r_actorspriteshadow = 0;
	EXPECT_FALSE(R_ShouldDrawSpriteShadow(pawn));
	r_actorspriteshadow = 1;
}

TEST_F(ViewFixture, AFirstViewShowsTheNewestPositionAndEmptiesThePath)
{
	pawn->pos = TVector3<double>(64, 32, 0);
	R_AddInterpolationPoint(TVector3<double>(10, 10, 0), DAngle::fromDeg(0));
	SetFrameTime(3, 0.5);
	Setup();
	EXPECT_EQ(InterpolationPath.Size(), 0u);
	EXPECT_EQ(MainViewpoint.Pos, TVector3<double>(64, 32, 41));
	EXPECT_EQ(MainViewpoint.camera, pawn);
	EXPECT_EQ(MainViewpoint.HiddenActor, pawn);
	EXPECT_EQ(MainViewpoint.ViewSector, &builder.level.sectors[0]);
	EXPECT_EQ(Viewer(pawn).PrevTic, 3);
}

TEST_F(ViewFixture, FramesOfOneTicKeepTheOldSnapshot)
{
	SetFrameTime(0, 0);
	Setup();
	pawn->pos = TVector3<double>(100, 0, 0);
	SetFrameTime(1, 0.25);
	Setup();
	EXPECT_EQ(Viewer(pawn).Old.Pos.X, 0);
	EXPECT_EQ(Viewer(pawn).New.Pos.X, 100);
	EXPECT_NEAR(MainViewpoint.Pos.X, 25, 1e-4);

	pawn->pos = TVector3<double>(200, 0, 0);
	SetFrameTime(1, 0.5);
	Setup();
	EXPECT_EQ(Viewer(pawn).Old.Pos.X, 0) << "a second frame of the tic keeps Old";
	EXPECT_NEAR(MainViewpoint.Pos.X, 100, 1e-4);

	SetFrameTime(2, 0.5);
	Setup();
	EXPECT_EQ(Viewer(pawn).Old.Pos.X, 200) << "the first frame of the next tic moves New to Old";
	EXPECT_EQ(Viewer(pawn).PrevTic, 2);
}

TEST_F(ViewFixture, CappedFramesShowTheNewestTic)
{
	SetFrameTime(0, 0);
	Setup();
	pawn->pos = TVector3<double>(100, 40, 0);
	cl_capfps = true;
	SetFrameTime(1, 0.3);
	Setup();
	EXPECT_EQ(MainViewpoint.TicFrac, 1);
	EXPECT_EQ(MainViewpoint.Pos, Viewer(pawn).New.Pos);
	EXPECT_EQ(MainViewpoint.Path[0], MainViewpoint.Path[1]);
}

TEST_F(ViewFixture, ChaseDistanceIsClamped)
{
	player->cheats |= CF_CHASECAM;
	const struct
	{
		float distance;
		double offset;
	} cases[] = { { 50000.f, -30000 }, { -10.f, 0 }, { 90.f, -90 } };
	for (const auto& c : cases)
	{
		chase_dist = c.distance;
		SetFrameTime(0, 0);
		Setup();
		EXPECT_EQ(Viewer(pawn).RelativeViewOffset.X, c.offset) << c.distance;
		EXPECT_TRUE(MainViewpoint.ShowViewer);
		EXPECT_EQ(MainViewpoint.HiddenActor, nullptr);
	}
	chase_dist = 90.f;
}

TEST_F(ViewFixture, TheEyeStaysClearOfAPlainCeilingOnly)
{
	player->viewz = 126;
	SetFrameTime(0, 0);
	Setup();
	EXPECT_EQ(MainViewpoint.Pos.Z, 124);

	R_FreePastViewers();
	builder.LinkedPortal(room, sector_t::ceiling, 128, 0, 0);
	SetFrameTime(0, 0);
	Setup();
	EXPECT_EQ(MainViewpoint.Pos.Z, 126) << "an active linked portal lets the eye come close";

	R_FreePastViewers();
	player->viewz = 1;
	SetFrameTime(0, 0);
	Setup();
	EXPECT_EQ(MainViewpoint.Pos.Z, 4);
}

TEST_F(ViewFixture, AnAbsoluteViewPositionPutsTheEyeThere)
{
	auto* position = static_cast<DViewPosition*>(RUNTIME_CLASS(DViewPosition)->CreateNew());
	position->Offset = TVector3<double>(100, 50, 60);
	position->Flags = VPSF_ABSOLUTEPOS;
	pawn->ViewPos = position;
	SetFrameTime(0, 0);
	Setup();
	EXPECT_EQ(MainViewpoint.Pos, TVector3<double>(100, 50, 60));
	EXPECT_TRUE(MainViewpoint.HideCameraSprite);
	EXPECT_TRUE(Viewer(pawn).New.ViewPos.isZero());

	position->Flags = 0;
	position->Offset = TVector3<double>(0, 0, 0);
	SetFrameTime(1, 0);
	Setup();
	EXPECT_FALSE(MainViewpoint.HideCameraSprite) << "a zero relative offset shows the camera's own sprite";
}

TEST_F(ViewFixture, APortalPathFromTheCrossingPointStaysFinite)
{
	pawn->pos = TVector3<double>(100, 0, 0);
	SetFrameTime(0, 0);
	Setup();
	R_AddInterpolationPoint(TVector3<double>(100, 0, 0), DAngle::fromDeg(0));
	R_AddInterpolationPoint(TVector3<double>(300, 0, 0), DAngle::fromDeg(0));
	pawn->pos = TVector3<double>(350, 0, 0);
	SetFrameTime(1, 0.5);
	Setup();
	for (const TVector3<double>& point : { MainViewpoint.Pos, MainViewpoint.Path[0], MainViewpoint.Path[1] })
	{
		EXPECT_TRUE(std::isfinite(point.X) && std::isfinite(point.Y) && std::isfinite(point.Z));
	}
	EXPECT_EQ(MainViewpoint.Path[1], MainViewpoint.Path[0]);
	EXPECT_NEAR(MainViewpoint.Pos.X, 325, 1e-4) << "half of the 50 units walked beyond the portal";
	EXPECT_EQ(InterpolationPath.Size(), 2u) << "the appended end point is removed again";
}

TEST_F(ViewFixture, APathOfZeroLengthPutsTheEyeAtTheNewestSpot)
{
	pawn->pos = TVector3<double>(100, 0, 0);
	SetFrameTime(0, 0);
	Setup();
	R_AddInterpolationPoint(TVector3<double>(100, 0, 0), DAngle::fromDeg(0));
	R_AddInterpolationPoint(TVector3<double>(200, 0, 0), DAngle::fromDeg(0));
	pawn->pos = TVector3<double>(200, 0, 0);
	SetFrameTime(1, 0.5);
	Setup();
	EXPECT_EQ(MainViewpoint.Pos, TVector3<double>(200, 0, 41));
}

TEST_F(ViewFixture, ANullActorIsAnError)
{
	EXPECT_THROW(R_SetupFrame(MainViewpoint, MainViewWindow, nullptr), CEngineError);
}

}

namespace
{

using viewtest::ViewFixture;

// A quake of intensity 4 on the viewer shakes the eye by up to 8 units
// sideways, never up or down, and not while the game is paused.
TEST_F(ViewFixture, ARunningEarthquakeShakesTheEyeUnlessPaused)
{
	SetFrameTime(3, 0);
	Setup();
	const TVector3<double> still = MainViewpoint.Pos;
	SpawnLevelThinker<DEarthquake>(&builder.level, STAT_EARTHQUAKE, pawn, 4., 4., 0., 350, 0., 512., FSoundID(), 0,
		0., 0., 0., 1., 0, 0., 0., 1., 1., 0);

	int shaken = 0;
	for (int frame = 0; frame < 8; frame++)
	{
		SetFrameTime(3, 0.1 * frame);
		Setup();
		const double dx = MainViewpoint.Pos.X - still.X;
		const double dy = MainViewpoint.Pos.Y - still.Y;
		EXPECT_LE(std::fabs(dx), 8.0);
		EXPECT_LE(std::fabs(dy), 8.0);
		EXPECT_EQ(MainViewpoint.Pos.Z, still.Z);
		shaken += dx != 0 || dy != 0;
	}
	EXPECT_GE(shaken, 6) << "a random jitter is seldom exactly zero";

	paused = 1;
	SetFrameTime(3, 0.9);
	Setup();
	paused = 0;
	EXPECT_EQ(MainViewpoint.Pos, still);
}

} // namespace
