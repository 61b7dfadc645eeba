// Building a blockmap from a map's lines: freedoom2 MAP12, whose stored
// BLOCKMAP holds 20,099 words. Reports the built size against the stored one.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "freedoom_map.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"

namespace
{
void BM_BuildBlockmapMap12(benchmark::State& state)
{
	FLevelLocals level;
	std::unique_ptr<MapData> map = benchlevel::LoadFreedoom2Geometry(state, "MAP12", level);
	if (map == nullptr) return;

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
