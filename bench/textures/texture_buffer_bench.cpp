// Upload buffers of a masked 1024 × 1024 texture (expanded, with edge
// smoothing and the band search), and patch decoding of freedoom graphics.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

// BGRA pixels the benchmark owns; image sources live in the arena and keep
// no storage of their own.
class BgraImage : public FImageSource
{
public:
	BgraImage(int width, int height, const uint8_t* pixels) : pixels(pixels)
	{
		Width = width;
		Height = height;
	}
	int CopyPixels(FBitmap* bmp, int, int) override
	{
		for (int y = 0; y < Height; y++)
		{
			memcpy(bmp->GetPixels() + y * bmp->GetPitch(), pixels + size_t(y) * Width * 4, size_t(Width) * 4);
		}
		return 0;
	}

private:
	const uint8_t* pixels;
};

// A sprite-like picture: an opaque disc with a transparent surround and a
// few holes, so that smoothing has edges to fill.
std::vector<uint8_t> MaskedPicture(int size)
{
	std::vector<uint8_t> pixels(size_t(size) * size * 4, 0);
	const int centre = size / 2;
	for (int y = 0; y < size; y++)
	{
		for (int x = 0; x < size; x++)
		{
			const int dx = x - centre;
			const int dy = y - centre;
			if (dx * dx + dy * dy > centre * centre * 3 / 4 || (x % 37 == 0 && y % 41 == 0)) continue;
			uint8_t* texel = &pixels[(size_t(y) * size + x) * 4];
			texel[0] = uint8_t(x);
			texel[1] = uint8_t(y);
			texel[2] = uint8_t(x ^ y);
			texel[3] = 255;
		}
	}
	return pixels;
}

void BM_CreateTexBufferMasked1024(benchmark::State& state)
{
	const std::vector<uint8_t> pixels = MaskedPicture(1024);
	FImageSource* image = new BgraImage(1024, 1024, pixels.data());
	for (auto _ : state)
	{
		FImageTexture texture(image);
		FTextureBuffer buffer = texture.CreateTexBuffer(0, TexBuf_Expand | TexBuf_ProcessData);
		benchmark::DoNotOptimize(buffer.Pixels);
		if (texture.isMasked() != true) state.SkipWithError("the picture should stay masked");
	}
	FImageSource::ClearImages();
}
BENCHMARK(BM_CreateTexBufferMasked1024)->Unit(benchmark::kMillisecond);

void BM_DecodeFreedoomPatches(benchmark::State& state)
{
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> names = { wad };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(names))
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	InitPalette();
	std::vector<FImageSource*> images;
	for (const char* name : { "TITLEPIC", "STBAR", "M_DOOM" })
	{
		FImageSource* image = FImageSource::GetImage(fileSystem.CheckNumForName(name), false);
		if (image != nullptr) images.push_back(image);
	}
	for (auto _ : state)
	{
		for (FImageSource* image : images)
		{
			TArray<uint8_t> texels = image->GetPalettedPixels(Conv_Normal);
			benchmark::DoNotOptimize(texels.Data());
		}
	}
	FImageSource::ClearImages();
	fileSystem.DeleteAll();
}
BENCHMARK(BM_DecodeFreedoomPatches)->Unit(benchmark::kMillisecond);

} // namespace
