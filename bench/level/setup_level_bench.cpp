// P_SetupLevel on freedoom2 maps with the node cache filled by a first load:
// the whole sequence from freeing the previous map to the snapshots.
// Targets in the release build: at most 100 ms for MAP12 and at most 1.5 s
// for all 32 maps together. The last benchmark loads every map of freedoom1
// and freedoom2, each timed on its own: at most 120 ms for any map and at
// most 3 s for the 68 together.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "console/cvar_definitions.h"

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

// Mounts a freedoom WAD (freedoom2 unless told) with the cache under the
// benchmark's home and makes the level primary; false (benchmark skipped)
// without the game data.
bool Prepare(benchmark::State& state, FLevelLocals& level, const char* wadName = "freedoom2.wad")
{
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/" + wadName;
	// Every map load reads the engine archive's compatibility list.
	std::vector<std::string> files{ wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError((std::string(wadName) + " not installed").c_str());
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

// Every map of both WADs, each load timed on its own: first with the node
// cache empty (what a new player waits for), then again from the cache.
void BM_SetupLevelEveryFreedoomMap(benchmark::State& state)
{
	PrintSilence silence;
	BenchHome home;
	std::vector<std::pair<const char*, std::vector<std::string>>> wads(2);
	wads[0].first = "freedoom1.wad";
	for (int episode = 1; episode <= 4; episode++)
		for (int map = 1; map <= 9; map++) wads[0].second.push_back("E" + std::to_string(episode) + "M" + std::to_string(map));
	wads[1].first = "freedoom2.wad";
	for (int map = 1; map <= 32; map++) wads[1].second.push_back((map < 10 ? "MAP0" : "MAP") + std::to_string(map));

	using Clock = std::chrono::steady_clock;
	double totals[2] = {}, slowest[2] = {};
	std::string slowestName[2];
	int maps = 0;
	for (auto _ : state)
	{
		for (auto& [wadName, names] : wads)
		{
			FLevelLocals level;
			if (!Prepare(state, level, wadName)) return;
			for (int pass = 0; pass < 2; pass++)
			{
				for (const std::string& name : names)
				{
					const Clock::time_point start = Clock::now();
					Setup(level, name.c_str());
					const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
					totals[pass] += milliseconds;
					if (milliseconds > slowest[pass])
					{
						slowest[pass] = milliseconds;
						slowestName[pass] = name;
					}
					maps += pass == 0;
				}
			}
			level.ClearLevelData(true);
			Level = nullptr;
		}
	}
	state.counters["maps"] = double(maps);
	state.counters["cold_total_ms"] = totals[0];
	state.counters["cold_slowest_ms"] = slowest[0];
	state.counters["cached_total_ms"] = totals[1];
	state.counters["cached_slowest_ms"] = slowest[1];
	state.SetLabel("slowest " + slowestName[0] + " (cold), " + slowestName[1] + " (cached)");
}
BENCHMARK(BM_SetupLevelEveryFreedoomMap)->Unit(benchmark::kMillisecond)->Iterations(1);

}
