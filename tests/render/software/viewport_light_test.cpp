// The software view's projection and light on fixture views: the column
// angles, the visibility factors and their clamp, the fixed light of a
// player's camera and the colormap row of a surface; and the fuzz and
// particle tables the view set-up rebuilds.

#include <gtest/gtest.h>

#include <cstring>

#include "level/level_locals.h"
#include "objects/object.h"
#include "render/scene/view_settings.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_tables.h"
#include "render/software/light_visibility.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/viewpoint.h"

namespace
{

using swrenderer::CameraLight;
using swrenderer::ColormapLight;
using swrenderer::RenderThread;

// A 640 × 400 view with its centre column at 320, set up as a frame does.
class SoftwareViewTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedWidth = ViewWidth;
		savedHeight = ViewHeight;
		savedVisibility = *r_visibility;
		ViewWidth = 640;
		ViewHeight = 400;
		thread.viewport->cameraLight = CameraLight();
	}
	void TearDown() override
	{
		ViewWidth = savedWidth;
		ViewHeight = savedHeight;
		r_visibility = savedVisibility;
		thread.viewport->cameraLight = CameraLight();
	}

	void LayOut(FLevelLocals* level = nullptr)
	{
		auto& viewport = *thread.viewport;
		viewport.viewWindow.FocalTangent = 1.0;
		viewport.viewWindow.CenterX = 320;
		viewport.viewWindow.CenterXScaled = 320;
		viewport.viewWindow.CenterY = 200;
		viewport.viewWindow.AspectRatio = 1.6f;
		viewport.viewpoint.FieldOfView = 90;
		viewport.viewpoint.Level = level;
		viewport.SetViewport(level, &thread, 640, 400, 1.6f);
	}

	RenderThread thread{ nullptr, true };
	int savedWidth = 0;
	int savedHeight = 0;
	float savedVisibility = 8;
};

TEST_F(SoftwareViewTest, ColumnAnglesAreMirroredAroundTheCentre)
{
	LayOut();
	const uint32_t* angles = thread.viewport->xToViewAngle.data();
	EXPECT_EQ(angles[320], 0xFFFFFFFFu) << "the centre ray is straight ahead";
	EXPECT_EQ(angles[0], uint32_t(0) - angles[639]);
	EXPECT_EQ(angles[100], uint32_t(0) - angles[539]);
	// Columns right of the centre turn clockwise: less than a full turn,
	// by at most the half field of view (an eighth of a turn).
	EXPECT_LT(angles[639], angles[400]);
	EXPECT_GE(angles[639], 0xE0000000u);
	EXPECT_EQ(thread.viewport->fixedFocalLength, 65536) << "1 / tan(45) in 16.16";
	EXPECT_EQ(swrenderer::fuzzviewheight, 398);
	EXPECT_STREQ(*r_viewsize, "640 x 400");
	for (int x = 0; x < 640; x += 97)
	{
		EXPECT_EQ(swrenderer::screenheightarray[x], 400) << x;
	}
}

TEST_F(SoftwareViewTest, WithoutAFocalTangentOnlyTheCurrentVisibilityChanges)
{
	LayOut();
	auto& light = *thread.light;
	light.wallVisibility = 11;
	light.floorVisibility = 12;
	light.slopeVisibility = 13;
	light.baseVisibility = 14;
	light.noLightFade = true;
	thread.viewport->viewWindow.FocalTangent = 0;
	light.SetVisibility(thread.viewport.get(), 20, false);
	EXPECT_EQ(light.currentVisibility, 20);
	EXPECT_EQ(light.wallVisibility, 11);
	EXPECT_EQ(light.floorVisibility, 12);
	EXPECT_EQ(light.slopeVisibility, 13);
	EXPECT_EQ(light.baseVisibility, 14);
	EXPECT_TRUE(light.noLightFade);
}

TEST_F(SoftwareViewTest, VisibilityBeyondTheClampFadesLikeTheClamp)
{
	LayOut();
	auto& light = *thread.light;
	struct Case
	{
		double beyond;
		double clamp;
	};
	for (const Case& test : { Case{ 5000, 204.7 }, Case{ -5000, -204.7 } })
	{
		light.SetVisibility(thread.viewport.get(), test.clamp, false);
		const double wall = light.wallVisibility;
		const double floor = light.floorVisibility;
		light.SetVisibility(thread.viewport.get(), test.beyond, false);
		EXPECT_EQ(light.wallVisibility, wall) << test.beyond;
		EXPECT_EQ(light.floorVisibility, floor) << test.beyond;
		EXPECT_EQ(light.currentVisibility, test.clamp) << test.beyond;
	}
	light.SetVisibility(thread.viewport.get(), 8, false);
	EXPECT_GT(light.wallVisibility, 0);
	EXPECT_EQ(light.WallGlobVis(false), light.wallVisibility);
}

TEST_F(SoftwareViewTest, AFixedLightLevelHoldsAtEveryDistanceAndLight)
{
	LayOut();
	player_t player;
	// An actor of the test's own, out of the collector's reach.
	AActor cameraActor;
	AActor* camera = &cameraActor;
	camera->player = &player;
	player.mo = camera;
	thread.viewport->viewpoint.camera = camera;

	// A record that did not come from spawning fixes nothing: -1 is none,
	// where 0 is the inverted colormap and the darkest fixed level.
	CameraLight* cameraLight = &thread.viewport->cameraLight;
	cameraLight->SetCamera(thread.viewport->viewpoint, nullptr, nullptr);
	EXPECT_EQ(cameraLight->fixedLightLevel, -1);
	EXPECT_EQ(cameraLight->specialColormap, nullptr);
	EXPECT_EQ(cameraLight->fixedColormap, nullptr);

	player.fixedlightlevel = 8;
	cameraLight->SetCamera(thread.viewport->viewpoint, nullptr, nullptr);
	EXPECT_EQ(cameraLight->fixedLightLevel, 2048);
	EXPECT_EQ(cameraLight->specialColormap, nullptr);

	FDynamicColormap colormap;
	for (double z : { 0.0, 16.0, 4096.0 })
	{
		for (int lightLevel : { 0, 128, 255 })
		{
			ColormapLight light;
			light.SetColormap(&thread, z, lightLevel, false, &colormap, false, false, false, false, false);
			EXPECT_EQ(light.colormapNum, 8) << z << ", " << lightLevel;
		}
	}

	// A fixed light level past the 32 rows is none.
	player.fixedlightlevel = 40;
	cameraLight->SetCamera(thread.viewport->viewpoint, nullptr, nullptr);
	EXPECT_EQ(cameraLight->fixedLightLevel, -1);
	thread.viewport->viewpoint.camera = nullptr;
	camera->player = nullptr;
	player.mo = nullptr;
	cameraActor.Release();
	cameraActor.Flags |= FlagDeleteOk;
}

TEST_F(SoftwareViewTest, SurfaceRowsFollowTheLightAndTheLevelsFade)
{
	FLevelLocals level;
	level.flags3 |= LEVEL3_NOLIGHTFADE;
	LayOut(&level);
	FDynamicColormap colormap;
	ColormapLight light;
	EXPECT_DOUBLE_EQ(thread.light->WallGlobVis(false), 0) << "no fading on this level";
	light.SetColormap(&thread, 64, 0, false, &colormap, false, false, false, false, false);
	EXPECT_EQ(light.colormapNum, 31);
	EXPECT_EQ(light.baseColormap, &colormap);
	light.SetColormap(&thread, 64, 255, false, &colormap, false, false, false, false, false);
	EXPECT_EQ(light.colormapNum, 0);
	light.SetColormap(&thread, 64, 0, false, &colormap, true, false, false, false, false);
	EXPECT_EQ(light.colormapNum, 0) << "fullbright";

	// A fading level darkens with distance at the same light.
	level.flags3 &= ~LEVEL3_NOLIGHTFADE;
	LayOut(&level);
	light.SetColormap(&thread, 4096, 160, false, &colormap, false, false, false, false, false);
	const int far = light.colormapNum;
	light.SetColormap(&thread, 16, 160, false, &colormap, false, false, false, false, false);
	EXPECT_LT(light.colormapNum, far);
}

TEST(SoftwareDrawerTables, FuzzOffsetsFollowThePattern)
{
	swrenderer::R_InitFuzzTable(0);
	const int32_t start[] = { 6, 11, 6, 11, 6, 6, 11 };
	for (int i = 0; i < 7; i++)
	{
		EXPECT_EQ(swrenderer::fuzzoffset[i], start[i]) << i;
	}
	for (int32_t offset : swrenderer::fuzzoffset)
	{
		EXPECT_GE(offset, 0);
		EXPECT_LE(offset, 31);
	}
}

TEST(SoftwareDrawerTables, TheFrameStartStaggersTheFuzzOnlyWhenScaled)
{
	const bool saved = *r_fuzzscale;
	r_fuzzscale = false;
	swrenderer::fuzzpos = 7;
	swrenderer::R_UpdateFuzzPosFrameStart();
	EXPECT_EQ(swrenderer::fuzzpos.load(), 7);

	r_fuzzscale = true;
	for (int i = 0; i < 250; i++)
	{
		swrenderer::R_UpdateFuzzPosFrameStart();
		ASSERT_GE(swrenderer::fuzzpos.load(), 0);
		ASSERT_LT(swrenderer::fuzzpos.load(), 50);
	}
	r_fuzzscale = saved;
}

TEST(SoftwareDrawerTables, ParticleTexturesAreSquareAndRound)
{
	swrenderer::R_InitParticleTexture();
	const auto& textures = swrenderer::particle_texture;
	for (int corner : { 0, 63, 63 * 64, 64 * 64 - 1 })
	{
		EXPECT_EQ(textures[0][corner], 128u) << corner;
		EXPECT_EQ(textures[1][corner], 0u) << corner;
		EXPECT_EQ(textures[2][corner], 0u) << corner;
	}
	for (int centre : { 31 * 64 + 31, 32 * 64 + 32 })
	{
		EXPECT_EQ(textures[1][centre], 128u);
		EXPECT_EQ(textures[2][centre], 128u);
	}
	// Half-way out the hard edge is still full and the soft one is not.
	const int halfway = 31 * 64 + 31 + 16;
	EXPECT_EQ(textures[1][halfway], 128u);
	EXPECT_LT(textures[2][halfway], 128u);
	EXPECT_EQ(textures[1][5 * 64 + 9], textures[1][9 * 64 + 5]) << "symmetric";
}

}
