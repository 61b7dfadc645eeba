#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "utility/name.h"

namespace
{

// Lookups of names already in the table, in a mixed order and mixed case.
void BM_FNameHit(benchmark::State& state)
{
	std::vector<std::string> texts;
	for (int index = 0; index < NUM_PREDEFINED_NAMES; index += 3)
	{
		std::string text = FName(ENamedName(index)).GetChars();
		if (index % 2 != 0)
		{
			for (char& c : text)
			{
				c = char(toupper(static_cast<unsigned char>(c)));
			}
		}
		texts.push_back(text);
	}
	size_t position = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(FName(texts[position].c_str()).GetIndex());
		position = (position + 101) % texts.size();
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FNameHit)->Iterations(1000000);

// 10^5 new names. The entry array grows by 256 entries at a time, so only
// one creation in 256 reallocates it.
void BM_FNameCreate(benchmark::State& state)
{
	const int creations = 100000;
	static int serial = 0;
	std::vector<std::string> texts(creations);
	int reallocations = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		for (std::string& text : texts)
		{
			text = "BenchmarkName" + std::to_string(serial++);
		}
		state.ResumeTiming();
		for (const std::string& text : texts)
		{
			int capacity = FName::NameData.MaxNames;
			benchmark::DoNotOptimize(FName(text.c_str()).GetIndex());
			reallocations += FName::NameData.MaxNames != capacity;
		}
	}
	state.SetItemsProcessed(state.iterations() * creations);
	state.counters["reallocations"] = reallocations;
	state.counters["names"] = FName::NameData.NumNames;
}
BENCHMARK(BM_FNameCreate)->Iterations(1)->Unit(benchmark::kMillisecond);

}
