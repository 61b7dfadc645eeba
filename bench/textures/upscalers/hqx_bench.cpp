// The hqNx scalers (hq2x, hq3x, hq4x) on one core, and building their
// colour table.
// The table: 2^24 entries of three fused multiply-add chains each, into
// memory allocated and written before timing, so page faults stay out of
// the figure; once with the CPU's FMA instruction where it has one, once
// with the library's std::fma for comparison.
// The scalers: a 256 × 256 picture of 16 colours in small blocks with edges
// in every direction, as pixel art has them, and a picture of random words,
// in which nearly every neighbour differs. Items are source pixels: items
// per second / 10^6 is source Mpix/s.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/yuv_table.h"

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

std::vector<uint32_t> RandomWords()
{
	std::mt19937 random(5);
	std::vector<uint32_t> pixels(size_t(Size) * Size);
	for (uint32_t& pixel : pixels)
	{
		pixel = uint32_t(random());
	}
	return pixels;
}

void BM_FillYuvTable(benchmark::State& state)
{
	std::vector<uint32_t> table(YuvTableEntryCount, 1);
	for (auto _ : state)
	{
		fillYuvTable(table.data());
		benchmark::DoNotOptimize(table.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_FillYuvTable)->Unit(benchmark::kMillisecond);

void BM_FillYuvTableWithLibraryFma(benchmark::State& state)
{
	std::vector<uint32_t> table(YuvTableEntryCount, 1);
	for (auto _ : state)
	{
		fillYuvTableWithLibraryFma(table.data());
		benchmark::DoNotOptimize(table.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_FillYuvTableWithLibraryFma)->Unit(benchmark::kMillisecond);

template<int Factor>
void BM_Hqx(benchmark::State& state)
{
	constexpr auto scale = Factor == 2 ? hq2x_32 : Factor == 3 ? hq3x_32 : hq4x_32;
	RequireYuvTable();
	const std::vector<uint32_t> source = state.range(0) == 0 ? PixelArt() : RandomWords();
	std::vector<uint32_t> target(source.size() * Factor * Factor, 1);
	for (auto _ : state)
	{
		scale(source.data(), target.data(), Size, Size);
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * Size * Size);
}
BENCHMARK(BM_Hqx<2>)->Name("BM_Hq2x")->ArgName("random")->Arg(0)->Arg(1);
BENCHMARK(BM_Hqx<3>)->Name("BM_Hq3x")->ArgName("random")->Arg(0)->Arg(1);
BENCHMARK(BM_Hqx<4>)->Name("BM_Hq4x")->ArgName("random")->Arg(0)->Arg(1);

} // namespace
