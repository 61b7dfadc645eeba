// The two first-use costs of the software renderer that land inside a frame:
// the sharpened, gamma-correct mip chain of a 1024 × 1024 true-colour
// texture (target under 50 ms, the first-frame hitch limit) and the build of
// one new light, fade and desaturation combination's colormap, which a
// GetSpecialLights miss pays (target a few ms). Both run on fixture data: a
// textured pattern and a palette spread over the colour cube.

#include <benchmark/benchmark.h>

#include <vector>

#include "render/software/colormaps.h"
#include "render/software/software_texture.h"
#include "render/software/texture_fixture.h"
#include "textures/palette.h"

namespace
{

void BM_GenerateBgraMipmaps1024(benchmark::State& state)
{
	swtest::FixtureGameTexture texture(1024, 1024, [](int x, int y) {
		return 0xFF000000u | uint32_t((x * 37 + y * 11) & 0xFF) << 16 | uint32_t((x ^ y) & 0xFF) << 8 |
			uint32_t((x * 3 + y * 5) & 0xFF);
	});
	FSoftwareTexture software(texture.game.get());
	// Level 0 and a first chain; each iteration remakes the chain from level 0.
	software.GetPixelsBgra();
	for (auto _ : state)
	{
		software.GenerateBgraMipmaps();
		benchmark::ClobberMemory();
	}
	state.counters["texels"] = double(software.MipmapPixelCount());
}
BENCHMARK(BM_GenerateBgraMipmaps1024)->Unit(benchmark::kMillisecond);

void BM_BuildLightsOfANewCombination(benchmark::State& state)
{
	// A palette of 8 × 8 × 4 levels across the cube, matched as the game's is.
	PalEntry savedColors[256];
	std::copy(GPalette.GameColors, GPalette.GameColors + 256, savedColors);
	const FPaletteMatcher savedMatcher = paletteMatcher;
	for (int i = 0; i < 256; i++)
	{
		GPalette.GameColors[i] = PalEntry(255, uint8_t((i >> 5) * 255 / 7), uint8_t(((i >> 2) & 7) * 255 / 7),
			uint8_t((i & 3) * 255 / 3));
	}
	paletteMatcher.Palette = GPalette.GameColors;
	paletteMatcher.IndexMap = nullptr;

	std::vector<uint8_t> maps(256 * 32);
	FDynamicColormap colormap;
	colormap.maps = maps.data();
	colormap.lightColor = PalEntry(0, 255, 160, 96);
	colormap.fadeColor = PalEntry(0, 32, 48, 64);
	colormap.desaturation = 100;
	for (auto _ : state)
	{
		colormap.BuildLights();
		benchmark::DoNotOptimize(maps.data());
	}
	colormap.maps = nullptr;

	std::copy(savedColors, savedColors + 256, GPalette.GameColors);
	paletteMatcher = savedMatcher;
}
BENCHMARK(BM_BuildLightsOfANewCombination)->Unit(benchmark::kMicrosecond);

}
