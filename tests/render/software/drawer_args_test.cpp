// The drawer records' rules: which drawer and blend rows a style picks, and
// which colormap level a record draws through.

#include <gtest/gtest.h>

#include <cmath>

#include "render/software/drawer_args.h"
#include "render/software/light_visibility.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/shade_tables.h"
#include "textures/color_tables.h"
#include "textures/palette.h"
#include "utility/render_style.h"

#include "render/software/drawer_fixture.h"

using namespace swrenderer;

namespace
{

struct BlendCase
{
	const char* name;
	int op, fg, bg, flags;
	bool visible;
	SpriteDrawerFunc drawer;
	uint32_t* srcRow;
	uint32_t* destRow;
};

TEST(SpriteStyleSelection, BlendFunctionsFollowOperationAndLevels)
{
	const BlendCase cases[] = {
		{ "subtract stays visible at 0 / 1", 2, 0, 0x10000, 0, true, &SWPixelFormatDrawers::DrawSubClampColumn,
			AlphaColorPackCoarse[0], AlphaColorPackCoarse[64] },
		{ "add invisible at 0 / 1", 1, 0, 0x10000, 0, false, nullptr, nullptr, nullptr },
		{ "reverse subtract invisible at 0 / 1", 3, 0, 0x10000, 0, false, nullptr, nullptr, nullptr },
		{ "opaque add draws plainly", 1, 0x10000, 0, 0, true, &SWPixelFormatDrawers::DrawColumn, nullptr, nullptr },
		{ "half and half takes fine rows", 1, 0x8000, 0x8000, 0, true, &SWPixelFormatDrawers::DrawAddColumn,
			AlphaColorPack[32], AlphaColorPack[32] },
		{ "sum above one clamps on coarse rows", 1, 0x10000, 0x10000, 0, true,
			&SWPixelFormatDrawers::DrawAddClampColumn, AlphaColorPackCoarse[64], AlphaColorPackCoarse[64] },
		{ "fill colour form", 3, 0x10000, 0x8000, STYLEF_ColorIsFixed, true,
			&SWPixelFormatDrawers::FillRevSubClampColumn, AlphaColorPackCoarse[64], AlphaColorPackCoarse[32] },
		{ "inverted source takes the inverse rows", 1, 0x4000, 0x4000, STYLEF_InvertSource, true,
			&SWPixelFormatDrawers::DrawAddColumn, AlphaColorPackInverse[16], AlphaColorPackCoarse[16] },
		{ "unknown operation draws nothing", 9, 0x8000, 0x8000, 0, false, nullptr, nullptr, nullptr },
	};
	for (const BlendCase& c : cases)
	{
		SpriteDrawerArgs args;
		args.drawer = nullptr;
		EXPECT_EQ(args.SetBlendFunc(c.op, c.fg, c.bg, c.flags), c.visible) << c.name;
		if (c.drawer != nullptr)
		{
			EXPECT_TRUE(args.Drawer() == c.drawer) << c.name;
		}
		if (c.srcRow != nullptr)
		{
			EXPECT_EQ(args.srcBlend, c.srcRow) << c.name;
			EXPECT_EQ(args.destBlend, c.destRow) << c.name;
			EXPECT_EQ(args.srcAlpha, c.fg) << c.name;
			EXPECT_EQ(args.destAlpha, c.bg) << c.name;
		}
	}

	SpriteDrawerArgs translated;
	uint8_t table[256] = {};
	translated.SetTranslationMap(table);
	EXPECT_TRUE(translated.SetBlendFunc(1, 0x8000, 0x8000, 0));
	EXPECT_TRUE(translated.Drawer() == &SWPixelFormatDrawers::DrawTranslatedAddColumn);
	EXPECT_TRUE(translated.needsPaletteInput);

	const int a = 0x3000;
	const int expected[] = { 0, 0x10000, a, 0x10000 - a, 0 };
	for (int mode = 0; mode < 5; mode++)
		EXPECT_EQ(SpriteDrawerArgs::GetAlpha(mode, a), expected[mode]) << "alpha mode " << mode;
}

TEST(SpriteStyleSelection, ShadedAndShadowStyles)
{
	swtest::BuildFixturePalette();
	swtest::FixtureColormap fixture;
	ColormapLight light;
	light.baseColormap = &fixture.colormap;
	light.colormapNum = 3;

	SpriteDrawerArgs shaded;
	EXPECT_FALSE(shaded.SetStyle(nullptr, LegacyRenderStyles[STYLE_Shaded], 0x0FFF, FTranslationID(), 0x05000000, light))
		<< "a shaded style below 0x1000 draws nothing";
	EXPECT_TRUE(shaded.SetStyle(nullptr, LegacyRenderStyles[STYLE_Shaded], 0x8000, FTranslationID(), 0x05000000, light));
	EXPECT_TRUE(shaded.Drawer() == &SWPixelFormatDrawers::DrawShadedColumn);
	EXPECT_EQ(shaded.color, 5u) << "entry color >> 24 of the light's first level";
	EXPECT_EQ(shaded.baseColormap, static_cast<FSWColormap*>(&ShadeFakeColormap[8]));
	EXPECT_EQ(shaded.shade, 3 << 16);
	EXPECT_TRUE(shaded.needsPaletteInput);

	ColormapLight unlit;
	SpriteDrawerArgs noColormap;
	EXPECT_FALSE(
		noColormap.SetStyle(nullptr, LegacyRenderStyles[STYLE_AddShaded], 0x8000, FTranslationID(), 0, unlit));

	SpriteDrawerArgs shadow;
	EXPECT_TRUE(shadow.SetStyle(nullptr, LegacyRenderStyles[STYLE_Shadow], 0x10000, FTranslationID(), 0x00FFFFFF, light));
	EXPECT_EQ(shadow.srcColor, 0u) << "a shadow is drawn in black";
	EXPECT_EQ(shadow.fillColorArgb, 0x55000000u) << "alpha 0x5555 in the fill colour";
	EXPECT_EQ(shadow.srcAlpha, 0x5555);
	EXPECT_EQ(shadow.destAlpha, 0x10000 - 0x5555);
	EXPECT_TRUE(shadow.Drawer() == &SWPixelFormatDrawers::FillAddColumn);
	EXPECT_EQ(shadow.baseColormap, &identitycolormap);

	SpriteDrawerArgs fuzzy;
	EXPECT_TRUE(fuzzy.SetStyle(nullptr, LegacyRenderStyles[STYLE_Fuzzy], 0x10000, FTranslationID(), 0, light));
	EXPECT_TRUE(fuzzy.Drawer() == &SWPixelFormatDrawers::DrawFuzzColumn);
}

TEST(WallAndSpanStyleSelection, AlphaAndAdditiveChooseTheRows)
{
	WallDrawerArgs wall;
	wall.SetStyle(true, false, 0x10000, false);
	EXPECT_TRUE(wall.Drawer() == &SWPixelFormatDrawers::DrawWallMasked);
	wall.SetStyle(false, false, 0x8000, false);
	EXPECT_TRUE(wall.Drawer() == &SWPixelFormatDrawers::DrawWallAdd);
	EXPECT_EQ(wall.srcBlend, AlphaColorPack[32]);
	EXPECT_EQ(wall.destAlpha, 0x8000);
	wall.SetStyle(false, true, 0x4000, false);
	EXPECT_TRUE(wall.Drawer() == &SWPixelFormatDrawers::DrawWallAddClamp);
	EXPECT_EQ(wall.destBlend, AlphaColorPackCoarse[64]);
	EXPECT_EQ(wall.destAlpha, 0x10000);
	wall.SetStyle(false, false, 0xC000, true);
	EXPECT_TRUE(wall.Drawer() == &SWPixelFormatDrawers::DrawWallAddClamp) << "dynamic lights need the clamped add";
	EXPECT_EQ(wall.destBlend, AlphaColorPackCoarse[16]);

	SpanDrawerArgs span;
	EXPECT_TRUE(span.Drawer() == &SWPixelFormatDrawers::DrawSpan);
	span.SetStyle(true, false, 0x8000, nullptr, CameraLight());
	EXPECT_TRUE(span.Drawer() == &SWPixelFormatDrawers::DrawSpanMaskedTranslucent);
	span.SetStyle(false, true, 0x8000, nullptr, CameraLight());
	EXPECT_TRUE(span.Drawer() == &SWPixelFormatDrawers::DrawSpanAddClamp);
	EXPECT_EQ(span.destAlpha, 0x10000);
}

TEST(DrawerColormap, LevelFromShadeAndLight)
{
	swtest::FixtureColormap fixture;
	uint8_t translation[256] = {};
	DrawerArgs args;
	args.SetTranslationMap(translation);
	EXPECT_EQ(args.Colormap(nullptr), translation) << "no base colormap: the translation is the colormap";

	args.SetBaseColormap(&fixture.colormap);
	struct Case
	{
		float light;
		int shade;
		int level;
	} cases[] = {
		{ 0.0f, 5 << 16, 5 },
		{ 2.5f, 10 << 16, 7 },
		{ std::nanf(""), 30 << 16, 6 },
		{ 100.0f, 30 << 16, 6 },
		{ 0.0f, -5 << 16, 0 },
		{ 0.0f, 40 << 16, 31 },
	};
	for (const Case& c : cases)
	{
		args.SetLight(c.light, c.shade);
		EXPECT_EQ(args.Colormap(nullptr), fixture.maps.data() + c.level * 256) << c.light << " " << (c.shade >> 16);
	}

	const ColormapShadeConstants plain = args.ColormapConstants();
	EXPECT_TRUE(plain.simpleShade);
	EXPECT_EQ(plain.lightRed, 256);
	fixture.colormap.fadeColor = 0x00102030;
	fixture.colormap.desaturation = -300;
	const ColormapShadeConstants tinted = args.ColormapConstants();
	EXPECT_FALSE(tinted.simpleShade);
	EXPECT_EQ(tinted.fadeGreen, 0x20);
	EXPECT_EQ(tinted.desaturate, (255 * 255) >> 8);
}

}
