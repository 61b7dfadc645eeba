// Parsing of draw tag lists in the engine and script forms: defaults,
// refusals, the tags with unusual effects and the script aborts.

#include <gtest/gtest.h>

#include "draw2d/draw_parms.h"
#include "draw2d/drawer2d.h"
#include "draw_test_support.h"

using drawtest::AbortMessage;
using drawtest::Picture;
using drawtest::ScriptTags;
using drawtest::White;

namespace
{

class DrawTags : public ::testing::Test
{
protected:
	F2DDrawer drawer{1920, 1080};
	std::unique_ptr<FGameTexture> picture = Picture(64, 32, 5, 6);
	DrawParms parms;

	template<class... Tags>
	bool Parse(double x, double y, Tags... tags)
	{
		return ParseDrawTextureTagsV(&drawer, picture.get(), x, y, &parms, DrawKind_Texture, White, 1.0, false,
			tags...);
	}
	template<class... Tags>
	bool ParseText(Tags... tags)
	{
		return ParseDrawTextureTagsV(&drawer, nullptr, 0, 0, &parms, DrawKind_Text, White, 1.0, false, tags...);
	}
	template<class... Tags>
	bool ParseFill(PalEntry color, double alpha, Tags... tags)
	{
		return ParseDrawTextureTagsV(&drawer, nullptr, 0, 0, &parms, DrawKind_Fill, color, alpha, false, tags...);
	}
};
} // namespace

TEST_F(DrawTags, EmptyListDrawsAtDisplaySizeWithOwnOffsets)
{
	ASSERT_TRUE(Parse(100, 50, DrawTag_End));
	EXPECT_EQ(parms.destWidth, 64);
	EXPECT_EQ(parms.destHeight, 32);
	EXPECT_EQ(parms.originLeft, 5);
	EXPECT_EQ(parms.originTop, 6);
	EXPECT_EQ(parms.posX, 100);
	EXPECT_EQ(parms.posY, 50);
	EXPECT_EQ(parms.virtualWidth, 1920);
	EXPECT_EQ(parms.virtualHeight, 1080);
	EXPECT_EQ(parms.translation, -1);
	EXPECT_EQ(parms.limitRight, 1920);
	EXPECT_EQ(parms.limitBottom, 1080);
	EXPECT_TRUE(parms.style == LegacyRenderStyles[STYLE_Normal]);
}

TEST_F(DrawTags, CoordinatesBeyondTheRangeDrawNothing)
{
	struct Case
	{
		double x, y;
		bool drawn;
	};
	const Case cases[] = {
		{16383, 0, true}, {-16383, 16383, true}, {16384, 0, false}, {-16384, 0, false}, {0, -16384, false},
		{0, 16384, false},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Parse(c.x, c.y, DrawTag_End), c.drawn) << c.x << ", " << c.y;
	}
}

TEST_F(DrawTags, NullOrNullTypeTextureDrawsNothing)
{
	auto nothing = Picture(8, 8, 0, 0, TexUse_Null);
	EXPECT_FALSE(ParseDrawTextureTagsV(&drawer, nothing.get(), 0, 0, &parms, DrawKind_Texture, White, 1.0, false,
		DrawTag_End));
	EXPECT_FALSE(ParseDrawTextureTagsV(&drawer, nullptr, 0, 0, &parms, DrawKind_Texture, White, 1.0, false,
		DrawTag_End));
}

TEST_F(DrawTags, TagsWithoutValueAndUnlistedTagsKeepTheListInStep)
{
	ASSERT_TRUE(Parse(0, 0, DrawTag_ShadowOpacity, DrawTag_Opacity, 0.5, DrawTag_Unused30, 7, DrawTag_MirrorX, 1,
		DrawTag_InternalFlag, DrawTag_End));
	EXPECT_FLOAT_EQ(parms.alpha, 0.5f);
	EXPECT_EQ(parms.mirrorX, 1);
	EXPECT_TRUE(parms.burnEffect);
	EXPECT_TRUE(parms.style == LegacyRenderStyles[STYLE_Translucent]);

	ASSERT_TRUE(Parse(0, 0, DrawTag_Opacity, 3.0, DrawTag_End));
	EXPECT_FLOAT_EQ(parms.alpha, 1.0f) << "opacity is capped at 1";
}

TEST_F(DrawTags, SolidColorPicksTheDefaultStyle)
{
	ASSERT_TRUE(Parse(0, 0, DrawTag_SolidColor, -1, DrawTag_End));
	EXPECT_TRUE(parms.style == LegacyRenderStyles[STYLE_Normal]);
	EXPECT_EQ(parms.fillColor.r, 255);
	EXPECT_EQ(parms.fillColor.a, 1) << "no palette: index 1 stands for white";

	ASSERT_TRUE(Parse(0, 0, DrawTag_SolidColor, int(0xff00ff00u), DrawTag_End));
	EXPECT_TRUE(parms.style == LegacyRenderStyles[STYLE_Stencil]);
	EXPECT_EQ(parms.fillColor, PalEntry(0xff00ff00u));

	ASSERT_TRUE(Parse(0, 0, DrawTag_SolidColor, 0x00ff00, DrawTag_Opacity, 0.5, DrawTag_End));
	EXPECT_TRUE(parms.style == LegacyRenderStyles[STYLE_TranslucentStencil]);

	ASSERT_TRUE(Parse(0, 0, DrawTag_SolidColor, 0x00ff00, DrawTag_AlphaMask, 1, DrawTag_End));
	EXPECT_TRUE(parms.style == LegacyRenderStyles[STYLE_Shaded]);

	// An explicit style wins over the defaults.
	ASSERT_TRUE(Parse(0, 0, DrawTag_SolidColor, 0x00ff00, DrawTag_LegacyStyle, int(STYLE_Add), DrawTag_End));
	EXPECT_TRUE(parms.style == LegacyRenderStyles[STYLE_Add]);
	ASSERT_TRUE(Parse(0, 0, DrawTag_LegacyStyle, 99, DrawTag_End));
	EXPECT_EQ(parms.style.operation, STYLEOP_None);
}

TEST_F(DrawTags, FillDrawTakesCallerColourAndAlpha)
{
	ASSERT_TRUE(ParseFill(PalEntry(0xff102030u), 0.25, DrawTag_End));
	EXPECT_EQ(parms.fillColor, PalEntry(0xff102030u));
	EXPECT_FLOAT_EQ(parms.alpha, 0.25f);
	EXPECT_TRUE(parms.style == LegacyRenderStyles[STYLE_TranslucentStencil]);
}

TEST_F(DrawTags, VirtualScreenTags)
{
	ASSERT_TRUE(Parse(0, 0, DrawTag_Virtual320x200Bottom, 0, DrawTag_End));
	EXPECT_TRUE(parms.anchorBottom);
	EXPECT_EQ(parms.virtualWidth, 1920);

	ASSERT_TRUE(Parse(0, 0, DrawTag_Virtual320x200Bottom, 1, DrawTag_End));
	EXPECT_TRUE(parms.anchorBottom);
	EXPECT_EQ(parms.virtualWidth, 320);
	EXPECT_EQ(parms.virtualHeight, 200);

	ASSERT_TRUE(Parse(0, 0, DrawTag_VirtualWidthF, 640.0, DrawTag_VirtualHeight, 480, DrawTag_HudLayout, 1,
		DrawTag_End));
	EXPECT_EQ(parms.virtualWidth, 640);
	EXPECT_EQ(parms.virtualHeight, 480);
	EXPECT_EQ(parms.placementMode, Placement_HudLayoutCentered);
}

TEST_F(DrawTags, FillScreenScalePresets)
{
	ASSERT_TRUE(Parse(0, 0, DrawTag_FillScreenScale, 1004, DrawTag_End));
	EXPECT_EQ(parms.fullscreenMode, 5);
	EXPECT_EQ(parms.virtualWidth, 320);
	EXPECT_EQ(parms.virtualHeight, 200);
	EXPECT_EQ(parms.placementMode, Placement_Virtual);

	for (int ignored : {8, 999, -1})
	{
		ASSERT_TRUE(Parse(0, 0, DrawTag_FillScreenScale, ignored, DrawTag_End));
		EXPECT_EQ(parms.fullscreenMode, -1) << ignored;
		EXPECT_EQ(parms.virtualWidth, 1920) << ignored;
	}
}

TEST_F(DrawTags, RefusedDraws)
{
	EXPECT_FALSE(ParseText(DrawTag_TargetWidth, 10, DrawTag_End));
	EXPECT_FALSE(ParseText(DrawTag_OriginCenter, 1, DrawTag_End));
	EXPECT_FALSE(ParseText(DrawTag_Angle, 45.0, DrawTag_End));
	EXPECT_TRUE(ParseText(DrawTag_VirtualWidth, 320, DrawTag_End));
	EXPECT_TRUE(parms.textMode);

	// Full-screen placement needs a picture to size the screen by.
	EXPECT_FALSE(ParseText(DrawTag_FillScreen, 1, DrawTag_End));
	EXPECT_FALSE(ParseFill(White, 1.0, DrawTag_FillScreenMode, 2, DrawTag_End));
	EXPECT_TRUE(ParseFill(White, 1.0, DrawTag_FillScreenMode, 4, DrawTag_End)) << "above 3 it is ignored";

	drawer.SetClipRect(100, 100, 0, 50);
	EXPECT_FALSE(Parse(0, 0, DrawTag_End));
	drawer.SetClipRect(100, 100, 200, 50);
	ASSERT_TRUE(Parse(0, 0, DrawTag_ScissorLeft, 150, DrawTag_End));
	EXPECT_EQ(parms.limitLeft, 150);
	EXPECT_EQ(parms.limitRight, 300);
	EXPECT_EQ(parms.limitTop, 100);
	EXPECT_EQ(parms.limitBottom, 150);
	EXPECT_FALSE(Parse(0, 0, DrawTag_ScissorRight, 50, DrawTag_End));
	drawer.ClearClipRect();

	EXPECT_FALSE(Parse(0, 0, DrawTag_TargetWidth, 0, DrawTag_End)) << "nothing to draw at width 0";
}

TEST_F(DrawTags, TextureTagsWithoutATextureAreIgnored)
{
	// Text and fill draws have no picture to read a size, offsets or scale
	// from: the values are consumed and nothing else happens.
	ASSERT_TRUE(ParseText(DrawTag_SourceX, 5.0, DrawTag_SourceY, 6.0, DrawTag_SourceWidth, 7.0,
		DrawTag_SourceHeight, 8.0, DrawTag_Opacity, 0.5, DrawTag_End));
	EXPECT_EQ(parms.sourceX, 0);
	EXPECT_EQ(parms.sourceWidth, 1);
	EXPECT_FLOAT_EQ(parms.alpha, 0.5f);

	ASSERT_TRUE(ParseFill(White, 1.0, DrawTag_OriginCenter, 1, DrawTag_OriginCenterBottom, 1,
		DrawTag_OriginCenterScaled, 1, DrawTag_MirrorY, 1, DrawTag_End));
	EXPECT_EQ(parms.originTop, DrawParmsUnset);
	EXPECT_EQ(parms.mirrorY, 1);

	// With a picture the same tags measure it.
	ASSERT_TRUE(Parse(0, 0, DrawTag_SourceX, 16.0, DrawTag_OriginCenterScaled, 1, DrawTag_End));
	EXPECT_DOUBLE_EQ(parms.sourceX, 0.25);
	EXPECT_EQ(parms.originLeft, 32 + 5);
	EXPECT_EQ(parms.originTop, 16 + 6);
}

TEST_F(DrawTags, ScriptListReadsIntsAndConvertsThemToFloats)
{
	ScriptTags tags;
	tags.Float(0.5).Tag(DrawTag_MirrorX).Int(1).Tag(DrawTag_ScaleX).Int(2).Tag(DrawTag_End);
	ASSERT_TRUE(ParseDrawTextureTags(&drawer, picture.get(), 0, 0, DrawTag_Opacity, tags.List(), &parms,
		DrawKind_Texture));
	EXPECT_FLOAT_EQ(parms.alpha, 0.5f);
	EXPECT_EQ(parms.mirrorX, 1);
	EXPECT_EQ(parms.destWidth, 128);

	// An exhausted list ends the tags.
	ScriptTags shortList;
	shortList.Int(1);
	ASSERT_TRUE(ParseDrawTextureTags(&drawer, picture.get(), 0, 0, DrawTag_MirrorY, shortList.List(), &parms,
		DrawKind_Texture));
	EXPECT_EQ(parms.mirrorY, 1);

	ScriptTags empty;
	EXPECT_EQ(ListGetInt(empty.List()), 0);
}

TEST_F(DrawTags, ScriptListAbortsOnValuesOfTheWrongType)
{
	struct Case
	{
		uint32_t firstTag;
		ScriptTags tags;
		const char* message;
	};
	std::vector<Case> cases(4);
	cases[0] = {DrawTag_Unused30, {}, "Invalid parameter in draw function, int expected"};
	cases[0].tags.String();
	cases[1] = {DrawTag_Opacity, {}, "Invalid parameter in draw function, float expected"};
	cases[1].tags.String();
	cases[2] = {DrawTag_SpecialColormap, {}, "Invalid tag in draw function"};
	cases[2].tags.Int(0);
	cases[3] = {DrawTag_MirrorX, {}, "Invalid parameter in draw function, int expected"};
	cases[3].tags.Float(1.0);
	for (Case& c : cases)
	{
		const std::string message = AbortMessage([&] {
			ParseDrawTextureTags(&drawer, picture.get(), 0, 0, c.firstTag, c.tags.List(), &parms, DrawKind_Texture);
		});
		EXPECT_EQ(message, std::string("VM execution aborted: ") + c.message);
	}
}
