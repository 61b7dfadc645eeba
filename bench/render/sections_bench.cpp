// Building the render sections of freedoom2's MAP12 (the largest map,
// 18,243 segs in its map lumps) as the level set-up loaded it. Target:
// 30 ms per build.

#include <benchmark/benchmark.h>

#include "freedoom_map.h"
#include "level/level_locals.h"
#include "render/scene/level_render_data.h"

namespace
{

void BuildSections(benchmark::State& state)
{
	LoadedMap* map = LoadRenderBenchMap("MAP12");
	if (map == nullptr || !map->loaded)
	{
		state.SkipWithError("freedoom2.wad is not installed or the map has no nodes");
		return;
	}
	FLevelLocals& level = map->level;
	for (auto _ : state)
	{
		CreateSections(&level);
		benchmark::DoNotOptimize(level.sections.Size());
	}
	state.counters["sections"] = double(level.sections.Size());
	state.counters["segs"] = double(level.segs.Size());
}

}

BENCHMARK(BuildSections)->Unit(benchmark::kMillisecond)->MinTime(2.0);
