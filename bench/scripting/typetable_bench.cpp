// Type lookups through the type table.
// Target: FindType over 20 000 entered types averages at most 150 ns, with
// chains of about 20 at most.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "objects/object.h"
#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"

namespace
{

constexpr unsigned EnteredTypes = 20000;

void BM_FindType(benchmark::State& state)
{
	// The world lives for the whole program run, as at start-up; another
	// benchmark of this program may have started it already.
	if (Namespaces.GlobalNamespace == nullptr)
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
		PType::StaticInit();
	}

	// Arrays of every length are one realistic mass of distinct types; a
	// third of them use another element type so the ids vary in both halves.
	for (unsigned i = 1; i <= EnteredTypes; ++i)
	{
		NewArray(i % 3 == 0 ? static_cast<PType*>(BuiltinFloat64) : BuiltinInt32, i);
	}

	int longest = 0;
	for (PType* head : GlobalTypeTable.TypeHash)
	{
		int length = 0;
		for (PType* type = head; type != nullptr; type = type->NextInBucket)
		{
			++length;
		}
		longest = std::max(longest, length);
	}

	unsigned i = 0;
	for (auto _ : state)
	{
		i = i % EnteredTypes + 1;
		PType* element = i % 3 == 0 ? static_cast<PType*>(BuiltinFloat64) : BuiltinInt32;
		benchmark::DoNotOptimize(GlobalTypeTable.FindType(NAME_Array, reinterpret_cast<intptr_t>(element), i));
	}
	state.counters["longest_chain"] = longest;
}
BENCHMARK(BM_FindType);

}
