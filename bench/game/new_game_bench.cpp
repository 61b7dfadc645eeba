// A new game on freedoom2 MAP01: G_InitNew from the request to the end of
// the level's first tic of thinkers, with the nodes built on every round
// (the node cache is off). Target in the release build: below 0.5 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "game/flow/new_game.h"
#include "level/level_locals.h"
#include "world/player.h"
#include "utility/printf.h"
#include "console/cvar_definitions.h"

namespace
{

void BM_InitNewMap01ToTheEndOfTheFirstTic(benchmark::State& state)
{
	PrintSilence quiet;
	const std::filesystem::path home =
		std::filesystem::temp_directory_path() / ("velmor-newgame-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(home);
	setenv("VELMOR_HOME", home.c_str(), 1);
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> files{ wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("freedoom2.wad not installed");
		return;
	}
	FLevelLocals level;
	Level = &level;
	gl_cachenodes = false;
	playeringame[0] = true;
	for (auto _ : state)
	{
		G_InitNew("MAP01", false);
		level.Thinkers.RunThinkers(&level);
		benchmark::DoNotOptimize(level.segs.Size());
	}
	level.ClearLevelData(true);
	Level = nullptr;
	std::filesystem::remove_all(home);
}
BENCHMARK(BM_InitNewMap01ToTheEndOfTheFirstTic)->Unit(benchmark::kMillisecond);

}
