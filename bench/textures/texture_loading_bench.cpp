// The start-up fill of the texture table on freedoom2.wad (Init and
// AddTextures: every sprite, patch, composite and flat probed and
// registered), with the heap it leaves in use, and the 8-bit composition of
// every TEXTURE1 composite. Targets: 300 ms and 64 MB for the fill, 200 ms
// for the composites.

#include <benchmark/benchmark.h>

#include <algorithm>

#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "../../tests/support/print_capture.h"
#include "textures/multipatch_texture.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

const std::filesystem::path Freedoom2 = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";

bool MountFreedoom()
{
	if (!std::filesystem::exists(Freedoom2)) return false;
	std::vector<std::string> names = { Freedoom2.string() };
	if (!fileSystem.InitMultipleFiles(names)) return false;
	fileSystem.iwadFile = 0;
	fileSystem.lastIwadFile = 0;
	InitPalette();
	return true;
}

double HeapMegabytes()
{
	return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void TextureLoad(benchmark::State& state)
{
	if (!MountFreedoom())
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	PrintSilence silence;
	double growth = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		texManager.DeleteAll();
		const double before = HeapMegabytes();
		state.ResumeTiming();
		texManager.Init();
		texManager.AddTextures(nullptr, nullptr, nullptr);
		state.PauseTiming();
		// The first fill also creates the image sources that later fills
		// find again in the image registry: the largest growth is the one a
		// start-up pays.
		growth = std::max(growth, HeapMegabytes() - before);
		state.ResumeTiming();
	}
	state.counters["textures"] = double(texManager.NumTextures());
	state.counters["heap_growth_MB"] = growth;
	texManager.DeleteAll();
}
BENCHMARK(TextureLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void ComposeAllComposites(benchmark::State& state)
{
	if (!MountFreedoom())
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	PrintSilence silence;
	texManager.Init();
	texManager.AddTextures(nullptr, nullptr, nullptr);
	// Every TEXTURE1 wall: a definition of one patch that covers it exactly
	// became that patch's own image, the rest are composites.
	std::vector<FImageSource*> composites;
	int multiPatch = 0;
	for (int i = 0; i < texManager.NumTextures(); i++)
	{
		FGameTexture* texture = texManager.GetGameTexture(FTextureID(i));
		FTexture* base = texture->GetTexture();
		FImageSource* image = base != nullptr ? base->GetSourceImage() : nullptr;
		if (image == nullptr || texture->GetUseType() != TexUse_Wall) continue;
		composites.push_back(image);
		if (dynamic_cast<FMultiPatchTexture*>(image) != nullptr) multiPatch++;
	}
	for (auto _ : state)
	{
		for (FImageSource* image : composites)
		{
			PalettedPixelBuffer pixels = image->CreatePalettedPixels(Conv_Normal);
			benchmark::DoNotOptimize(pixels.Pixels);
		}
	}
	state.counters["walls"] = double(composites.size());
	state.counters["multipatch"] = double(multiPatch);
	texManager.DeleteAll();
}
BENCHMARK(ComposeAllComposites)->Unit(benchmark::kMillisecond);

} // namespace
