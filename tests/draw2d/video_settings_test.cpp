// The settings the 2D drawing reads: their limits, and the view-size flag
// their changes raise.

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "draw2d/draw_parms.h"
#include "draw2d/drawer2d.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"
#include "draw_test_support.h"

TEST(VideoSettings, LimitsAndViewSizeFlag)
{
	FBaseCVar::EnableCallbacks();
	viewSizeChanged = false;
	uiscale = -3;
	EXPECT_EQ(uiscale, 0);
	uiscale = 2;
	EXPECT_TRUE(viewSizeChanged);
	uiscale = 0;

	for (auto* setting : {&vid_aspect, &vid_allowtrueultrawide})
	{
		viewSizeChanged = false;
		const int old = *setting;
		*setting = 0;
		EXPECT_TRUE(viewSizeChanged);
		*setting = old;
	}

	transsouls = 0.1f;
	EXPECT_FLOAT_EQ(transsouls, 0.25f);
	transsouls = 2.0f;
	EXPECT_FLOAT_EQ(transsouls, 1.0f);
	transsouls = 0.5f;
	FBaseCVar::DisableCallbacks();

	// Styles that ask for it draw at the setting's translucency.
	F2DDrawer drawer(320, 200);
	auto picture = drawtest::Picture(16, 16);
	DrawParms parms;
	ASSERT_TRUE(ParseDrawTextureTagsV(&drawer, picture.get(), 0, 0, &parms, DrawKind_Texture, PalEntry(0xffffffffu),
		1.0, false, DrawTag_LegacyStyle, int(STYLE_SoulTrans), DrawTag_End));
	drawer.AddTexture(picture.get(), parms);
	EXPECT_EQ(drawer.vertices[0].color.a, 127);
	transsouls = 0.75f;

	EXPECT_FLOAT_EQ(ViewportPixelAspect(), 1.0f);
}
