// P_SetupLevel on freedoom2 maps with the node cache filled by a first load:
// the whole sequence from freeing the previous map to the snapshots.
// Targets in the release build: at most 100 ms for MAP12 and at most 1.5 s
// for all 32 maps together.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "game/flow/level_setup.h"
#include "utility/printf.h"

EXTERN_CVAR(Float, gl_cachetime)

namespace
{

// The benchmark's own home, where the node cache goes; removed with what the
// loads wrote into it when the benchmark ends, whichever way it ends.
class BenchHome
{
public:
	BenchHome()
		: path(std::filesystem::temp_directory_path() / ("velmor-setup-bench-" + std::to_string(getpid())))
	{
		std::filesystem::create_directories(path);
		setenv("VELMOR_HOME", path.c_str(), 1);
	}
	~BenchHome()
	{
		unsetenv("VELMOR_HOME");
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
	}
	BenchHome(const BenchHome&) = delete;
	BenchHome& operator=(const BenchHome&) = delete;

private:
	std::filesystem::path path;
};

// Mounts freedoom2 with the cache under the benchmark's home and makes the
// level primary; false (benchmark skipped) without the game data.
bool Prepare(benchmark::State& state, FLevelLocals& level)
{
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	// Every map load reads the engine archive's compatibility list.
	std::vector<std::string> files{ wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("freedoom2.wad not installed");
		return false;
	}
	Level = &level;
	// Every build is cached, however fast: the first load of each map fills
	// the cache that the timed loads read.
	gl_cachetime = 0.f;
	return true;
}

void Setup(FLevelLocals& level, const char* name)
{
	level.MapName = name;
	P_SetupLevel(&level, 0, true);
}

void BM_SetupLevelMap12(benchmark::State& state)
{
	PrintSilence silence;
	BenchHome home;
	FLevelLocals level;
	if (!Prepare(state, level)) return;
	Setup(level, "MAP12");
	for (auto _ : state)
	{
		Setup(level, "MAP12");
		benchmark::DoNotOptimize(level.segs.Size());
	}
	level.ClearLevelData(true);
	Level = nullptr;
}
BENCHMARK(BM_SetupLevelMap12)->Unit(benchmark::kMillisecond);

void BM_SetupLevelAll32Maps(benchmark::State& state)
{
	PrintSilence silence;
	BenchHome home;
	FLevelLocals level;
	if (!Prepare(state, level)) return;
	char names[32][8];
	for (int i = 0; i < 32; i++) snprintf(names[i], sizeof(names[i]), "MAP%02d", i + 1);
	for (const char* name : names) Setup(level, name);
	for (auto _ : state)
	{
		for (const char* name : names) Setup(level, name);
		benchmark::DoNotOptimize(level.segs.Size());
	}
	level.ClearLevelData(true);
	Level = nullptr;
}
BENCHMARK(BM_SetupLevelAll32Maps)->Unit(benchmark::kMillisecond);

}
