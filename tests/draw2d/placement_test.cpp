// Placement of textures on the viewport: virtual screens, the HUD layout,
// the clean scale, full-screen modes and the virtual-to-real conversion.

#include <gtest/gtest.h>

#include <cmath>

#include "console/cvars.h"
#include "draw2d/draw_parms.h"
#include "draw2d/drawer2d.h"
#include "draw2d/placement.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"
#include "draw_test_support.h"

using drawtest::Picture;

namespace
{
class Placement : public ::testing::Test
{
protected:
	F2DDrawer drawer{1920, 1080};
	std::unique_ptr<FGameTexture> picture = Picture(64, 32, 5, 6);
	std::unique_ptr<FGameTexture> page = Picture(320, 200);
	DrawParms parms;

	void TearDown() override
	{
		vid_allowtrueultrawide = 1;
		vid_aspect = 0;
		CleanXfac = CleanYfac = 1;
		screenDrawer.SetSize(0, 0);
		screenDrawer.fullscreenScaleMode = FSMode_ScaleToFit43;
	}

	template<class... Tags>
	bool Place(FGameTexture* texture, double x, double y, Tags... tags)
	{
		return ParseDrawTextureTagsV(&drawer, texture, x, y, &parms, DrawKind_Texture, PalEntry(0xffffffffu), 1.0,
			false, tags...);
	}
};
} // namespace

TEST_F(Placement, ScreenRatios)
{
	EXPECT_FLOAT_EQ(ActiveRatio(1920, 1080), 1920.0f / 1080.0f);
	EXPECT_EQ(AspectBaseWidth(ActiveRatio(1920, 1080)), 1280);
	EXPECT_FALSE(AspectTallerThanWide(1.7777778f));
	EXPECT_TRUE(AspectTallerThanWide(1.25f));

	const struct
	{
		int setting, index;
		float ratio;
	} forced[] = {{0, -1, 1920.0f / 1080.0f}, {1, 1, 1.7777778f}, {2, 2, 1.6f}, {3, 0, 1.3333334f}, {4, 4, 1.25f},
		{5, 3, 1.7f}, {6, 6, 2.3703704f}, {7, -1, 1920.0f / 1080.0f}};
	for (const auto& c : forced)
	{
		vid_aspect = c.setting;
		EXPECT_EQ(ActiveFakeRatio(1920, 1080), c.index) << c.setting;
		float measured = 0;
		EXPECT_FLOAT_EQ(ActiveRatio(1920, 1080, &measured), c.ratio) << c.setting;
		EXPECT_FLOAT_EQ(measured, 1920.0f / 1080.0f);
	}
}

TEST_F(Placement, Virtual320x200IsWidenedOnAWideScreen)
{
	ASSERT_TRUE(Place(page.get(), 0, 0, DrawTag_Virtual320x200, 1, DrawTag_End));
	EXPECT_NEAR(parms.posX, 240, 1e-3);
	EXPECT_NEAR(parms.destWidth, 1440, 1e-3);
	EXPECT_DOUBLE_EQ(parms.destHeight, 1080);

	ASSERT_TRUE(Place(picture.get(), 160, 100, DrawTag_Virtual320x200, 1, DrawTag_End));
	EXPECT_DOUBLE_EQ(parms.posX, 960);
	EXPECT_DOUBLE_EQ(parms.posY, 540);
}

TEST_F(Placement, UltrawideScreensAreCappedBySetting)
{
	drawer.SetSize(2560, 1080);
	vid_allowtrueultrawide = 0;
	ASSERT_TRUE(Place(page.get(), 0, 0, DrawTag_Virtual320x200, 1, DrawTag_End));
	EXPECT_DOUBLE_EQ(parms.destWidth, 1920) << "treated as 16:9";
	EXPECT_DOUBLE_EQ(parms.posX, 320);

	vid_allowtrueultrawide = -1;
	ASSERT_TRUE(Place(page.get(), 0, 0, DrawTag_Virtual320x200, 1, DrawTag_End));
	EXPECT_NEAR(parms.destWidth, 2560 * 960.0 / AspectBaseWidth(2560.0f / 1080.0f), 1e-9);
}

TEST_F(Placement, HudLayoutCountsNegativeCoordinatesFromTheFarEdge)
{
	ASSERT_TRUE(Place(picture.get(), -20, -40, DrawTag_HudLayout, 0, DrawTag_End));
	EXPECT_EQ(parms.posX, 1900);
	EXPECT_EQ(parms.posY, 1040);
	EXPECT_EQ(parms.destWidth, 64);
	EXPECT_EQ(parms.destHeight, 32);

	ASSERT_TRUE(Place(picture.get(), -20, 10, DrawTag_HudLayout, 1, DrawTag_End));
	EXPECT_EQ(parms.posX, 940);
}

TEST_F(Placement, CleanScaleCentresThe320x200Layout)
{
	CleanXfac = CleanYfac = 3;
	ASSERT_TRUE(Place(picture.get(), 170, 110, DrawTag_CleanScale, 1, DrawTag_End));
	EXPECT_EQ(parms.posX, 960 + 30);
	EXPECT_EQ(parms.posY, 540 + 30);
	EXPECT_EQ(parms.destWidth, 192);

	ASSERT_TRUE(Place(picture.get(), 170, 110, DrawTag_CleanScaleTop, 1, DrawTag_End));
	EXPECT_EQ(parms.posY, 330);

	ASSERT_TRUE(Place(picture.get(), 7, 9, DrawTag_CleanSizeOnly, 1, DrawTag_End));
	EXPECT_EQ(parms.posX, 7);
	EXPECT_EQ(parms.destHeight, 96);
}

TEST_F(Placement, FullScreenModes)
{
	ASSERT_TRUE(Place(picture.get(), 0, 0, DrawTag_FillScreenMode, 4, DrawTag_End)) << "4 is ignored as a tag";
	EXPECT_EQ(parms.placementMode, Placement_Virtual);

	// Stretching is done through the drawer's own mode.
	screenDrawer.fullscreenScaleMode = FSMode_ScaleToScreen;
	ASSERT_TRUE(Place(picture.get(), 0, 0, DrawTag_FillScreen, 1, DrawTag_End));
	EXPECT_EQ(parms.posX, 0);
	EXPECT_EQ(parms.posY, 0);
	EXPECT_EQ(parms.destWidth, 1920);
	EXPECT_EQ(parms.destHeight, 1080);
	EXPECT_EQ(parms.originLeft, 0);

	// A 320x200 page is as tall as 240 square pixels, so it is 4:3.
	screenDrawer.fullscreenScaleMode = FSMode_ScaleToFit43;
	ASSERT_TRUE(Place(page.get(), 0, 0, DrawTag_FillScreen, 1, DrawTag_End));
	EXPECT_NEAR(parms.posX, 240, 1e-3);
	EXPECT_NEAR(parms.posX + parms.destWidth, 1680, 1e-3);
	EXPECT_DOUBLE_EQ(parms.destHeight, 1080);
	EXPECT_EQ(parms.pin, -1);

	// A wide picture fills a wide screen, cropping it.
	auto wide = Picture(640, 200);
	ASSERT_TRUE(Place(wide.get(), 0, 0, DrawTag_FillScreenMode, 3, DrawTag_End));
	EXPECT_DOUBLE_EQ(parms.destHeight, 1080);
	EXPECT_GT(parms.destWidth, 1920);
}

TEST_F(Placement, FittedAreaFollowsThePin)
{
	const struct
	{
		int pin;
		double left;
	} cases[] = {{-1, 0}, {0, 240}, {1, 480}};
	for (const auto& c : cases)
	{
		ASSERT_TRUE(Place(picture.get(), 0, 0, DrawTag_VirtualWidth, 320, DrawTag_VirtualHeight, 200,
			DrawTag_FillScreenScale, 1, DrawTag_Pin, c.pin, DrawTag_End));
		EXPECT_NEAR(parms.posX, c.left, 1e-3) << c.pin;
		EXPECT_NEAR(parms.destWidth, 64 * 1440 / 320.0, 1e-3);
	}
}

TEST_F(Placement, NarrowScreenLetterboxesAWidePicture)
{
	drawer.SetSize(1024, 768);
	DoubleRect rect;
	parms.viewport.width = 1024;
	parms.viewport.height = 768;
	CalcFullscreenScale(&parms, 800, 300, FSMode_ScaleToFit43Top, rect);
	EXPECT_DOUBLE_EQ(rect.top, 0);
	EXPECT_NEAR(rect.height, 768, 0.01);
	EXPECT_NEAR(rect.width, 1024 * 800 / 400.0, 1e-3);
	CalcFullscreenScale(&parms, 800, 300, FSMode_ScaleToFit43Bottom, rect);
	EXPECT_NEAR(rect.top, 0, 0.01);

	screenDrawer.SetSize(1920, 1080);
	DoubleRect screenRect;
	GetFullscreenRect(320, 200, FSMode_ScaleToFit, &screenRect);
	EXPECT_NEAR(screenRect.left, 240, 1e-3);
	EXPECT_NEAR(screenRect.width, 1440, 1e-3);
}

TEST_F(Placement, TallScreensAreConvertedAroundTheMiddle)
{
	drawer.SetSize(1080, 1920);
	int x = 0, y = 0, w = 320, h = 200;
	VirtualToRealCoordsInt(&drawer, x, y, w, h, 320, 200, false, true);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(w, 1080);
	// (266.6667 / 0.5625) * 3 = 1422 rows of 3 stand for the 200 virtual ones.
	const double tall = std::lround((266.6667 / (1080.0f / 1920.0f)) * 3);
	EXPECT_EQ(h, int(1920 * 600 / tall + 0.5));
	EXPECT_EQ(y, int(960 - 100 * 1920 * 600 / (tall * 200) + 0.5));

	int bottomX = 0, bottomY = 0, bottomW = 320, bottomH = 200;
	VirtualToRealCoordsInt(&drawer, bottomX, bottomY, bottomW, bottomH, 320, 200, true, true);
	EXPECT_GT(bottomY, y) << "anchored to the bottom";

	// Without aspect handling the screen is taken as 4:3.
	double fx = 160, fy = 100, fw = 10, fh = 10;
	VirtualToRealCoords(&drawer, fx, fy, fw, fh, 320, 200, false, false);
	EXPECT_DOUBLE_EQ(fx, 540);
	EXPECT_DOUBLE_EQ(fy, 960);
}

TEST_F(Placement, SubViewportAndMirroredOrigin)
{
	ASSERT_TRUE(Place(picture.get(), 10, 20, DrawTag_ViewX, 100, DrawTag_ViewY, 50, DrawTag_ViewWidth, 640,
		DrawTag_ViewHeight, 400, DrawTag_VirtualWidth, 320, DrawTag_VirtualHeight, 200, DrawTag_Pin, 1,
		DrawTag_End));
	// A 320x200 area without aspect handling is doubled into the 640x400 view.
	EXPECT_DOUBLE_EQ(parms.posX, 100 + 20);
	EXPECT_DOUBLE_EQ(parms.posY, 50 + 40);
	EXPECT_DOUBLE_EQ(parms.destWidth, 128);

	ASSERT_TRUE(Place(picture.get(), 0, 0, DrawTag_MirrorX, 1, DrawTag_MirrorOffsets, 1, DrawTag_ScaleY, 0.5,
		DrawTag_End));
	EXPECT_EQ(parms.originLeft, 64 - 5);
	EXPECT_EQ(parms.originTop, 6);
	EXPECT_EQ(parms.destHeight, 16);

	ASSERT_TRUE(Place(picture.get(), 0, 0, DrawTag_OriginTopLeft, 1, DrawTag_End));
	EXPECT_EQ(parms.originLeft, 0);
	EXPECT_EQ(parms.originTop, 0);
}
