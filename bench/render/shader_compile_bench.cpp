// The shader manager on llvmpipe: the time from the first to the last
// CompileNextShader for the 52 built-in programs of the engine's own GLSL
// sources (target: at most 0.5 s with the binary cache inactive), and the
// same with the cache forced on, after a first run has filled it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "platform/sdl_video.h"
#include "render/opengl/frame_buffer.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader.h"
#include "render/opengl/shader_cache.h"

using namespace OpenGLRenderer;

namespace
{

// The window, context and frame buffer of the engine, over the source
// tree's data folder as its only resource file.
struct Device
{
	Device()
	{
		const std::string home = (std::filesystem::temp_directory_path() / "velmor-shader-bench").string();
		std::filesystem::remove_all(home);
		std::filesystem::create_directories(home);
		setenv("VELMOR_HOME", home.c_str(), 1);
		std::vector<std::string> files = {std::string(VELMOR_SOURCE_DIR) + "/data/velmor/"};
		fileSystem.InitMultipleFiles(files);
		video = std::make_unique<SDLVideo>();
		frameBuffer = std::make_unique<OpenGLFrameBuffer>(nullptr, false);
		activeFrameBuffer = frameBuffer.get();
		frameBuffer->InitializeState();
	}
	~Device()
	{
		activeFrameBuffer = nullptr;
		frameBuffer.reset();
		video.reset();
	}
	std::unique_ptr<SDLVideo> video;
	std::unique_ptr<OpenGLFrameBuffer> frameBuffer;
};

double CompileAllPrograms()
{
	auto* manager = new FShaderManager;
	std::swap(manager, glRenderer->mShaderManager);
	delete manager;
	const auto start = std::chrono::steady_clock::now();
	int calls = 0;
	while (!glRenderer->mShaderManager->CompileNextShader()) calls++;
	const auto end = std::chrono::steady_clock::now();
	if (calls + 1 != 52) return -1;
	return std::chrono::duration<double>(end - start).count();
}

void Run(benchmark::State& state, bool cache)
{
	if (getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
	std::unique_ptr<Device> device;
	try
	{
		device = std::make_unique<Device>();
	}
	catch (...)
	{
		state.SkipWithError("no OpenGL frame buffer here");
		return;
	}
	ForceShaderCacheActive(cache ? 1 : 0);
	ResetShaderCache();
	if (cache)
	{
		// The first run fills the cache file; the measured runs read it.
		CompileAllPrograms();
		ResetShaderCache();
	}
	for (auto _ : state)
	{
		const double seconds = CompileAllPrograms();
		if (seconds < 0)
		{
			state.SkipWithError("the manager did not build 52 programs");
			break;
		}
		state.SetIterationTime(seconds);
		if (cache) ResetShaderCache();
	}
	ForceShaderCacheActive(-1);
}

void BM_CompileBuiltInPrograms(benchmark::State& state)
{
	Run(state, false);
}
BENCHMARK(BM_CompileBuiltInPrograms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompileBuiltInProgramsFromTheCache(benchmark::State& state)
{
	Run(state, true);
}
BENCHMARK(BM_CompileBuiltInProgramsFromTheCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}
