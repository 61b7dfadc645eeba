// Walks of one tag shared by 10 of 65,536 sectors: 1,000,000 walks must take
// at most 50 ms in all, so a walk may not look at more than the tag's own
// hash bucket. Argument 0: the other sectors carry no tag (the case the
// target is for); 1: every other sector is tagged too, so the searched
// bucket also holds some 250 records of other tags that the 256-bucket hash
// puts there, a worst case shown for comparison.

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
	const bool everySectorTagged = state.range(0) != 0;
	for (int i = 0; i < 65536; i++)
	{
		const bool chosen = i % 6553 == 0 && i / 6553 < 10;
		if (chosen)
		{
			tags.AddSectorTag(i, 1000);
		}
		else if (everySectorTagged)
		{
			tags.AddSectorTag(i, 1 + i % 4000 + (i % 4000 >= 999 ? 1 : 0));
		}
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

BENCHMARK(BM_TagWalk)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kMillisecond);
