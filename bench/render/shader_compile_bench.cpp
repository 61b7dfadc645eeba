// The shader manager on llvmpipe: the time from the first to the last
// CompileNextShader for the 52 built-in programs of the engine's own GLSL
// sources (target: at most 0.5 s with the binary cache inactive), and the
// same with the cache forced on, after a first run has filled it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "render/opengl/renderer.h"
#include "render/opengl/shader.h"
#include "render/opengl/shader_cache.h"
#include "opengl_device.h"

using namespace OpenGLRenderer;

namespace
{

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
	std::unique_ptr<benchgl::Device> device;
	try
	{
		device = std::make_unique<benchgl::Device>("velmor-shader-bench");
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
