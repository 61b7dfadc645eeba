// Building a blockmap from a map's lines: freedoom2 MAP12, whose stored
// BLOCKMAP holds 20,099 words. Reports the built size against the stored one.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"

namespace
{
void BM_BuildBlockmapMap12(benchmark::State& state)
{
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> files{ wad };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("freedoom2.wad not installed");
		return;
	}
	std::unique_ptr<MapData> map(P_OpenMapData("MAP12", false));
	if (map == nullptr)
	{
		state.SkipWithError("MAP12 not found");
		return;
	}
	FLevelLocals level;
	level.maptype = MAPTYPE_DOOM;
	MapLoader loader(&level);
	FMissingTextureTracker missing;
	loader.LoadVertexes(map.get());
	loader.LoadSectors(map.get(), missing);
	loader.LoadLineDefs(map.get());
	loader.LoadSideDefs2(map.get(), missing);
	loader.FinishLoadingLineDefs();

	TArray<int> words;
	for (auto _ : state)
	{
		BuildBlockMapWords(level.vertexes, level.lines, words);
		benchmark::DoNotOptimize(words.Data());
	}
	state.counters["words"] = double(words.Size());
	state.counters["stored_words"] = double(map->Size(ML_BLOCKMAP) / 2);
	state.counters["ratio"] = double(words.Size()) / double(map->Size(ML_BLOCKMAP) / 2);
}
BENCHMARK(BM_BuildBlockmapMap12)->Unit(benchmark::kMillisecond);
}
