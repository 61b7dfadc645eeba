// Pixel copy of a 1024 × 1024 RGBA picture, the colour lookup tables of
// freedoom2's palette, and one 1280 × 720 I420 movie frame to BGRA.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <vpx/vpx_image.h>

#include "textures/anim_texture.h"
#include "textures/bitmap.h"
#include "textures/color_tables.h"
#include "textures/palette.h"

namespace
{

uint32_t Little32(const char* bytes)
{
	return uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16 |
		uint32_t(uint8_t(bytes[3])) << 24;
}

// The PLAYPAL lump of freedoom2.wad, empty when the file is missing.
std::vector<uint8_t> FreedoomPalette()
{
	std::ifstream file(std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad", std::ios::binary);
	char header[12];
	if (!file.read(header, 12)) return {};
	const uint32_t count = Little32(header + 4);
	file.seekg(Little32(header + 8));
	char record[16];
	for (uint32_t i = 0; i < count && file.read(record, 16); i++)
	{
		if (strncmp(record + 8, "PLAYPAL", 8) == 0 && Little32(record + 4) >= 768)
		{
			std::vector<uint8_t> palette(768);
			file.seekg(Little32(record));
			file.read(reinterpret_cast<char*>(palette.data()), 768);
			return file ? palette : std::vector<uint8_t>();
		}
	}
	return {};
}

void BM_CopyPixelDataRGB(benchmark::State& state)
{
	const int size = 1024;
	std::vector<uint8_t> source(size_t(size) * size * 4);
	for (size_t i = 0; i < source.size(); i++) source[i] = uint8_t(i * 37 + 11);
	FBitmap bitmap(size, size);
	FCopyInfo info;
	info.Operation = bCopy;
	for (auto _ : state)
	{
		bitmap.CopyPixelDataRGB(0, 0, source.data(), size, size, 4, size * 4, 0, cRGBA, &info);
		benchmark::DoNotOptimize(bitmap.GetPixels());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}
BENCHMARK(BM_CopyPixelDataRGB)->Unit(benchmark::kMillisecond);

void BM_BuildTransTable(benchmark::State& state)
{
	const std::vector<uint8_t> playpal = FreedoomPalette();
	if (playpal.empty())
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(playpal.data(), -1);
	PalEntry palette[256];
	memcpy(palette, GPalette.GameColors, sizeof(palette));
	palette[0] = 0;
	for (auto _ : state)
	{
		BuildTransTable(palette);
		benchmark::DoNotOptimize(RGB256k[1234]);
	}
}
BENCHMARK(BM_BuildTransTable)->Unit(benchmark::kMillisecond);

void BM_I420FrameToBGRA(benchmark::State& state)
{
	const int width = 1280;
	const int height = 720;
	std::vector<uint8_t> luma(size_t(width) * height);
	std::vector<uint8_t> u(size_t(width / 2) * (height / 2));
	std::vector<uint8_t> v(u.size());
	for (size_t i = 0; i < luma.size(); i++) luma[i] = uint8_t(i * 13 + 7);
	for (size_t i = 0; i < u.size(); i++)
	{
		u[i] = uint8_t(i * 5 + 3);
		v[i] = uint8_t(i * 11 + 1);
	}
	vpx_image_t image = {};
	image.fmt = VPX_IMG_FMT_I420;
	image.planes[0] = luma.data();
	image.planes[1] = u.data();
	image.planes[2] = v.data();
	image.stride[0] = width;
	image.stride[1] = width / 2;
	image.stride[2] = width / 2;
	AnimTexture texture;
	texture.SetFrameSize(AnimFrame_VpxImage, width, height);
	for (auto _ : state)
	{
		texture.SetFrame(nullptr, &image);
		benchmark::DoNotOptimize(texture.GetFramePixels().Data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_I420FrameToBGRA)->Unit(benchmark::kMillisecond);

}
