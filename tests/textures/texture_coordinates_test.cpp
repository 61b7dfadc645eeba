// Texture coordinates of walls: units per texture at the side's scale,
// offsets in texels or world units, and render targets drawn upside down.

#include <gtest/gtest.h>

#include <memory>

#include "textures/textures.h"

namespace
{

TEST(TexCoordInfo, UnitsFollowTheTextureAndSideScales)
{
	FGameTexture flat(std::make_unique<FTexture>(128, 128), "BIGFLAT", TexUse_Flat);
	flat.SetScale(2, 2);
	flat.SetDisplaySize(64, 64);
	flat.SetFlags(GTex_WorldPanning);

	FTexCoordInfo info;
	info.GetFromTexture(&flat, 1, 1, false);
	EXPECT_EQ(info.UnitsWide, 64);
	EXPECT_EQ(info.UnitsHigh, 64);
	EXPECT_EQ(info.Scale[0], 2.f);
	EXPECT_EQ(info.SourceWidth, 128);
	EXPECT_TRUE(info.WorldPanning);
	EXPECT_EQ(info.TextureOffset(10), 10.f) << "world panning offsets are world units";
	EXPECT_EQ(info.TextureAdjustWidth(), 64.f);

	FGameTexture wall(std::make_unique<FTexture>(100, 30), "WALL", TexUse_Wall);
	info.GetFromTexture(&wall, 3, 0.5f, false);
	EXPECT_EQ(info.UnitsWide, 34) << "rounded up";
	EXPECT_EQ(info.UnitsHigh, 60);
	EXPECT_EQ(info.Scale[0], 3.f);
	EXPECT_EQ(info.ExtraScale[1], 0.5f);
	EXPECT_FALSE(info.WorldPanning);
	EXPECT_EQ(info.TextureOffset(9), 3.f);
	EXPECT_EQ(info.RowOffset(9), 18.f);
	EXPECT_EQ(info.TextureAdjustWidth(), 100.f);

	info.GetFromTexture(&wall, 4, 1, true);
	EXPECT_TRUE(info.WorldPanning);
	EXPECT_EQ(info.TextureAdjustWidth(), 25.f);

	FGameTexture canvas(std::make_unique<FCanvasTexture>(64, 32), "CAMERA", TexUse_Wall);
	info.GetFromTexture(&canvas, 1, 1, false);
	EXPECT_EQ(info.UnitsHigh, -32);
	EXPECT_EQ(info.Scale[1], -1.f);
	EXPECT_EQ(info.RowOffset(5), 5.f);
}

} // namespace
