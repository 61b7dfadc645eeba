// The xBRZ scaler over a 256 × 256 picture of pixel art (areas and strokes
// of a few colours, some translucent), whole image on one core, in the two
// formats the front end uses and the opaque one; and the front end's run of
// a larger picture in bands on the worker threads against one call on the
// calling thread. Targets are allocated and written once before timing, and
// the distance table is built before timing. Items are source pixels: items
// per second / 10^6 is source Mpix/s.
//
// The banded run uses the machine's worker threads; to see it on k cores,
// run the program under `taskset -c 0-(k-1)`.

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "console/cvars.h"
#include "textures/textures.h"
#include "textures/upscalers/distance_table.h"
#include "textures/upscalers/upscale.h"
#include "textures/upscalers/xbrz.h"

namespace
{

std::vector<uint32_t> PixelArtPicture(int width, int height)
{
	static constexpr uint32_t palette[] = {0xFF202020, 0xFFE0C080, 0xFF3060C0, 0xFFC03030, 0x80FFFFFF, 0x00000000,
		0xFF706050, 0xFF30A040, 0xFF102060, 0xFFF0F0F0};
	std::vector<uint32_t> pixels(size_t(width) * size_t(height));
	uint32_t state = 12345;
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			state = state * 1664525u + 1013904223u;
			const uint32_t roll = (state >> 16) % 10;
			uint32_t& pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
			if (roll < 4 && x > 0)
			{
				pixel = pixels[size_t(y) * size_t(width) + size_t(x) - 1];
			}
			else if (roll < 8 && y > 0)
			{
				pixel = pixels[size_t(y - 1) * size_t(width) + size_t(x)];
			}
			else
			{
				pixel = palette[(state >> 8) % 10];
			}
		}
	}
	return pixels;
}

template<xbrz::ColorFormat Format>
void BM_XbrzScale(benchmark::State& state)
{
	constexpr int Size = 256;
	const size_t factor = size_t(state.range(0));
	const std::vector<uint32_t> source = PixelArtPicture(Size, Size);
	std::vector<uint32_t> target(source.size() * factor * factor, 1);
	xbrz::DistanceTable::Require();
	const xbrz::ScalerCfg config;
	for (auto _ : state)
	{
		xbrz::scale(factor, source.data(), target.data(), Size, Size, Format, config, 0, INT_MAX);
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * Size * Size);
}
BENCHMARK(BM_XbrzScale<xbrz::ColorFormat::Alpha>)->Name("BM_XbrzScale/Alpha")->DenseRange(2, 6);
BENCHMARK(BM_XbrzScale<xbrz::ColorFormat::AlphaUnbuffered>)->Name("BM_XbrzScale/AlphaUnbuffered")->DenseRange(2, 6);
BENCHMARK(BM_XbrzScale<xbrz::ColorFormat::Opaque>)->Name("BM_XbrzScale/Opaque")->DenseRange(2, 6);

// Mode 4 by 4 through FTexture::CreateUpsampledTextureBuffer, a 512 × 512
// texture in bands of 4 rows (argument 1) or in one call (argument 0).
// Each round allocates the enlarged buffer, as the front end does.
void BM_XbrzFrontEnd(benchmark::State& state)
{
	constexpr int Size = 512;
	const std::vector<uint32_t> source = PixelArtPicture(Size, Size);
	gl_texture_hqresizemode = 4;
	gl_texture_hqresizemult = 4;
	gl_texture_hqresize_multithread = state.range(0) != 0;
	gl_texture_hqresize_mt_height = 4;
	xbrz_colorformat = 0;
	xbrz::DistanceTable::Require();
	FTexture texture;
	for (auto _ : state)
	{
		FTextureBuffer buffer;
		buffer.Pixels = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(source.data()));
		buffer.OwnsPixels = false;
		buffer.Width = Size;
		buffer.Height = Size;
		texture.CreateUpsampledTextureBuffer(buffer, false, false);
		benchmark::DoNotOptimize(buffer.Pixels);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * Size * Size);
}
BENCHMARK(BM_XbrzFrontEnd)->ArgName("banded")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
