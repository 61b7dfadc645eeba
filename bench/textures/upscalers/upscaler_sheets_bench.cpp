// Every scaler over freedoom art: a 512 × 512 sheet of 64 flats, a 512 × 512
// sheet of sprites with transparent ground (the tests' sheets), and one
// 64 × 64 flat. Whole image on one core into a target allocated and written
// before timing; items are source pixels, so items per second / 10^6 is
// source Mpix/s. Then the front end end to end, allocation included, on the
// flat sheet, and a fresh 36 MiB target (512 × 512 at × 6) allocated inside
// the timing apart. Without freedoom2.wad every benchmark reports an error.

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "textures/textures.h"
#include "textures/upscalers/distance_table.h"
#include "textures/upscalers/freedoom_sheets.h"
#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/simple_scalers.h"
#include "textures/upscalers/upscale.h"
#include "textures/upscalers/xbrz.h"
#include "textures/upscalers/yuv_table.h"

namespace
{

// 0: flat sheet, 1: sprite sheet, 2: one flat.
const upsheets::Image* Picture(int which)
{
	static const std::unique_ptr<std::vector<upsheets::Image>> pictures = [] {
		auto art = upsheets::LoadFreedoomArt();
		if (!art || art->flats.empty())
		{
			return std::unique_ptr<std::vector<upsheets::Image>>();
		}
		return std::make_unique<std::vector<upsheets::Image>>(
			std::vector<upsheets::Image>{upsheets::FlatSheet(*art), upsheets::SpriteSheet(*art), art->flats[0]});
	}();
	return pictures ? &(*pictures)[size_t(which)] : nullptr;
}

enum Scaler
{
	Replication,
	Scale2xFamily,
	Hqx,
	XbrzOpaque,
	XbrzAlpha,
	XbrzAlphaUnbuffered,
};

void RunScaler(Scaler scaler, int factor, const upsheets::Image& image, uint32_t* target)
{
	const uint32_t* source = image.pixels.data();
	const int w = image.width;
	const int h = image.height;
	switch (scaler)
	{
	case Replication: replicatePixels(source, target, w, h, factor); break;
	case Scale2xFamily: (factor == 2 ? edgeScale2x : factor == 3 ? edgeScale3x : edgeScale4x)(source, target, w, h); break;
	case Hqx: (factor == 2 ? hq2x_32 : factor == 3 ? hq3x_32 : hq4x_32)(source, target, w, h); break;
	case XbrzOpaque:
		xbrz::scale(size_t(factor), source, target, w, h, xbrz::ColorFormat::Opaque, xbrz::ScalerCfg{}, 0, INT_MAX);
		break;
	case XbrzAlpha:
		xbrz::scale(size_t(factor), source, target, w, h, xbrz::ColorFormat::Alpha, xbrz::ScalerCfg{}, 0, INT_MAX);
		break;
	case XbrzAlphaUnbuffered:
		xbrz::scale(size_t(factor), source, target, w, h, xbrz::ColorFormat::AlphaUnbuffered, xbrz::ScalerCfg{}, 0,
			INT_MAX);
		break;
	}
}

// Arguments: factor, picture.
template<Scaler S>
void BM_Sheet(benchmark::State& state)
{
	const int factor = int(state.range(0));
	const upsheets::Image* image = Picture(int(state.range(1)));
	if (image == nullptr)
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	RequireYuvTable();
	xbrz::DistanceTable::Require();
	std::vector<uint32_t> target(image->pixels.size() * size_t(factor) * size_t(factor), 1);
	for (auto _ : state)
	{
		RunScaler(S, factor, *image, target.data());
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * image->width * image->height);
}

void Pictures(benchmark::internal::Benchmark* b, int lowest, int highest)
{
	b->ArgNames({"factor", "picture"});
	for (int picture = 0; picture < 3; picture++)
	{
		for (int factor = lowest; factor <= highest; factor++)
		{
			b->Args({factor, picture});
		}
	}
}

BENCHMARK(BM_Sheet<Replication>)->Name("BM_Sheet/replication")->Apply([](auto* b) { Pictures(b, 2, 6); });
BENCHMARK(BM_Sheet<Scale2xFamily>)->Name("BM_Sheet/scale2x")->Apply([](auto* b) { Pictures(b, 2, 4); });
BENCHMARK(BM_Sheet<Hqx>)->Name("BM_Sheet/hqx")->Apply([](auto* b) { Pictures(b, 2, 4); });
BENCHMARK(BM_Sheet<XbrzOpaque>)->Name("BM_Sheet/xbrz_opaque")->Apply([](auto* b) { Pictures(b, 2, 6); });
BENCHMARK(BM_Sheet<XbrzAlpha>)->Name("BM_Sheet/xbrz_alpha")->Apply([](auto* b) { Pictures(b, 2, 6); });
BENCHMARK(BM_Sheet<XbrzAlphaUnbuffered>)->Name("BM_Sheet/xbrz_alpha_unbuffered")->Apply([](auto* b) { Pictures(b, 2, 6); });

// The front end on the flat sheet in one thread: mode and multiplier as the
// console variables set them, a new enlarged buffer every round.
void BM_FrontEnd(benchmark::State& state)
{
	const upsheets::Image* image = Picture(0);
	if (image == nullptr)
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	gl_texture_hqresizemode = int(state.range(0));
	gl_texture_hqresizemult = int(state.range(1));
	gl_texture_hqresize_multithread = false;
	xbrz_colorformat = 0;
	RequireYuvTable();
	xbrz::DistanceTable::Require();
	FTexture texture;
	for (auto _ : state)
	{
		FTextureBuffer buffer;
		buffer.Pixels = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(image->pixels.data()));
		buffer.OwnsPixels = false;
		buffer.Width = image->width;
		buffer.Height = image->height;
		texture.CreateUpsampledTextureBuffer(buffer, false, false);
		benchmark::DoNotOptimize(buffer.Pixels);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * image->width * image->height);
}
BENCHMARK(BM_FrontEnd)
	->ArgNames({"mode", "mult"})
	->Args({6, 2})
	->Args({6, 6})
	->Args({1, 2})
	->Args({1, 4})
	->Args({2, 2})
	->Args({2, 4})
	->Args({4, 2})
	->Args({4, 6})
	->Unit(benchmark::kMillisecond);

// A fresh 36 MiB target each round (512 × 512 at × 6): allocation and first
// touch of every page inside the timing. Argument: 0 replication, 1 xBRZ
// (Alpha).
void BM_FreshTarget(benchmark::State& state)
{
	const upsheets::Image* image = Picture(0);
	if (image == nullptr)
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	xbrz::DistanceTable::Require();
	for (auto _ : state)
	{
		std::unique_ptr<uint32_t[]> target(new uint32_t[image->pixels.size() * 36]);
		RunScaler(state.range(0) == 0 ? Replication : XbrzAlpha, 6, *image, target.get());
		benchmark::DoNotOptimize(target.get());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * image->width * image->height);
}
BENCHMARK(BM_FreshTarget)->ArgName("xbrz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
