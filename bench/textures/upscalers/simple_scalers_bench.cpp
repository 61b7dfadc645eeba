// The simple scalers on one core: pixel replication by 2 to 6 and the Scale2x
// family, over a 256 × 256 picture of 16 colours in small blocks with edges
// in every direction, as pixel art has them. Targets are allocated and
// written once before timing, so page faults stay out of the figures.
// Items are source pixels: items per second / 10^6 is source Mpix/s.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "textures/upscalers/simple_scalers.h"

namespace
{

constexpr int Size = 256;

std::vector<uint32_t> PixelArt()
{
	std::vector<uint32_t> palette;
	for (uint32_t i = 0; i < 16; i++)
	{
		palette.push_back(0xFF000000u | ((i * 0x0F1D2B) & 0xFFFFFF));
	}
	std::vector<uint32_t> pixels(size_t(Size) * Size);
	for (int y = 0; y < Size; y++)
	{
		for (int x = 0; x < Size; x++)
		{
			const int speck = (x * y) % 7 == 0 ? 1 : 0;
			pixels[size_t(y) * Size + x] = palette[size_t((x / 4) * 3 + (y / 3) * 5 + speck) % 16];
		}
	}
	return pixels;
}

void BM_ReplicatePixels(benchmark::State& state)
{
	const int factor = int(state.range(0));
	const std::vector<uint32_t> source = PixelArt();
	std::vector<uint32_t> target(source.size() * size_t(factor * factor), 1);
	for (auto _ : state)
	{
		replicatePixels(source.data(), target.data(), Size, Size, factor);
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * Size * Size);
}
BENCHMARK(BM_ReplicatePixels)->DenseRange(2, 6);

template<int Factor>
void BM_EdgeScale(benchmark::State& state)
{
	constexpr SimpleScalerKernel kernel = Factor == 2 ? edgeScale2x : Factor == 3 ? edgeScale3x : edgeScale4x;
	const std::vector<uint32_t> source = PixelArt();
	std::vector<uint32_t> target(source.size() * Factor * Factor, 1);
	for (auto _ : state)
	{
		kernel(source.data(), target.data(), Size, Size);
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * Size * Size);
}
BENCHMARK(BM_EdgeScale<2>)->Name("BM_Scale2x");
BENCHMARK(BM_EdgeScale<3>)->Name("BM_Scale3x");
BENCHMARK(BM_EdgeScale<4>)->Name("BM_Scale4x");

} // namespace
