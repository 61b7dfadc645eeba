// The collector's marking of the largest map of freedoom2.wad (the one with
// the most sectors): each iteration runs one whole marking phase, and
// "longest_step_ms" is the slowest single step of the sector marker over all
// of them, "marker_steps" the marker's steps per phase.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "filesystem/filesystem.h"
#include "level/level_object.h"
#include "level/level_locals.h"
#include "objects/garbage_collector.h"
#include "../simulation/freedoom_level.h"

namespace
{

FLevelLocals* BenchLevel = nullptr;

void MarkBenchLevel()
{
	BenchLevel->Mark();
}

// Sectors are 26 bytes a record in a binary-format map.
const char* MapWithMostSectors()
{
	static char best[9] = "MAP01";
	long bestCount = -1;
	for (int map = 1; map <= 32; map++)
	{
		char name[9];
		snprintf(name, sizeof(name), "MAP%02d", map);
		const int marker = fileSystem.CheckNumForName(name);
		if (marker < 0) continue;
		const long count = long(fileSystem.FileLength(marker + 8)) / 26;
		if (count > bestCount)
		{
			bestCount = count;
			snprintf(best, sizeof(best), "%s", name);
		}
	}
	return best;
}

void BM_SectorMarkerLongestStep(benchmark::State& state)
{
	if (LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly) == nullptr)
	{
		return;
	}
	const char* largest = MapWithMostSectors();
	FLevelLocals* level = LoadFreedoomMap(state, largest, EBenchMapData::CompatibilityOnly);
	BenchLevel = level;
	GC::AddMarkerFunc(MarkBenchLevel);
	GC::FullGC();

	double longest = 0;
	int steps = 0;
	for (auto _ : state)
	{
		steps = 0;
		GC::StepOnce();
		while (GC::State == CollectorState::Propagate && GC::Gray != nullptr)
		{
			const bool markerStep = GC::Gray == level->sectormarker;
			const auto start = std::chrono::steady_clock::now();
			GC::StepOnce();
			const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
			if (markerStep)
			{
				steps++;
				longest = std::max(longest, ms);
			}
		}
		while (GC::State != CollectorState::Pause)
		{
			GC::StepOnce();
		}
	}
	GC::DelMarkerFunc(MarkBenchLevel);
	state.counters["longest_step_ms"] = longest;
	state.counters["marker_steps"] = steps;
	state.counters["sectors"] = double(level->sectors.Size());
	state.counters["sides"] = double(level->sides.Size());
	state.SetLabel(largest);
}
BENCHMARK(BM_SectorMarkerLongestStep)->Unit(benchmark::kMillisecond)->Iterations(200);

}
