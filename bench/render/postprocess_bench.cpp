// Post-processing: the palette tonemap's lookup table over the freedoom2
// palette (target: under 300 ms for its 64^3 x 256 distance terms), and the
// GPU time of each effect of the whole chain on llvmpipe at 640 x 400 and
// 1280 x 720, read from the "gpu" statistic's timers and reported as
// counters in milliseconds per frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "opengl_device.h"
#include "render/opengl/debug.h"
#include "render/opengl/render_buffers.h"
#include "render/opengl/renderer.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/bloom.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/framework.h"
#include "textures/palette.h"

using namespace OpenGLRenderer;

namespace
{

// The game palette from the wad's PLAYPAL; false when the wad is missing.
bool LoadFreedoomPalette()
{
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	if (!std::filesystem::exists(wad)) return false;
	std::vector<std::string> files = {wad};
	fileSystem.InitMultipleFiles(files);
	const int lump = fileSystem.CheckNumForName("PLAYPAL");
	if (lump < 0 || fileSystem.FileLength(lump) < 768) return false;
	auto data = fileSystem.ReadFile(lump);
	const uint8_t* bytes = static_cast<const uint8_t*>(data.data());
	for (int i = 0; i < 256; i++)
	{
		GPalette.GameColors[i] = PalEntry(255, bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]);
	}
	return true;
}

void BM_PaletteTonemapTable(benchmark::State& state)
{
	if (!LoadFreedoomPalette())
	{
		state.SkipWithError("no freedoom2.wad in the freedoom folder");
		return;
	}
	gl_tonemap = 5;
	for (auto _ : state)
	{
		postprocessEffects.tonemap.ClearPaletteTexture();
		postprocessEffects.tonemap.UpdateTextures();
		benchmark::DoNotOptimize(postprocessEffects.tonemap.PaletteLookup.Data.get());
	}
	gl_tonemap = 0;
	postprocessEffects.tonemap.ClearPaletteTexture();
}
BENCHMARK(BM_PaletteTonemapTable)->Unit(benchmark::kMillisecond)->Iterations(5);

// "name=1.23 ms" lines into name -> milliseconds.
void AddTimings(const FString& text, std::map<std::string, double>& totals)
{
	const char* line = text.GetChars();
	while (*line != 0)
	{
		const char* end = strchr(line, '\n');
		const std::string entry(line, end != nullptr ? size_t(end - line) : strlen(line));
		const size_t equals = entry.find('=');
		if (equals != std::string::npos) totals[entry.substr(0, equals)] += atof(entry.c_str() + equals + 1);
		if (end == nullptr) break;
		line = end + 1;
	}
}

void BM_ChainGpuTimePerEffect(benchmark::State& state)
{
	std::unique_ptr<benchgl::Device> device;
	try
	{
		device = std::make_unique<benchgl::Device>("velmor-postprocess-bench");
	}
	catch (...)
	{
		state.SkipWithError("no OpenGL frame buffer here");
		return;
	}
	const int width = int(state.range(0));
	const int height = int(state.range(1));
	gl_bloom = true;
	gl_ssao = 2;
	gl_tonemap = 3;
	gl_lens = true;
	gl_fxaa = 2;
	device->frameBuffer->screenViewport = {0, 0, width, height};
	device->frameBuffer->sceneViewport = {0, 0, width, height};
	glRenderer->mBuffers->Setup(width, height, width, height);

	FGLDebug debug;
	std::map<std::string, double> totals;
	int frames = 0;
	auto frame = [&] {
		gpuStatsRequested = true;
		debug.Update();
		glRenderer->AmbientOccludeScene(1.5f);
		glRenderer->PostProcessScene(0, 1.0f, {});
		glFinish();
	};
	// The first frame builds the programs and textures.
	frame();
	debug.Update();
	for (auto _ : state)
	{
		frame();
		// The timers of a frame are read at the next update.
		gpuStatsRequested = false;
		debug.Update();
		AddTimings(gpuStatsText, totals);
		frames++;
	}
	for (const auto& [name, milliseconds] : totals) state.counters[name + "_ms"] = milliseconds / frames;
	gl_bloom = false;
	gl_ssao = 0;
	gl_tonemap = 0;
	gl_lens = false;
	gl_fxaa = 0;
}
BENCHMARK(BM_ChainGpuTimePerEffect)->Args({640, 400})->Args({1280, 720})->Unit(benchmark::kMillisecond)->Iterations(20);

}
