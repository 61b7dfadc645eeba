#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "objects/object.h"
#include "objects/class_registry.h"
#include "utility/name.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"

namespace
{

// Classes and built-in types for the whole program run, as at start-up.
void StartScriptWorld()
{
	static bool started = false;
	if (!started)
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
		PType::StaticInit();
		started = true;
	}
}

// 10^4 new fields entered into one table; each leaves the collector's list
// the moment the table takes it. Names exist beforehand, so the figure is the
// field, its placement and the table, not the name table.
void BM_AddTenThousandFields(benchmark::State& state)
{
	StartScriptWorld();
	constexpr int FieldCount = 10000;
	std::vector<FName> names;
	names.reserve(FieldCount);
	for (int i = 0; i < FieldCount; i++)
	{
		char text[32];
		snprintf(text, sizeof(text), "BenchField%d", i);
		names.push_back(FName(text));
	}

	for (auto _ : state)
	{
		auto* table = new PSymbolTable;
		unsigned size = 0;
		unsigned align = 1;
		for (const FName& name : names)
		{
			benchmark::DoNotOptimize(table->AddField(name, BuiltinInt32, 0, size, &align));
		}
		state.PauseTiming();
		delete table;
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * FieldCount);
}
BENCHMARK(BM_AddTenThousandFields)->Unit(benchmark::kMillisecond)->Iterations(50);

}
