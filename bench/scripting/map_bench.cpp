#include <benchmark/benchmark.h>

#include <cstdint>

#include "objects/object.h"
#include "objects/class_registry.h"
#include "scripting/vm/map_types.h"
#include "scripting/vm/script_maps.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{

constexpr int ValueObjects = 64;

// Fresh keys into a Map<int, Object> through the VM entry that scripts call,
// one new map per iteration, outside collector marking (where the barrier
// does nothing and each insert must cost the same, however full the map).
void BM_MapInsertObjects(benchmark::State& state)
{
	// The world lives for the whole program run, as at start-up; another
	// benchmark of this program may have started it already.
	if (Namespaces.GlobalNamespace == nullptr)
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
		PType::StaticInit();
	}
	InitImports();
	PMap* type = NewMap(BuiltinInt32, NewPointer(RUNTIME_CLASS(DObject), false));
	const NativeFunctionRecord* record = FindFunction(type->BackingStruct, "Insert");
	if (record == nullptr)
	{
		state.SkipWithError("Map_I32_Obj.Insert is not registered");
		return;
	}
	VMFunction* insert = *record->Variable;

	DObject* values[ValueObjects];
	for (DObject*& value : values)
	{
		value = new DObject;
	}

	const int count = int(state.range(0));
	alignas(8) uint8_t storage[32];
	for (auto _ : state)
	{
		type->InitializeValue(storage, nullptr);
		VMValue params[3] = { VMValue(static_cast<void*>(storage)), VMValue(0), VMValue(static_cast<void*>(nullptr)) };
		for (int i = 0; i < count; i++)
		{
			// Spread keys: an odd multiplier keeps them distinct.
			params[1].i = int(uint32_t(i) * 2654435761u);
			params[2].a = values[i % ValueObjects];
			VMCall(insert, params, 3, nullptr, 0);
		}
		benchmark::DoNotOptimize(storage);
		type->DestroyValue(storage);
	}
	state.counters["inserts"] = count;

	for (DObject* value : values)
	{
		value->Destroy();
	}
}
BENCHMARK(BM_MapInsertObjects)->Arg(100000)->Unit(benchmark::kMillisecond);

}
