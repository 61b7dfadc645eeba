// One tic of a level's thinkers: RunThinkers over many thinkers whose Tick is
// an empty native, the same reached through the script virtual table (as
// every class is once scripts are loaded), and a 20-instruction script Tick.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../../tests/scripting/vm/vm_builder.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "level/level_locals.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

extern VMNativeFunction* DThinker_Tick_VMPtr;

class DBenchThinker : public DThinker
{
	DECLARE_CLASS(DBenchThinker, DThinker)
public:
	int counter;
	void Tick() override {}
};
IMPLEMENT_CLASS(DBenchThinker, false, false)

namespace
{

PClass* NativeClass;
PClass* ThroughTableClass;
PClass* ScriptClass;
vmtest::ScriptFunctionPtr ScriptTick;

// Counts in the thinker's counter, padded to 20 instructions.
vmtest::ScriptFunctionPtr MakeScriptTick()
{
	vmtest::FunctionBuilder b;
	b.Regs(1, 0, 0, 1);
	b.ArgTypes = { REGT_POINTER };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
	const int field = b.KonstD(int(offsetof(DBenchThinker, counter)));
#pragma GCC diagnostic pop
	b.Emit(OP_LW, 0, 0, field);
	for (int i = 0; i < 17; i++)
	{
		b.Emit(OP_ADDI, 0, 0, 1);
	}
	b.Emit(OP_SW, 0, 0, field);
	b.EmitBC(OP_RET, 0, REGT_NIL);
	return b.Make("BenchThinker.Tick");
}

// The class registry with Thinker's script Tick declared, once for the
// program: the thinkers look the slot up once per registry.
void SetUpClasses()
{
	if (NativeClass != nullptr)
	{
		return;
	}
	if (RUNTIME_CLASS(DThinker) == nullptr)
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
	}
	if (BuiltinVoid == nullptr)
	{
		PType::StaticInit();
	}
	InitImports();

	PClass* thinker = RUNTIME_CLASS(DThinker);
	PClassType* type = NewClassType(thinker);
	TArray<PType*> none;
	VMFunction* tick = DThinker_Tick_VMPtr;
	tick->Prototype = NewPrototype(none, none);
	tick->VirtualSlot = 0;
	auto* symbol = new PFunction(type, "Tick");
	TArray<uint32_t> flags;
	TArray<FName> names;
	symbol->AddVariant(tick->Prototype, flags, names, tick, VARF_Method | VARF_Virtual, 0);
	type->MemberSymbols.AddSymbol(symbol);
	thinker->Virtuals.Clear();
	thinker->Virtuals.Push(tick);

	NativeClass = RUNTIME_CLASS(DBenchThinker);
	ThroughTableClass = NativeClass->CreateDerivedClass("BenchThroughTable", sizeof(DBenchThinker));
	ThroughTableClass->Virtuals = thinker->Virtuals;
	ScriptClass = NativeClass->CreateDerivedClass("BenchScripted", sizeof(DBenchThinker));
	ScriptClass->Virtuals = thinker->Virtuals;
	ScriptTick = MakeScriptTick();
	ScriptClass->Virtuals[0] = ScriptTick.get();
}

void RunTic(benchmark::State& state, PClass* cls)
{
	SetUpClasses();
	auto level = std::make_unique<FLevelLocals>();
	const int count = int(state.range(0));
	for (int i = 0; i < count; i++)
	{
		DThinker* thinker = static_cast<DThinker*>(cls->CreateNew());
		thinker->Flags |= FlagJustSpawned;
		// Spread over statnums as a level's movers, actors and effects are.
		level->Thinkers.Link(thinker, FirstThinkingStatnum + i % 96);
		thinker->Level = level.get();
	}
	// The first tic starts them and moves them out of the fresh lists.
	level->Thinkers.RunThinkers(level.get());
	for (auto _ : state)
	{
		level->Thinkers.RunThinkers(level.get());
	}
	state.counters["ticked"] = double(FThinkerCollection::ThinkersTicked);
	level->Thinkers.DestroyAllThinkers(false);
}

void BM_RunThinkersNativeTick(benchmark::State& state)
{
	SetUpClasses();
	RunTic(state, NativeClass);
}
BENCHMARK(BM_RunThinkersNativeTick)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_RunThinkersNativeTickThroughVirtualTable(benchmark::State& state)
{
	SetUpClasses();
	RunTic(state, ThroughTableClass);
}
BENCHMARK(BM_RunThinkersNativeTickThroughVirtualTable)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_RunThinkersScriptTick(benchmark::State& state)
{
	SetUpClasses();
	RunTic(state, ScriptClass);
}
BENCHMARK(BM_RunThinkersScriptTick)->Arg(5000)->Unit(benchmark::kMicrosecond);

}
