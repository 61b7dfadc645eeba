// Savegames on freedoom2 MAP01 without the rendered picture: G_DoSaveGame
// from the request to the written archive (target below 100 ms), and
// G_DoLoadGame including the map's reload (target below 500 ms). The
// archive's size is reported as the counter "archive_bytes".

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/cvars.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "game/flow/new_game.h"
#include "game/savegame/savegame.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "world/player.h"
#include "utility/printf.h"
#include "console/cvar_definitions.h"

namespace
{

struct QuietSavegamePrints
{
	QuietSavegamePrints() : previous(SetPrintStringHook([](void*, int, const char*) {}, nullptr)) {}
	~QuietSavegamePrints() { SetPrintStringHook(previous.hook, previous.context); }
	PrintHookSlot previous;
};

// freedoom2 MAP01 running as a user game, in a scratch data folder.
class SavegameBenchGame
{
public:
	explicit SavegameBenchGame(benchmark::State& state)
	{
		home = std::filesystem::temp_directory_path() / ("velmor-savegame-bench-" + std::to_string(getpid()));
		std::filesystem::create_directories(home);
		setenv("VELMOR_HOME", home.c_str(), 1);
		const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
		std::vector<std::string> files{ wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
		if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
		{
			state.SkipWithError("freedoom2.wad not installed");
			return;
		}
		Level = &level;
		gl_cachenodes = false;
		storesavepic = false;
		cl_waitforsave = false;
		playeringame[0] = true;
		G_InitNew("MAP01", false);
		ready = gamestate == GS_LEVEL;
		if (!ready) state.SkipWithError("MAP01 did not start");
		archive = (home / "bench.qvs").string();
	}
	~SavegameBenchGame()
	{
		level.ClearLevelData(true);
		Level = nullptr;
		std::filesystem::remove_all(home);
	}

	bool ready = false;
	std::string archive;

private:
	QuietSavegamePrints quiet;
	std::filesystem::path home;
	FLevelLocals level;
};

void BM_SaveGameMap01(benchmark::State& state)
{
	SavegameBenchGame game(state);
	if (!game.ready) return;
	for (auto _ : state)
	{
		G_DoSaveGame(false, false, game.archive.c_str(), "bench");
	}
	state.counters["archive_bytes"] = double(std::filesystem::file_size(game.archive));
}
BENCHMARK(BM_SaveGameMap01)->Unit(benchmark::kMillisecond);

void BM_LoadGameMap01(benchmark::State& state)
{
	SavegameBenchGame game(state);
	if (!game.ready) return;
	G_DoSaveGame(false, false, game.archive.c_str(), "bench");
	for (auto _ : state)
	{
		G_LoadGame(game.archive.c_str());
		G_DoLoadGame();
		benchmark::DoNotOptimize(Level->lines.Size());
	}
	if (Level->MapName.CompareNoCase("MAP01") != 0) state.SkipWithError("the load did not restore MAP01");
}
BENCHMARK(BM_LoadGameMap01)->Unit(benchmark::kMillisecond);

}
