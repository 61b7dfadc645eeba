// Throughput of the software drawers on a 1920 × 1080 canvas, in pixels per
// second: flat spans and wall columns in 32-bit colour for every variant
// (simple or full shading × nearest or bilinear × the 64 × 64 case or the
// general one, over a 64 × 64 and a 256 × 128 texture), and the 8-bit spans
// and walls. The 64 × 64 span loops must beat the general ones. Fixture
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
};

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

}
