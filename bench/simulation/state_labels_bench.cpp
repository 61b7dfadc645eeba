// Label lookups of the play simulation: every jump to "Death.Fire", "See" or
// a compiled label goes through the class's installed label tree.

#include <benchmark/benchmark.h>

#include "objects/class_registry.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/label_lists.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/states/state_definitions.h"
#include "utility/fstring.h"

namespace
{

// A class with 40 top-level labels, one state each, and "Death.Fire" below
// "Death", built through the state builder as the definition loaders do.
struct LabelSetup
{
	LabelSetup()
	{
		if (PClass::AllClasses.Size() == 0)
		{
			PClass::StaticInit();
		}
		if (BuiltinInt32 == nullptr)
		{
			PType::StaticInit();
		}
		PClassActor* actor = RUNTIME_CLASS(AActor);
		if (actor->ScriptType == nullptr)
		{
			NewClassType(actor);
		}
		if (ActorInfo(actor) == nullptr)
		{
			AddActorInfo(actor);
			InitializeActorDefaults(actor);
		}
		monster = actor->CreateDerivedClass(FName("LabelBenchMonster"), actor->InstanceSize);
		InitializeActorDefaults(monster);

		FStateDefinitions defs;
		defs.MakeStateDefines(nullptr);
		FState model{};
		model.Tics = 4;
		model.UseFlags = 1;
		for (int i = 0; i < 39; i++)
		{
			defs.AddStateLabel(FStringf("Label%02d", i).GetChars());
			defs.AddStates(&model, "A", FScriptPosition());
		}
		defs.AddStateLabel("Death");
		defs.AddStates(&model, "B", FScriptPosition());
		defs.SetStop();
		defs.AddStateLabel("Death.Fire");
		defs.AddStates(&model, "C", FScriptPosition());
		defs.SetStop();
		defs.FinishStates(monster);
		defs.InstallStates(monster, GetDefaultByType(monster));

		path[0] = FName("Death");
		path[1] = FName("Fire");
		TArray<FName> names;
		names.Push(path[0]);
		names.Push(path[1]);
		compiledLabel = StateLabels.AddNames(names);
	}

	PClassActor* monster = nullptr;
	FName path[2];
	int compiledLabel = 0;
};

LabelSetup& Setup()
{
	static LabelSetup setup;
	return setup;
}

void BM_FindStateTwoNames(benchmark::State& state)
{
	LabelSetup& setup = Setup();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(FindState(setup.monster, 2, setup.path, false));
	}
}
BENCHMARK(BM_FindStateTwoNames)->Iterations(1000000);

void BM_CompiledLabelTwoNames(benchmark::State& state)
{
	LabelSetup& setup = Setup();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(StateLabels.GetState(setup.compiledLabel, setup.monster, false));
	}
}
BENCHMARK(BM_CompiledLabelTwoNames)->Iterations(1000000);

void BM_FindStateByString(benchmark::State& state)
{
	LabelSetup& setup = Setup();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(FindStateByString(setup.monster, "Death.Fire", false));
	}
}
BENCHMARK(BM_FindStateByString)->Iterations(1000000);

}
