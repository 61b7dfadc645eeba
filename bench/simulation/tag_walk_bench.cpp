// Walks of one tag shared by 10 of 65,536 sectors: 1,000,000 walks must take
// at most 50 ms in all, so a walk may not look at more than the tag's own
// hash bucket.

#include <benchmark/benchmark.h>

#include "level/level_locals.h"
#include "level/tag_iterators.h"

namespace
{

void BM_TagWalk(benchmark::State& state)
{
	FLevelLocals level;
	level.sectors.Resize(65536);
	FTagManager& tags = level.tagManager;
	// Every sector tagged: 256 tags per bucket on average, and the searched
	// tag's bucket holds other tags besides its own ten sectors.
	for (int i = 0; i < 65536; i++)
	{
		const bool chosen = i % 6553 == 0 && i / 6553 < 10;
		tags.AddSectorTag(i, chosen ? 1000 : 1 + i % 4000 + (i % 4000 >= 999 ? 1 : 0));
	}
	tags.HashTags();
	int found = 0;
	for (auto _ : state)
	{
		FSectorTagIterator it(tags, 1000);
		int sector;
		while ((sector = it.Next()) >= 0) found++;
		benchmark::DoNotOptimize(found);
	}
	state.counters["sectors_per_walk"] = double(found) / double(state.iterations());
}

}

BENCHMARK(BM_TagWalk)->Iterations(1000000)->Unit(benchmark::kMillisecond);
