// The special colormaps and desaturation maps start-up builds from the game
// palette: six maps and 31 desaturation rows, every entry a nearest-colour
// search over the palette.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "textures/palette.h"
#include "textures/special_colormaps.h"

namespace
{

void InitSpecialColormapsFromPalette(benchmark::State& state)
{
	// A palette spread over the colour cube like a game's: no two entries
	// alike, so the searches cannot stop early.
	PalEntry palette[256];
	for (int i = 0; i < 256; i++)
	{
		palette[i] = PalEntry(255, uint8_t(i), uint8_t((i * 37) & 255), uint8_t((i * 91 + 17) & 255));
	}
	for (auto _ : state)
	{
		SpecialColormaps.Clear();
		InitSpecialColormaps(palette);
		benchmark::DoNotOptimize(DesaturationMap(30)[255]);
		benchmark::DoNotOptimize(SpecialColormaps[5].Colormap[255]);
	}
	SpecialColormaps.Clear();
}

} // namespace

BENCHMARK(InitSpecialColormapsFromPalette)->Unit(benchmark::kMillisecond);
