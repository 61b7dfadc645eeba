// The 8-bit drawers on a fixture palette: packed and true-RGB blends against
// a model of the channel arithmetic, the wall column walk and its split at
// texture wraps, dynamic wall lights, fuzz and masked picture columns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "level/dynamic_light.h"
#include "render/software/palette_drawers.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/software_texture.h"
#include "render/software/texture_fixture.h"

#include "render/software/drawer_fixture.h"

using namespace swrenderer;

namespace
{

uint8_t identity[256];
struct IdentityInit
{
	IdentityInit()
	{
		for (int i = 0; i < 256; i++)
			identity[i] = uint8_t(i);
	}
} identityInit;

// One packed field as the blend rows hold it: coarse rows 1..63 drop the
// low bit of red and blue.
int Field(int level, int channel, bool coarse, bool green)
{
	int value = (level * channel) >> 4;
	if (coarse && !green && level > 0 && level < 64)
		value &= ~1;
	return value;
}

enum ModelOp
{
	ModelAdd,
	ModelAddClamp,
	ModelSub,
	ModelRevSub
};

// The palette index the packed blend of source and destination gives,
// channel by channel in five bits.
uint8_t PackedModel(ModelOp op, int fgLevel, int bgLevel, bool coarse, uint8_t src, uint8_t dst)
{
	const PalEntry s = GPalette.GameColors[src];
	const PalEntry d = GPalette.GameColors[dst];
	auto channel = [&](int sc, int dc, bool green) {
		const int f = Field(fgLevel, sc, coarse, green);
		const int b = Field(bgLevel, dc, coarse, green);
		int v;
		switch (op)
		{
		case ModelAdd: v = (f + b) >> 5; break;
		case ModelAddClamp: v = std::min((f + b) >> 5, 31); break;
		case ModelSub: v = std::max(f - b, 0) >> 5; break;
		default: v = std::max(b - f, 0) >> 5; break;
		}
		return v & 31;
	};
	return RGB32k[(channel(s.r, d.r, false) << 10) | (channel(s.g, d.g, true) << 5) | channel(s.b, d.b, false)];
}

class PaletteDrawers : public swtest::DrawerTest
{
protected:
	void DrawOne(SpriteDrawerArgs& args, uint8_t texel, uint8_t destination)
	{
		Pixel8(0, 0) = destination;
		source[0] = texel;
		args.source = source;
		args.SetTranslationMap(identity);
		args.baseColormap = nullptr;
		args.textureFrac = 0;
		args.textureStep = 0;
		args.count = 1;
		args.SetDest(thread.viewport.get(), 0, 0);
		args.DrawColumn(&thread);
	}
	uint8_t source[4] = {};
};

TEST_F(PaletteDrawers, PackedBlendsEqualTheChannelModel)
{
	MakeCanvas(4, 4, false);
	struct Mode
	{
		const char* name;
		int op, fg, bg;
		ModelOp model;
		bool coarse;
	} modes[] = {
		{ "add", 1, 0x8000, 0x8000, ModelAdd, false },
		{ "add clamped", 1, 0x10000, 0x10000, ModelAddClamp, true },
		{ "subtract", 2, 0x10000, 0x10000, ModelSub, true },
		{ "reverse subtract", 3, 0x10000, 0x8000, ModelRevSub, true },
		{ "subtract, partial", 2, 0xC000, 0x4000, ModelSub, true },
	};
	const std::pair<uint8_t, uint8_t> pairs[] = { { 10, 200 }, { 200, 10 }, { 128, 128 }, { 255, 1 }, { 1, 255 }, { 37, 91 } };
	for (const Mode& mode : modes)
	{
		for (const auto& [src, dst] : pairs)
		{
			SpriteDrawerArgs args;
			ASSERT_TRUE(args.SetBlendFunc(mode.op, mode.fg, mode.bg, 0));
			DrawOne(args, src, dst);
			EXPECT_EQ(Pixel8(0, 0), PackedModel(mode.model, mode.fg >> 10, mode.bg >> 10, mode.coarse, src, dst))
				<< mode.name << " of " << int(src) << " over " << int(dst);
		}
	}

	SpriteDrawerArgs fill;
	ASSERT_TRUE(fill.SetBlendFunc(1, 0x8000, 0x8000, STYLEF_ColorIsFixed));
	fill.srcColorBlend = AlphaColorPack[32][77];
	DrawOne(fill, 0, 150);
	EXPECT_EQ(Pixel8(0, 0), PackedModel(ModelAdd, 32, 32, false, 77, 150)) << "fill colour add";
}

TEST_F(PaletteDrawers, TrueRgbBlendsSaturateBeforeTheCube)
{
	MakeCanvas(4, 4, false);
	r_blendmethod = true;
	struct Case
	{
		int op, fg, bg;
		uint8_t src, dst;
	} cases[] = {
		{ 1, 0x10000, 0x10000, 255, 250 },
		{ 1, 0x8000, 0x8000, 40, 90 },
		{ 2, 0x10000, 0x10000, 40, 90 },
		{ 3, 0x10000, 0x8000, 40, 200 },
	};
	for (const Case& c : cases)
	{
		SpriteDrawerArgs args;
		ASSERT_TRUE(args.SetBlendFunc(c.op, c.fg, c.bg, 0));
		DrawOne(args, c.src, c.dst);
		const PalEntry s = GPalette.GameColors[c.src];
		const PalEntry d = GPalette.GameColors[c.dst];
		auto channel = [&](int sc, int dc) {
			const int v = c.op == 1 ? (c.fg * sc + c.bg * dc) >> 18
				: c.op == 2			? (c.fg * sc - c.bg * dc) >> 18
									: (c.bg * dc - c.fg * sc) >> 18;
			return std::clamp(v, 0, 63);
		};
		EXPECT_EQ(Pixel8(0, 0), RGB256k[(channel(s.r, d.r) << 12) | (channel(s.g, d.g) << 6) | channel(s.b, d.b)])
			<< "op " << c.op << " of " << int(c.src) << " over " << int(c.dst);
	}
	r_blendmethod = false;
}

// A wall over a canvas of width × height whose column x samples texture
// column (x + 0.5) × uPerColumn and whose row y samples v0 + y × vPerRow.
struct FixtureWall
{
	FixtureWall(RenderViewport* viewport, int width, int height, int textureWidth, int textureHeight, int fracBits)
		: top(size_t(width), 0), bottom(size_t(width), int16_t(height)), pixels(size_t(textureWidth * textureHeight))
	{
		for (int c = 0; c < textureWidth; c++)
			for (int r = 0; r < textureHeight; r++)
				pixels[size_t(c * textureHeight + r)] = uint8_t((c * 100 + r) % 251 + 1);
		args.SetDest(viewport);
		args.x1 = 0;
		args.x2 = width;
		args.columnTop = top.data();
		args.columnBottom = bottom.data();
		args.textureWidth = textureWidth;
		args.textureHeight = textureHeight;
		args.textureFracBits = fracBits;
		args.texturePixels = pixels.data();
		args.SetTranslationMap(identity);
		args.textureMapping.invZ = 1;
		args.centerY = 0;
		args.drawer = &SWPixelFormatDrawers::DrawWall;
	}
	void Map(double uPerColumn, double v0, double vPerRow)
	{
		args.textureMapping.uOverZStepX = float(uPerColumn);
		args.textureMapping.vOverZ = float(v0 - 0.5 * vPerRow);
		args.textureMapping.vOverZStepY = float(vPerRow);
	}
	// The texture row a pixel should show: the position reduced into the
	// texture, at row centres so that rounding cannot move it.
	static int ModelRow(double v0, double vPerRow, int y, int height)
	{
		double v = v0 + y * vPerRow;
		v -= std::floor(v);
		return std::min(int(v * height), height - 1);
	}
	std::vector<int16_t> top;
	std::vector<int16_t> bottom;
	std::vector<uint8_t> pixels;
	WallDrawerArgs args;
};

TEST_F(PaletteDrawers, WallColumnsRepeatTextureRowsForEveryStep)
{
	struct Case
	{
		const char* name;
		int height, fracBits;
		double rowsPerScreenRow;
	} cases[] = {
		{ "72 rows, one per row", 72, 25, 1.0 },
		{ "72 rows, negative step", 72, 25, -1.0 },
		{ "72 rows, three heights and 5 rows per row", 72, 25, 3 * 72 + 5.0 },
		{ "72 rows, negative three heights", 72, 25, -(3 * 72 + 5.0) },
		{ "64 rows, negative step", 64, 26, -3.0 },
		{ "64 rows, three heights per row", 64, 26, 3 * 64 + 7.0 },
	};
	for (const Case& c : cases)
	{
		MakeCanvas(2, 200, false);
		Fill8(0);
		FixtureWall wall(thread.viewport.get(), 2, 200, 1, c.height, c.fracBits);
		const double v0 = 0.5 / c.height;
		wall.Map(0, v0, c.rowsPerScreenRow / c.height);
		wall.args.DrawWall(&thread);
		int wrong = 0;
		for (int y = 0; y < 200; y++)
		{
			const int row = FixtureWall::ModelRow(v0, c.rowsPerScreenRow / c.height, y, c.height);
			if (Pixel8(0, y) != wall.pixels[size_t(row)] && wrong++ < 3)
				ADD_FAILURE() << c.name << ": row " << y << " shows " << int(Pixel8(0, y)) << ", texture row " << row
							  << " is " << int(wall.pixels[size_t(row)]);
		}
		EXPECT_EQ(wrong, 0) << c.name;
	}

	// From screen row 72 on, a 72-row texture repeats exactly.
	MakeCanvas(1, 200, false);
	FixtureWall wall(thread.viewport.get(), 1, 200, 1, 72, 25);
	wall.Map(0, 0.5 / 72, 1.0 / 72);
	wall.args.DrawWall(&thread);
	for (int y = 72; y < 200; y++)
		ASSERT_EQ(Pixel8(0, y), Pixel8(0, y - 72)) << "row " << y;
	EXPECT_EQ(Pixel8(0, 71), wall.pixels[71]);

	// No step: one texel down the whole column.
	Fill8(0);
	wall.Map(0, 10.5 / 72, 0);
	wall.args.DrawWall(&thread);
	for (int y = 0; y < 200; y++)
		ASSERT_EQ(Pixel8(0, y), wall.pixels[10]) << "row " << y;
}

TEST_F(PaletteDrawers, SkippedColumnsStillAdvanceCoordinatesAndLight)
{
	MakeCanvas(3, 4, false);
	Fill8(0);
	FixtureWall wall(thread.viewport.get(), 3, 4, 3, 4, 30);
	wall.Map(1.0 / 3, 0.5 / 4, 1.0 / 4);
	wall.args.SetBaseColormap(&fixtureColormap.colormap);
	wall.args.shade = 20 << 16;
	wall.args.lightLeft = 0;
	wall.args.lightStep = 1;
	wall.bottom[1] = 0;
	wall.args.DrawWall(&thread);
	for (int y = 0; y < 4; y++)
	{
		EXPECT_EQ(Pixel8(0, y), uint8_t(wall.pixels[size_t(y)] + 20)) << "column 0 at level 20";
		EXPECT_EQ(Pixel8(1, y), 0) << "column 1 has no rows";
		EXPECT_EQ(Pixel8(2, y), uint8_t(wall.pixels[size_t(2 * 4 + y)] + 18)) << "column 2: texture column 2, level 18";
	}
}

TEST_F(PaletteDrawers, BadWallArgumentsStayInsideTheCanvas)
{
	MakeCanvas(4, 8, false);
	Fill8(0);
	FixtureWall wall(thread.viewport.get(), 4, 8, 1, 8, 29);
	wall.Map(0, 0.5 / 8, 1.0 / 8);
	wall.top = { -50, 0, 3, 0 };
	wall.bottom = { 300, 8, 2, 8 };
	wall.args.x1 = -3;
	wall.args.x2 = 4;
	wall.args.textureFracBits = 40;
	wall.args.DrawWall(&thread);
	EXPECT_EQ(Pixel8(2, 5), 0) << "bottom above top draws nothing";
	EXPECT_NE(Pixel8(0, 7), 0) << "the clipped column is drawn up to the canvas";

	wall.args.texturePixels = nullptr;
	wall.args.DrawWall(&thread);
	wall.args.viewport = nullptr;
	wall.args.DrawWall(&thread);
}

class WallLights : public swtest::DrawerTest
{
protected:
	void SetUp() override
	{
		swtest::DrawerTest::SetUp();
		MakeCanvas(100, 50, false);
		wall.centerX = 50;
		wall.centerY = 25;
		wall.invZToScale = 50;
		wall.viewCos = 1;
		wall.viewTanCos = 1;
		wall.wallCoords.leftView = { -10, 10 };
		wall.wallCoords.rightView = { 10, 10 };
		wall.wallCoords.depthLeft = 10;
		wall.wallCoords.depthRight = 10;
		wall.wallCoords.screenLeft = 0;
		wall.wallCoords.screenRight = 100;
		column.normal[0] = 0;
		column.normal[1] = -1;
	}
	void AddLight(double x, double y, double z, float radius, uint32_t flags)
	{
		auto light = std::make_unique<FDynamicLight>();
		light->Pos = { x, y, z };
		light->intensity = radius;
		light->active = true;
		light->lightFlags = flags;
		auto node = std::make_unique<FLightNode>();
		node->lightsource = light.get();
		node->nextLight = wall.lightList;
		wall.lightList = node.get();
		lights.push_back(std::move(light));
		nodes.push_back(std::move(node));
	}
	// View x of column x at depth 10.
	static double ColumnViewX(int x) { return (x + 0.5 - 50) * 10 / 50; }

	WallDrawerArgs wall;
	WallColumnDrawerArgs column;
	std::vector<std::unique_ptr<FDynamicLight>> lights;
	std::vector<std::unique_ptr<FLightNode>> nodes;
};

TEST_F(WallLights, DistanceFacingAndCountLimitWhichLightsReachAColumn)
{
	SWPalDrawers& drawers = static_cast<SWPalDrawers&>(*thread.palDrawers);
	const double x = ColumnViewX(40);
	AddLight(x, 8, 0, 10, 0);             // near, in front
	AddLight(x + 19, 10, 0, 10, 0);       // just inside twice the radius
	AddLight(x + 21, 10, 0, 10, 0);       // beyond twice the radius
	AddLight(x, 12, 0, 10, LF_ATTENUATE); // behind, facing away
	AddLight(x, 12, 0, 10, 0);            // behind, no facing test
	drawers.SetLights(column, 40, 25, wall);
	EXPECT_EQ(column.lightCount, 3);
	for (int i = 0; i < column.lightCount; i++)
		EXPECT_LE(column.lights[i].a, 4.0f * 100.0f);
	EXPECT_FLOAT_EQ(column.viewPos[1], 10.0f);
	EXPECT_FLOAT_EQ(column.viewPosStep[2], -10.0f / 50.0f);

	// At twice the radius a light adds nothing to any pixel.
	uint32_t red, green, blue;
	column.lightCount = 1;
	column.lights[0] = { 0xFFFFFF, 400.0f, 0.0f, 0.0f, 128.0f / 10.0f };
	WallLightSums(column, 0.0f, red, green, blue);
	EXPECT_EQ(red + green + blue, 0u);
	column.lights[0].a = 0;
	WallLightSums(column, 0.0f, red, green, blue);
	EXPECT_EQ(red, 255u) << "full strength at the light";

	for (int i = 0; i < 20; i++)
		AddLight(x, 9, 0, 10, 0);
	drawers.SetLights(column, 40, 25, wall);
	EXPECT_EQ(column.lightCount, 16);
}

TEST_F(WallLights, MirroredWallsLightTheMirroredColumn)
{
	SWPalDrawers& drawers = static_cast<SWPalDrawers&>(*thread.palDrawers);
	AddLight(ColumnViewX(80), 9.5, 0, 1, 0); // reaches only near column 80
	drawers.SetLights(column, 19, 25, wall);
	EXPECT_EQ(column.lightCount, 0);
	wall.mirror = 1;
	drawers.SetLights(column, 19, 25, wall);
	EXPECT_EQ(column.lightCount, 1) << "column 19 mirrors to column 80";
}

TEST_F(PaletteDrawers, DynamicLightBrightensWallPixels)
{
	MakeCanvas(1, 4, false);
	FixtureWall wall(thread.viewport.get(), 1, 4, 1, 4, 30);
	wall.Map(0, 0.5 / 4, 1.0 / 4);
	wall.args.wallCoords.depthLeft = wall.args.wallCoords.depthRight = 1;
	wall.args.wallCoords.screenRight = 1;
	wall.args.wallCoords.rightView = { 1, 0 };
	wall.args.centerX = 0.5f;
	wall.args.invZToScale = 1;
	FDynamicLight light;
	light.Pos = { 0, 1, 0 };
	light.intensity = 1000;
	light.active = true;
	light.colorArgs[0] = 255;
	light.colorArgs[1] = 0;
	light.colorArgs[2] = 0;
	FLightNode node;
	node.lightsource = &light;
	wall.args.lightList = &node;
	wall.args.viewTanCos = 1;
	wall.args.viewCos = 1;
	r_dynlights = true;
	wall.args.DrawWall(&thread);
	const WallColumnDrawerArgs& column = thread.palDrawers->wallColumn;
	ASSERT_EQ(column.lightCount, 1);
	uint32_t red, green, blue;
	WallLightSums(column, column.viewPos[2], red, green, blue);
	ASSERT_GT(red, 0u);
	EXPECT_EQ(green + blue, 0u);
	const PalEntry texel = GPalette.GameColors[wall.pixels[0]];
	const uint32_t r = std::min<uint32_t>(texel.r + ((red * texel.r) >> 8), 255) >> 2;
	EXPECT_EQ(Pixel8(0, 0), RGB256k[(r << 12) | ((texel.g >> 2) << 6) | (texel.b >> 2)]);
}

TEST_F(PaletteDrawers, FuzzAdvancesItsPositionByTheRowsDrawn)
{
	MakeCanvas(4, 64, false);
	Fill8(100);
	R_InitFuzzTable(0);
	const bool scaled = r_fuzzscale;
	r_fuzzscale = false;
	uint8_t* savedMaps = colormapTable.maps;
	colormapTable.maps = fixtureColormap.maps.data();
	fuzzviewheight = 40;
	fuzzpos = 45;

	SpriteDrawerArgs args;
	args.viewport = thread.viewport.get();
	args.x = 1;
	args.y1 = 0;
	args.y2 = 9;
	thread.palDrawers->DrawFuzzColumn(args);
	EXPECT_EQ(fuzzpos.load(), (45 + 9) % 50) << "rows 1..9: row 0 is never touched";
	EXPECT_EQ(Pixel8(1, 0), 100);
	for (int y = 1; y <= 9; y++)
		EXPECT_EQ(Pixel8(1, y), uint8_t(100 + fuzzoffset[(45 + y - 1) % 50])) << "row " << y;

	args.y1 = 1;
	args.y2 = 10;
	fuzzpos = 3;
	thread.palDrawers->DrawFuzzColumn(args);
	EXPECT_EQ(fuzzpos.load(), 13);

	args.y1 = 41;
	args.y2 = 60;
	thread.palDrawers->DrawFuzzColumn(args);
	EXPECT_EQ(fuzzpos.load(), 13) << "wholly below the fuzz height: nothing";
	EXPECT_EQ(Pixel8(1, 41), 100);

	colormapTable.maps = savedMaps;
	r_fuzzscale = scaled;
}

TEST(FuzzPosition, RenderThreadsAdvancingAtOnceLoseNoRows)
{
	const int savedHeight = fuzzviewheight;
	fuzzviewheight = 40;
	fuzzpos = 7;
	constexpr int Threads = 4;
	constexpr int Columns = 2001;
	std::vector<std::thread> threads;
	for (int t = 0; t < Threads; t++)
	{
		threads.emplace_back([] {
			SpriteDrawerArgs column;
			column.y1 = 1;
			column.y2 = 3;
			for (int i = 0; i < Columns; i++)
				R_UpdateFuzzPos(column);
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(fuzzpos.load(), (7 + Threads * Columns * 3) % 50) << "every thread's three rows per column count";
	fuzzviewheight = savedHeight;
}

class MaskedColumns : public swtest::DrawerTest
{
protected:
	// Column 0: rows 2..5 opaque; texel value 10 + row.
	swtest::FixtureGameTexture texture{ 2, 8, [](int x, int y) -> uint32_t {
										   return (x == 0 && y >= 2 && y <= 5) ? uint32_t(10 + y) : 0u;
									   },
		true };
	FSoftwareTexture software{ texture.game.get() };

	void DrawColumn(float topRow, int clipTop, int clipBottom, float rowsPerStep, bool flipY)
	{
		SpriteDrawerArgs args;
		args.SetTranslationMap(identity);
		args.DrawMaskedColumn(&thread, 1, topRow, clipTop, clipBottom, 0, 0, 0, rowsPerStep, flipY, &software, 2, 8,
			false, LegacyRenderStyles[STYLE_Normal]);
	}
};

TEST_F(MaskedColumns, SpansAreClippedAndFlipped)
{
	MakeCanvas(4, 20, false);
	Fill8(0);
	DrawColumn(4.0f, 0, 20, 1.0f, false);
	for (int y = 0; y < 20; y++)
		EXPECT_EQ(Pixel8(1, y), (y >= 6 && y <= 9) ? 10 + y - 4 : 0) << "row " << y;

	Fill8(0);
	DrawColumn(4.0f, 7, 9, 1.0f, false);
	for (int y = 0; y < 20; y++)
		EXPECT_EQ(Pixel8(1, y), (y == 7 || y == 8) ? 10 + y - 4 : 0) << "clipped row " << y;

	Fill8(0);
	DrawColumn(4.0f, 12, 20, 1.0f, false);
	DrawColumn(4.0f, 0, 5, 1.0f, false);
	DrawColumn(4.0f, 9, 8, 1.0f, false);
	for (int y = 0; y < 20; y++)
		EXPECT_EQ(Pixel8(1, y), 0) << "runs clipped to nothing draw nothing, row " << y;

	// Flipped: texture row 0 at screen row 12, rows going up the screen.
	Fill8(0);
	DrawColumn(12.0f, 0, 20, -1.0f, true);
	for (int y = 0; y < 20; y++)
		EXPECT_EQ(Pixel8(1, y), (y >= 6 && y <= 9) ? 21 - y : 0) << "flipped row " << y;
}

TEST_F(MaskedColumns, ClipsBeyondTheCanvasAreLimited)
{
	MakeCanvas(4, 6, false);
	Fill8(0);
	DrawColumn(-10.0f, -100, 1000, 0.25f, false);
	SUCCEED() << "the AddressSanitizer build checks that nothing past the canvas was written";
	swtest::FixtureGameTexture wide{ 4, 4, [](int, int) -> uint32_t { return 7; } };
	FSoftwareTexture whole{ wide.game.get() };
	SpriteDrawerArgs args;
	args.SetTranslationMap(identity);
	args.DrawMasked2D(&thread, -2.0, 9.0, -1.0, 20.0, &whole, LegacyRenderStyles[STYLE_Normal]);
	for (int y = 0; y < 6; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(Pixel8(x, y), 7) << x << "," << y;
}

}
