// Filling the xBRZ distance table: 2^24 distances, each a square root in
// double. The table's memory is allocated and written once before timing,
// so page faults stay out of the figure, which is the time of one build.

#include <benchmark/benchmark.h>

#include <vector>

#include "textures/upscalers/distance_table.h"

namespace
{

void BM_FillDistanceTable(benchmark::State& state)
{
	std::vector<float> table(xbrz::DistanceTable::EntryCount, 1.0f);
	for (auto _ : state)
	{
		xbrz::fillDistanceTable(table.data());
		benchmark::DoNotOptimize(table.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_FillDistanceTable)->Unit(benchmark::kMillisecond);

} // namespace
