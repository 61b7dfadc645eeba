// Throughput of the software drawers on a 1920 × 1080 canvas, in pixels per
// second, for every kernel family: flat spans, wall columns and sprite
// columns in 32-bit colour for every variant (simple or full shading ×
// nearest or bilinear × the 64 × 64 case or the general one, over a 64 × 64
// and a 256 × 128 texture), sloped spans and sky columns, and each family in
// 8 bits. The 64 × 64 span loops must beat the general ones. Fixture
// textures and colormaps only.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "draw2d/software_canvas.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_args.h"
#include "render/software/palette_drawers.h"
#include "render/software/render_thread.h"
#include "render/software/truecolor_drawers.h"
#include "world/viewpoint.h"

using namespace swrenderer;

namespace
{

constexpr int Width = 1920;
constexpr int Height = 1080;

struct DrawerBench
{
	explicit DrawerBench(bool bgra) : canvas(Width, Height, bgra)
	{
		thread.viewport->renderTarget = &canvas;
		ViewWindowX = ViewWindowY = 0;
		ViewWidth = Width;
		ViewHeight = Height;
		for (int level = 0; level < 32; level++)
			for (int i = 0; i < 256; i++)
				maps[size_t(level * 256 + i)] = uint8_t(i ^ level);
		plain.maps = maps.data();
		plain.lightColor = 0x00FFFFFF;
		plain.fadeColor = 0;
		tinted.maps = maps.data();
		tinted.lightColor = 0x00FFC080;
		tinted.fadeColor = 0x00102030;
		tinted.desaturation = 40;
		sloped.maps = maps.data();
		sloped.lightColor = 0x00FFFFFF;
		sloped.fadeColor = 0;
	}
	// Texels of a w × h texture and its mip levels, a colour pattern.
	static std::vector<uint32_t> Texture32(int w, int h)
	{
		std::vector<uint32_t> pixels;
		for (; w >= 1 && h >= 1; w /= 2, h /= 2)
			for (int c = 0; c < w; c++)
				for (int r = 0; r < h; r++)
					pixels.push_back(0xFF000000u | uint32_t(c * 37 & 0xFF) << 16 | uint32_t(r * 11 & 0xFF) << 8 |
						uint32_t((c ^ r) & 0xFF));
		return pixels;
	}
	// Palette indices of a w × h texture, a ramp.
	static std::vector<uint8_t> Texture8(int w, int h)
	{
		std::vector<uint8_t> pixels(size_t(w * h));
		for (size_t i = 0; i < pixels.size(); i++)
			pixels[i] = uint8_t(i * 7);
		return pixels;
	}

	DCanvas canvas;
	RenderThread thread{ nullptr, true };
	std::vector<uint8_t> maps = std::vector<uint8_t>(32 * 256);
	FSWColormap plain;
	FSWColormap tinted;
	FDynamicColormap sloped;
};

// One texture in both formats, column-major: the 32-bit texels with their
// mip levels and the 8-bit indices.
struct BenchTexture
{
	BenchTexture(int w, int h) : width(w), height(h), texels32(DrawerBench::Texture32(w, h)), texels8(DrawerBench::Texture8(w, h)) {}
	const void* Column(bool bgra, int x) const
	{
		const size_t offset = size_t(x % width) * size_t(height);
		return bgra ? static_cast<const void*>(texels32.data() + offset) : texels8.data() + offset;
	}
	int width;
	int height;
	std::vector<uint32_t> texels32;
	std::vector<uint8_t> texels8;
};

void CountPixels(benchmark::State& state)
{
	state.counters["pixels"] = benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
}

// Args: texture width, height, full shading, bilinear, bgra.
void BM_Spans(benchmark::State& state)
{
	const int w = int(state.range(0));
	const int h = int(state.range(1));
	const bool full = state.range(2) != 0;
	const bool bilinear = state.range(3) != 0;
	const bool bgra = state.range(4) != 0;
	DrawerBench bench(bgra);
	const std::vector<uint32_t> texture32 = DrawerBench::Texture32(w, h);
	const std::vector<uint8_t> texture8 = DrawerBench::Texture8(w, h);
	r_magfilter = bilinear;
	r_minfilter = bilinear;
	SpanDrawerArgs span;
	span.viewport = bench.thread.viewport.get();
	span.SetBaseColormap(full ? &bench.tinted : &bench.plain);
	span.SetLight(1.0f, 8 << 16);
	span.source = bgra ? static_cast<const void*>(texture32.data()) : texture8.data();
	span.textureWidth = w;
	span.textureHeight = h;
	span.sourceMipmapped = false;
	span.textureLOD = -1;
	span.x1 = 0;
	span.x2 = Width - 1;
	span.xStep = 0x01234567;
	span.yStep = 0x00765432;
	for (auto _ : state)
	{
		for (int y = 0; y < Height; y++)
		{
			span.y = y;
			span.xFrac = uint32_t(y) * 0x00100000;
			span.DrawSpan(&bench.thread);
		}
		benchmark::ClobberMemory();
	}
	state.counters["pixels"] = benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Spans)
	->ArgNames({ "w", "h", "full", "bilinear", "bgra" })
	->ArgsProduct({ { 64 }, { 64 }, { 0, 1 }, { 0, 1 }, { 1 } })
	->ArgsProduct({ { 256 }, { 128 }, { 0, 1 }, { 0, 1 }, { 1 } })
	->Args({ 64, 64, 0, 0, 0 })
	->Args({ 256, 128, 0, 0, 0 })
	->Unit(benchmark::kMillisecond);

// Args: texture width, height, full shading, bilinear, bgra.
void BM_Walls(benchmark::State& state)
{
	const int w = int(state.range(0));
	const int h = int(state.range(1));
	const bool full = state.range(2) != 0;
	const bool bilinear = state.range(3) != 0;
	const bool bgra = state.range(4) != 0;
	DrawerBench bench(bgra);
	const std::vector<uint32_t> texture32 = DrawerBench::Texture32(w, h);
	const std::vector<uint8_t> texture8 = DrawerBench::Texture8(w, h);
	r_magfilter = bilinear;
	std::vector<int16_t> top(Width, 0);
	std::vector<int16_t> bottom(Width, int16_t(Height));
	WallDrawerArgs wall;
	wall.SetDest(bench.thread.viewport.get());
	wall.SetBaseColormap(full ? &bench.tinted : &bench.plain);
	wall.SetLight(1.0f, 8 << 16);
	wall.x1 = 0;
	wall.x2 = Width;
	wall.columnTop = top.data();
	wall.columnBottom = bottom.data();
	wall.textureWidth = w;
	wall.textureHeight = h;
	wall.textureFracBits = 32 - (h == 128 ? 7 : 6);
	wall.texturePixels = bgra ? static_cast<const void*>(texture32.data()) : texture8.data();
	wall.textureMapping.invZ = 1;
	wall.textureMapping.uOverZStepX = 1.0f / 512;
	wall.textureMapping.vOverZStepY = 1.0f / 300;
	wall.centerY = Height / 2.0f;
	wall.drawer = &SWPixelFormatDrawers::DrawWall;
	for (auto _ : state)
	{
		wall.DrawWall(&bench.thread);
		benchmark::ClobberMemory();
	}
	state.counters["pixels"] = benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Walls)
	->ArgNames({ "w", "h", "full", "bilinear", "bgra" })
	->ArgsProduct({ { 64 }, { 64 }, { 0, 1 }, { 0, 1 }, { 1 } })
	->ArgsProduct({ { 256 }, { 128 }, { 0, 1 }, { 0, 1 }, { 1 } })
	->Args({ 64, 64, 0, 0, 0 })
	->Args({ 256, 128, 0, 0, 0 })
	->Unit(benchmark::kMillisecond);

// Args: texture width, height, full shading, bilinear, bgra. Sprite columns
// over the whole canvas, one texture height per view height.
void BM_Columns(benchmark::State& state)
{
	const bool full = state.range(2) != 0;
	const bool bilinear = state.range(3) != 0;
	const bool bgra = state.range(4) != 0;
	DrawerBench bench(bgra);
	const BenchTexture texture(int(state.range(0)), int(state.range(1)));
	SpriteDrawerArgs column;
	column.SetBaseColormap(full ? &bench.tinted : &bench.plain);
	column.SetLight(1.0f, 8 << 16);
	column.drawer = &SWPixelFormatDrawers::DrawColumn;
	column.count = Height;
	column.textureHeight = texture.height;
	column.textureFrac = 0;
	column.textureStep = bgra ? int32_t(0x40000000 / Height) : int32_t((texture.height << 16) / Height);
	for (auto _ : state)
	{
		for (int x = 0; x < Width; x++)
		{
			column.SetDest(bench.thread.viewport.get(), x, 0);
			column.source = texture.Column(bgra, x);
			column.source2 = bgra && bilinear ? texture.Column(bgra, x + 1) : nullptr;
			column.textureFracX = x & 15;
			column.DrawColumn(&bench.thread);
		}
		benchmark::ClobberMemory();
	}
	CountPixels(state);
}
BENCHMARK(BM_Columns)
	->ArgNames({ "w", "h", "full", "bilinear", "bgra" })
	->ArgsProduct({ { 64 }, { 64 }, { 0, 1 }, { 0, 1 }, { 1 } })
	->ArgsProduct({ { 256 }, { 128 }, { 0, 1 }, { 0, 1 }, { 1 } })
	->Args({ 64, 64, 0, 0, 0 })
	->Args({ 256, 128, 0, 0, 0 })
	->Unit(benchmark::kMillisecond);

// Args: full shading (the light changing along the row), bgra. Sloped
// spans over a 64 × 64 texture, the plane leaning away from the view.
void BM_TiltedSpans(benchmark::State& state)
{
	const bool full = state.range(0) != 0;
	const bool bgra = state.range(1) != 0;
	DrawerBench bench(bgra);
	const BenchTexture texture(64, 64);
	SWPixelFormatDrawers* drawers = bench.thread.Drawers(bench.thread.viewport.get());
	SpanDrawerArgs span;
	span.viewport = bench.thread.viewport.get();
	span.SetBaseColormap(&bench.sloped);
	span.SetLight(1.0f, 8 << 16);
	span.source = bgra ? static_cast<const void*>(texture.texels32.data()) : texture.texels8.data();
	span.xBits = span.yBits = 6;
	span.x1 = 0;
	span.x2 = Width - 1;
	const float sz[3] = { 0.0001f, 0.00005f, 1.0f };
	const float su[3] = { float(1 << 22), 0.0f, 0.0f };
	const float sv[3] = { 0.0f, float(1 << 22), float(1 << 20) };
	for (auto _ : state)
	{
		for (int y = 0; y < Height; y++)
		{
			span.y = y;
			drawers->DrawTiltedSpan(span, sz, su, sv, full, 20 << 16, 0.002f, 0, 0, &bench.sloped);
		}
		benchmark::ClobberMemory();
	}
	CountPixels(state);
}
BENCHMARK(BM_TiltedSpans)
	->ArgNames({ "full", "bgra" })
	->ArgsProduct({ { 0, 1 }, { 0, 1 } })
	->Unit(benchmark::kMillisecond);

// Args: double sky, fading sky, bgra. Sky columns of a 256 × 128 texture,
// the texture fully visible over the middle of the view.
void BM_SkyColumns(benchmark::State& state)
{
	const bool twoLayers = state.range(0) != 0;
	const bool fade = state.range(1) != 0;
	const bool bgra = state.range(2) != 0;
	DrawerBench bench(bgra);
	const BenchTexture front(256, 128);
	const BenchTexture back(256, 128);
	SkyDrawerArgs sky;
	sky.count = Height;
	sky.frontTextureHeight = front.height;
	sky.backTextureHeight = back.height;
	sky.textureStep = 0x2000000 / Height;
	sky.fadeSky = fade;
	sky.solidTopColor = 0xFF203040;
	sky.solidBottomColor = 0xFF402010;
	for (auto _ : state)
	{
		for (int x = 0; x < Width; x++)
		{
			sky.SetDest(bench.thread.viewport.get(), x, 0);
			sky.textureFrac = 0;
			sky.frontColumn = front.Column(bgra, x);
			sky.backColumn = twoLayers ? back.Column(bgra, x + 7) : nullptr;
			twoLayers ? sky.DrawDoubleSkyColumn(&bench.thread) : sky.DrawSingleSkyColumn(&bench.thread);
		}
		benchmark::ClobberMemory();
	}
	CountPixels(state);
}
BENCHMARK(BM_SkyColumns)
	->ArgNames({ "double", "fade", "bgra" })
	->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 1 } })
	->ArgsProduct({ { 0, 1 }, { 0 }, { 0 } })
	->Unit(benchmark::kMillisecond);

}
