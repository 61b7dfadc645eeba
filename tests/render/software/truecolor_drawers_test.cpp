// The 32-bit drawers: mip level and filter choice of walls and spans, the
// masked and blending wall modes, span translucency, skies, fills, the fog
// boundary and fuzz.

#include <gtest/gtest.h>

#include <vector>

#include "render/software/drawer_fixture.h"
#include "render/software/software_texture.h"
#include "render/software/texture_fixture.h"

using namespace swrenderer;

namespace
{

constexpr uint32_t LevelTwoColor = 0xFF00C000;
constexpr uint32_t LevelOneColor = 0xFF4080C0;

// A 4 × 4 texture with its two mip levels: level 0 distinct texels, level 1
// (2 × 2) and level 2 (1 × 1) one colour each.
std::vector<uint32_t> MippedTexture()
{
	std::vector<uint32_t> pixels;
	for (int c = 0; c < 4; c++)
		for (int r = 0; r < 4; r++)
			pixels.push_back(0xFF000000 | uint32_t((c * 4 + r + 1) * 0x0F0301));
	pixels.insert(pixels.end(), 4, LevelOneColor);
	pixels.push_back(LevelTwoColor);
	return pixels;
}

class TruecolorDrawers : public swtest::DrawerTest
{
protected:
	void SetUp() override
	{
		swtest::DrawerTest::SetUp();
		savedBias = r_lod_bias;
		savedMag = r_magfilter;
		savedMin = r_minfilter;
	}
	void TearDown() override
	{
		r_lod_bias = savedBias;
		r_magfilter = savedMag;
		r_minfilter = savedMin;
		swtest::DrawerTest::TearDown();
	}

	// A wall over the whole canvas stepping a quarter of the texture per
	// column and per row.
	void SetUpWall(const void* pixels, int width, int height, bool mipmapped)
	{
		top.assign(size_t(canvas->GetWidth()), 0);
		bottom.assign(size_t(canvas->GetWidth()), int16_t(canvas->GetHeight()));
		wall = WallDrawerArgs();
		wall.SetDest(thread.viewport.get());
		wall.x1 = 0;
		wall.x2 = canvas->GetWidth();
		wall.columnTop = top.data();
		wall.columnBottom = bottom.data();
		wall.textureWidth = width;
		wall.textureHeight = height;
		wall.texturePixels = pixels;
		wall.mipmapped = mipmapped;
		wall.textureMapping.invZ = 1;
		wall.textureMapping.uOverZ = 0.0f;
		wall.textureMapping.uOverZStepX = 1.0f / width;
		wall.textureMapping.vOverZ = 0.0f;
		wall.textureMapping.vOverZStepY = 1.0f / height;
	}

	std::vector<int16_t> top;
	std::vector<int16_t> bottom;
	WallDrawerArgs wall;
	float savedBias = 0;
	bool savedMag = false;
	bool savedMin = false;
};

TEST_F(TruecolorDrawers, WallsAndSpansChooseTheirMipLevelAndFilter)
{
	MakeCanvas(4, 8, true);
	const std::vector<uint32_t> texture = MippedTexture();
	SetUpWall(texture.data(), 4, 4, true);
	r_lod_bias = -1.5f;
	r_magfilter = false;
	wall.drawer = &SWPixelFormatDrawers::DrawWall;
	wall.DrawWall(&thread);
	for (int x = 0; x < 4; x++)
		for (int y = 0; y < 8; y++)
			ASSERT_EQ(Pixel32(x, y), texture[size_t(x * 4 + y % 4)]) << "level 0, nearest at " << x << "," << y;

	// A quarter per pixel is a level of detail of −2; a bias of 4 makes it
	// 2, which walls follow down to the 1 × 1 level.
	r_lod_bias = 4.0f;
	r_minfilter = true;
	wall.DrawWall(&thread);
	for (int x = 0; x < 4; x++)
		for (int y = 0; y < 8; y++)
			ASSERT_EQ(Pixel32(x, y), LevelTwoColor) << x << "," << y;

	// Spans enter a level only from a size of at least 3: level 1.
	SpanDrawerArgs span;
	span.viewport = thread.viewport.get();
	span.source = texture.data();
	span.textureWidth = span.textureHeight = 4;
	span.xBits = span.yBits = 2;
	span.sourceMipmapped = true;
	span.textureLOD = 2.5;
	span.y = 3;
	span.x1 = 0;
	span.x2 = 3;
	span.xStep = 0x40000000;
	span.DrawSpan(&thread);
	for (int x = 0; x < 4; x++)
		EXPECT_EQ(Pixel32(x, 3), LevelOneColor) << x;

	span.textureLOD = 0.5;
	r_minfilter = false;
	span.DrawSpan(&thread);
	for (int x = 0; x < 4; x++)
		EXPECT_EQ(Pixel32(x, 3), texture[size_t(x * 4)]) << "below 1 the span keeps level 0, nearest";
}

TEST_F(TruecolorDrawers, SpansTakeTheSixtyFourLoopsOnlyAtAWholeSixtyFourLevel)
{
	struct Case
	{
		int width, height;
		double lod;
		uint32_t levelWidth, levelHeight;
		size_t skipped;
		bool is64;
	} cases[] = {
		{ 128, 128, 1.0, 64, 64, 128 * 128, true },
		{ 128, 64, 1.0, 64, 32, 128 * 64, false },
		{ 64, 64, 0.9, 64, 64, 0, true },
		{ 64, 64, 1.0, 32, 32, 64 * 64, false },
		{ 256, 128, 2.0, 64, 32, 256 * 128 + 128 * 64, false },
	};
	const bool savedMipmap = r_mipmap;
	r_mipmap = true;
	r_minfilter = true;
	r_magfilter = false;
	std::vector<uint32_t> texels(256 * 128 * 2);
	for (const Case& c : cases)
	{
		SpanDrawerArgs span;
		span.source = texels.data();
		span.textureWidth = c.width;
		span.textureHeight = c.height;
		span.sourceMipmapped = true;
		span.textureLOD = c.lod;
		const SpanLevel level = ChooseSpanLevel(span);
		EXPECT_EQ(level.width, c.levelWidth) << c.width << " x " << c.height << " at " << c.lod;
		EXPECT_EQ(level.height, c.levelHeight) << c.width << " x " << c.height << " at " << c.lod;
		EXPECT_EQ(level.pixels, texels.data() + c.skipped) << c.width << " x " << c.height << " at " << c.lod;
		EXPECT_EQ(level.is64, c.is64) << c.width << " x " << c.height << " at " << c.lod;
		EXPECT_TRUE(level.filtered) << "a level of detail of 0 or more minifies";
	}

	SpanDrawerArgs unmipped;
	unmipped.source = texels.data();
	unmipped.textureWidth = unmipped.textureHeight = 128;
	unmipped.sourceMipmapped = false;
	unmipped.textureLOD = -0.5;
	const SpanLevel level = ChooseSpanLevel(unmipped);
	EXPECT_EQ(level.width, 128u) << "no mip levels: level 0";
	EXPECT_FALSE(level.is64);
	EXPECT_FALSE(level.filtered) << "below 0 the magnification filter is asked";
	r_mipmap = savedMipmap;
}

TEST_F(TruecolorDrawers, WallModesTreatTransparentTexels)
{
	MakeCanvas(1, 4, true);
	// Rows: all bytes 0, colour with alpha 0, opaque colour, all bytes 0.
	const uint32_t texture[4] = { 0x00000000, 0x00112233, 0xFF445566, 0x00000000 };
	const uint32_t background = 0xFF808080;
	struct Case
	{
		const char* name;
		WallDrawerFunc drawer;
		uint32_t rows[4];
	} cases[] = {
		{ "masked", &SWPixelFormatDrawers::DrawWallMasked, { background, 0x00112233, 0xFF445566, background } },
		{ "add", &SWPixelFormatDrawers::DrawWallAdd, { background, background, 0xFFC4D5E6, background } },
		{ "subtract", &SWPixelFormatDrawers::DrawWallSubClamp, { 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000 } },
		{ "reverse subtract", &SWPixelFormatDrawers::DrawWallRevSubClamp,
			{ background, background, 0xFF3C2B1A, background } },
	};
	for (const Case& c : cases)
	{
		Fill32(background);
		SetUpWall(texture, 1, 4, false);
		wall.textureMapping.uOverZStepX = 0;
		wall.drawer = c.drawer;
		wall.srcAlpha = 0x10000;
		wall.destAlpha = 0x10000;
		wall.DrawWall(&thread);
		for (int y = 0; y < 4; y++)
			EXPECT_EQ(Pixel32(0, y), c.rows[y]) << c.name << " row " << y;
	}
}

TEST_F(TruecolorDrawers, TranslucentSpansAddAndClamp)
{
	MakeCanvas(3, 1, true);
	const uint32_t texture[4] = { 0xFFA0A010, 0xFFA0A010, 0xFFA0A010, 0xFFA0A010 };
	Fill32(0xFF806010);
	SpanDrawerArgs span;
	span.viewport = thread.viewport.get();
	span.source = texture;
	span.textureWidth = span.textureHeight = 2;
	span.x1 = 0;
	span.x2 = 2;
	span.srcAlpha = 0x10000;
	span.destAlpha = 0x10000;
	thread.truecolorDrawers->DrawSpanTranslucent(span);
	for (int x = 0; x < 3; x++)
		EXPECT_EQ(Pixel32(x, 0), 0xFFFFFF20u) << x;
}

TEST_F(TruecolorDrawers, SkyColumns)
{
	MakeCanvas(1, 6, true);
	const uint32_t front[8] = { 1, 2, 3, 4, 5, 0, 0, 0 };
	const uint32_t back[3] = { 0x10, 0x20, 0x30 };
	SkyDrawerArgs sky;
	sky.SetDest(thread.viewport.get(), 0, 0);
	sky.frontColumn = front;
	sky.frontTextureHeight = 8;
	sky.backColumn = back;
	sky.backTextureHeight = 3;
	sky.count = 6;
	sky.textureFrac = 0x200000 * 3; // row 3
	sky.textureStep = 0x200000;     // one row per pixel
	sky.DrawDoubleSkyColumn(&thread);
	const uint32_t expected[6] = { 4, 5, 0xFF000030, 0xFF000030, 0xFF000030, 1 };
	for (int y = 0; y < 6; y++)
		EXPECT_EQ(Pixel32(0, y), expected[y]) << "double sky row " << y;

	sky.fadeSky = true;
	sky.textureStep = 0;
	sky.solidTopColor = 0xFF0000FF;
	sky.solidBottomColor = 0xFF00FF00;
	sky.DrawSingleSkyColumn(&thread);
	for (int y = 0; y < 6; y++)
		EXPECT_EQ(Pixel32(0, y), 0xFF00FF00u) << "fading sky without a step, row " << y;
}

TEST_F(TruecolorDrawers, FillsAndFogBoundaryRanges)
{
	MakeCanvas(4, 1, true);
	Fill32(0xFF808080);
	SpanDrawerArgs span;
	span.viewport = thread.viewport.get();
	span.color = 3;
	span.x1 = 2;
	span.x2 = 1;
	thread.truecolorDrawers->FillSpan(span);
	for (int x = 0; x < 4; x++)
		EXPECT_EQ(Pixel32(x, 0), 0xFF808080u) << "an empty fill, column " << x;

	// Shade 16 at light 0: darkness 128, half brightness.
	span.SetBaseColormap(&fixtureColormap.colormap);
	span.SetLight(0.0f, 16 << 16);
	thread.truecolorDrawers->DrawFogBoundaryLine(span);
	EXPECT_EQ(Pixel32(2, 0), 0xFF404040u) << "the fog boundary shades pixel x1 even when x2 < x1";
	EXPECT_EQ(Pixel32(1, 0), 0xFF808080u);
	EXPECT_EQ(Pixel32(3, 0), 0xFF808080u);
}

TEST_F(TruecolorDrawers, UnscaledFuzzDarkensAndAdvances)
{
	MakeCanvas(2, 30, true);
	Fill32(0xFF808080);
	R_InitFuzzTable(0);
	const bool scaled = r_fuzzscale;
	r_fuzzscale = false;
	fuzzviewheight = 20;
	fuzzpos = 0;
	SpriteDrawerArgs args;
	args.viewport = thread.viewport.get();
	args.x = 1;
	args.y1 = 1;
	args.y2 = 10;
	thread.truecolorDrawers->DrawFuzzColumn(args);
	EXPECT_EQ(fuzzpos.load(), 10);
	for (int y = 1; y <= 10; y++)
	{
		const uint32_t c = (0x80u * uint32_t(32 - fuzzoffset[y - 1])) >> 5;
		EXPECT_EQ(Pixel32(1, y), 0xFF000000 | (c << 16) | (c << 8) | c) << "row " << y;
	}
	args.y1 = 21;
	args.y2 = 29;
	thread.truecolorDrawers->DrawFuzzColumn(args);
	EXPECT_EQ(fuzzpos.load(), 10);
	EXPECT_EQ(Pixel32(1, 21), 0xFF808080u);
	r_fuzzscale = scaled;
}

}

namespace
{

// A sloped span over a 16 × 1 texture whose u runs a column per unit of
// u/z while 1/z grows along the row, so that linear steps and exact
// division give different columns.
class TiltedSpans : public TruecolorDrawers
{
protected:
	void Draw(int count)
	{
		MakeCanvas(40, 1, true);
		Fill32(0);
		for (int c = 0; c < 16; c++)
			texture[c] = 0xFF000000u | uint32_t(c + 1);
		SpanDrawerArgs span;
		span.viewport = thread.viewport.get();
		span.source = texture;
		span.xBits = 4;
		span.yBits = 0;
		const float sz[3] = { 0.05f, 0, 1 };
		const float su[3] = { float(1 << 28), 0, 0 };
		const float sv[3] = { 0, 0, 0 };
		span.y = 0;
		span.x1 = 0;
		span.x2 = count - 1;
		thread.truecolorDrawers->DrawTiltedSpan(span, sz, su, sv, false, 0, 0, 0, 0, nullptr);
	}
	static uint32_t Column(uint32_t u) { return u >> 28; }
	uint32_t texture[16] = {};
};

TEST_F(TiltedSpans, SixteenPixelsAreOneBlockAndFifteenAreExact)
{
	Draw(16);
	const double izEnd = 1.0 + double(0.05f * 16);
	const double uzEnd = double(float(1 << 28) * 16);
	const uint32_t uEnd = uint32_t(int64_t((1.0 / izEnd) * uzEnd));
	const uint32_t step = uint32_t(int64_t(double(uEnd) * 0.0625));
	bool differs = false;
	for (int i = 0; i < 16; i++)
	{
		const uint32_t linear = Column(uint32_t(i) * step);
		const uint32_t exact = Column(uint32_t(int64_t(double(1 << 28) * i / (1.0 + double(0.05f) * i))));
		differs = differs || linear != exact;
		EXPECT_EQ(Pixel32(i, 0), texture[linear]) << "block pixel " << i;
	}
	EXPECT_TRUE(differs) << "the fixture must tell the two samplings apart";

	Draw(15);
	double iz = 1.0;
	double uz = 0.0;
	for (int i = 0; i < 15; i++)
	{
		EXPECT_EQ(Pixel32(i, 0), texture[Column(uint32_t(int64_t((1.0 / iz) * uz)))]) << "exact pixel " << i;
		iz += 0.05f;
		uz += float(1 << 28);
	}
	EXPECT_EQ(Pixel32(15, 0), 0u);
}

}

namespace
{

// Opaque column 0 rows 2..5 in colours of their own, transparent elsewhere
// but for the last column, which is one colour from top to bottom.
uint32_t MaskedTexel(int x, int y)
{
	if (x == 0)
		return (y >= 2 && y <= 5) ? 0xFF000000u | uint32_t(0x101010 * (y + 1)) : 0u;
	return x == 2 ? 0xFF3060A0u : 0u;
}

class TruecolorMaskedColumns : public TruecolorDrawers
{
protected:
	swtest::FixtureGameTexture texture{3, 8, MaskedTexel, true};
	FSoftwareTexture software{texture.game.get()};

	void DrawColumn(float topRow, int clipTop, int clipBottom, uint32_t texelX, float rowsPerStep, bool flipY)
	{
		SpriteDrawerArgs args;
		const uint32_t stepY = uint32_t(int32_t(rowsPerStep * 65536.0f) * 65536);
		args.DrawMaskedColumn(&thread, 1, topRow, clipTop, clipBottom, texelX, 0x20000000, stepY, rowsPerStep, flipY,
			&software, 3, 8, true, LegacyRenderStyles[STYLE_Normal]);
	}
};

} // namespace

TEST_F(TruecolorMaskedColumns, SpansAreClippedAndFlipped)
{
	MakeCanvas(4, 20, true);
	r_lod_bias = -10.0f;
	r_magfilter = false;
	r_minfilter = false;
	struct Case
	{
		float topRow;
		int clipTop;
		int clipBottom;
		float rowsPerStep;
		bool flipY;
		int firstRow; // drawn rows, or none when past the last
		int lastRow;
		bool flipped;
	};
	const Case cases[] = {
		{4.0f, 0, 20, 1.0f, false, 6, 9, false},  // texture row r at screen row r + 4
		{4.0f, 7, 9, 1.0f, false, 7, 8, false},   // clipped at both ends
		{4.0f, 12, 20, 1.0f, false, 1, 0, false}, // below the run: nothing
		{4.0f, 9, 8, 1.0f, false, 1, 0, false},   // empty clip
		{12.0f, 0, 20, -1.0f, true, 6, 9, true},  // flipped: rows go up the screen
	};
	for (const Case& c : cases)
	{
		Fill32(0);
		DrawColumn(c.topRow, c.clipTop, c.clipBottom, 0, c.rowsPerStep, c.flipY);
		for (int y = 0; y < 20; y++)
		{
			const bool drawn = y >= c.firstRow && y <= c.lastRow;
			const int textureRow = c.flipped ? 12 - y - 1 : y - 4;
			const uint32_t expected = drawn ? MaskedTexel(0, textureRow) : 0u;
			EXPECT_EQ(Pixel32(1, y), expected) << "top " << c.topRow << " clip " << c.clipTop << ".." << c.clipBottom
											   << " row " << y;
		}
	}
}

TEST_F(TruecolorMaskedColumns, FilteringAtTheLastColumnStaysInsideTheTexture)
{
	MakeCanvas(4, 12, true);
	r_lod_bias = -10.0f;
	r_magfilter = true;
	// The last texel position: the filter's second column would be past the
	// texture; it is the last column again (the AddressSanitizer build
	// checks the reads).
	Fill32(0);
	DrawColumn(2.0f, 0, 12, 0xFFFFFFFFu, 1.0f, false);
	for (int y = 2; y < 10; y++)
		EXPECT_EQ(Pixel32(1, y), 0xFF3060A0u) << "row " << y;
	EXPECT_EQ(Pixel32(1, 1), 0u);
	EXPECT_EQ(Pixel32(1, 10), 0u);
	EXPECT_EQ(Pixel32(0, 5), 0u) << "only the column asked for";
}
