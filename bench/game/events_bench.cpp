// Event dispatch where nothing listens: 10^4 WorldThingSpawned events to 20
// handlers whose class does not override the event, on the primary level's
// manager (so the static manager is visited too). This is the cost every
// spawn pays in a game whose handlers care about other events.

#include <benchmark/benchmark.h>

#include <new>

#include "world/actor.h"
#include "objects/class_registry.h"
#include "level/events.h"
#include "level/level_locals.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"

namespace
{

constexpr int Handlers = 20;
constexpr int Events = 10000;

FLevelLocals* BenchLevel;
AActor* BenchThing;

// The script class StaticEventHandler as the script package declares it: one
// empty virtual per event.
void DeclareEventVirtuals()
{
	PClass* base = RUNTIME_CLASS(DStaticEventHandler);
	NewClassType(RUNTIME_CLASS(DObject));
	NewClassType(base);
	NewClassType(RUNTIME_CLASS(DEventHandler));
	TArray<PType*> none;
	PPrototype* prototype = NewPrototype(none, none);
	for (int i = 0; i < int(EventScript::Count); i++)
	{
		const char* name = EventScriptName(EventScript(i));
		auto* empty = ::new (ClassDataAllocator.Alloc(sizeof(VMScriptFunction))) VMScriptFunction(FName(name));
		empty->Alloc(1, 1, 0, 0, 0, 0);
		empty->Instructions[0] = 0x00808065;
		empty->IntConstants[0] = 0;
		empty->VirtualSlot = uint32_t(i);
		empty->Prototype = prototype;
		auto* symbol = new PFunction(base->ScriptType, name);
		TArray<uint32_t> flags;
		TArray<FName> names;
		symbol->AddVariant(prototype, flags, names, empty, VARF_Method, 0);
		base->ScriptType->MemberSymbols.AddSymbol(symbol);
		base->Virtuals.Push(empty);
	}
	RUNTIME_CLASS(DEventHandler)->Virtuals = base->Virtuals;
}

void SetUpWorld()
{
	if (BenchLevel != nullptr)
	{
		return;
	}
	NetworkEntityManager::NetIDStart = 9;
	PClass::StaticInit();
	PType::StaticInit();
	DeclareEventVirtuals();
	PClass::bVMOperational = true;
	BenchLevel = new FLevelLocals;
	Level = BenchLevel;
	staticEventManager.Level = BenchLevel;
	PClass* quiet = RUNTIME_CLASS(DEventHandler)->CreateDerivedClass("QuietHandler", sizeof(DEventHandler));
	for (int i = 0; i < Handlers; i++)
	{
		auto* handler = static_cast<DStaticEventHandler*>(quiet->CreateNew());
		handler->Order = i;
		BenchLevel->localEventManager.RegisterHandler(handler);
	}
	BenchThing = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
}

void BM_WorldThingSpawnedWithoutOverrides(benchmark::State& state)
{
	SetUpWorld();
	for (auto _ : state)
	{
		for (int i = 0; i < Events; i++)
		{
			BenchLevel->localEventManager.WorldThingSpawned(BenchThing);
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * Events);
}
BENCHMARK(BM_WorldThingSpawnedWithoutOverrides)->Unit(benchmark::kMicrosecond);

}
