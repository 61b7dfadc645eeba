// Map-section numbering and merging on freedoom2 MAP12 after a full level
// set-up (target: at most 10 ms in the release build).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "game/flow/level_setup.h"
#include "utility/printf.h"

namespace
{

void BM_MapSectionsMap12(benchmark::State& state)
{
	const std::filesystem::path home =
		std::filesystem::temp_directory_path() / ("velmor-sections-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(home);
	setenv("VELMOR_HOME", home.c_str(), 1);
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> files{ wad };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("freedoom2.wad not installed");
		return;
	}
	FLevelLocals level;
	FLevelLocals* previous = Level;
	Level = &level;
	{
		PrintSilence quiet;
		level.MapName = "MAP12";
		P_SetupLevel(&level, 0, true);
	}
	MapLoader loader(&level);
	for (auto _ : state)
	{
		loader.NumberMapSections();
		benchmark::DoNotOptimize(level.NumMapSections);
	}
	state.counters["sections"] = level.NumMapSections;
	state.counters["subsectors"] = double(level.subsectors.Size());
	state.counters["segs"] = double(level.segs.Size());
	level.ClearLevelData(true);
	Level = previous;
	std::filesystem::remove_all(home);
}
BENCHMARK(BM_MapSectionsMap12)->Unit(benchmark::kMillisecond);

}
