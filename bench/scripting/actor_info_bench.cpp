// Costs of the actor-class questions the play simulation asks every tic:
// state actions, replacements, damage factors and flags by name.

#include <benchmark/benchmark.h>

#include <new>

#include "objects/class_registry.h"
#include "scripting/frontend/actor_flags.h"
#include "simulation/actors/actor_flag_changes.h"
#include "world/actor_info.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "utility/fstring.h"

namespace
{

struct ActorSetup
{
	ActorSetup()
	{
		if (PClass::AllClasses.Size() == 0)
		{
			PClass::StaticInit();
		}
		if (BuiltinInt32 == nullptr)
		{
			PType::StaticInit();
		}
		actor = RUNTIME_CLASS(AActor);
		if (actor->ScriptType == nullptr)
		{
			NewClassType(actor);
		}
		if (ActorInfo(actor) == nullptr)
		{
			AddActorInfo(actor);
			InitializeActorDefaults(actor);
		}
		InitThingdef();
		monster = PClass::FindClass("BenchMonster");
		if (monster == nullptr)
		{
			monster = actor->CreateDerivedClass(FName("BenchMonster"), actor->InstanceSize);
			InitializeActorDefaults(monster);
		}
	}

	PClassActor* actor = nullptr;
	PClassActor* monster = nullptr;
};

ActorSetup& Setup()
{
	static ActorSetup setup;
	return setup;
}

int NoOpAction(VMValue*, int, VMReturn*, int)
{
	return 0;
}

void BM_CallActionNativeNoOp(benchmark::State& state)
{
	ActorSetup& setup = Setup();
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	auto* function = ::new (memory) VMNativeFunction(&NoOpAction, FName("A_BenchNoOp"));
	function->DisplayName = "Actor.A_BenchNoOp";
	function->VarFlags |= VARF_Native | VARF_Action;
	function->ImplicitArgs = 3;
	TArray<PType*> results;
	TArray<PType*> arguments;
	arguments.Push(NewPointer(setup.actor));
	arguments.Push(NewPointer(setup.actor));
	arguments.Push(BuiltinVoidPointer);
	function->Prototype = NewPrototype(results, arguments);
	FState actionState;
	actionState.ActionFunc = function;
	auto* self = static_cast<AActor*>(setup.monster->CreateNew());
	FStateParamInfo info;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(actionState.CallAction(self, self, &info, nullptr));
	}
	self->Release();
	delete self;
}
BENCHMARK(BM_CallActionNativeNoOp);

void BM_GetReplacementWithoutHooks(benchmark::State& state)
{
	ActorSetup& setup = Setup();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(GetReplacement(setup.monster, nullptr, false));
	}
}
BENCHMARK(BM_GetReplacementWithoutHooks);

DmgFactors EightFactors()
{
	DmgFactors factors;
	const char* types[] = { "None", "Fire", "Ice", "Slime", "Poison", "Electric", "Drowning", "Telefrag" };
	for (int i = 0; i < 8; i++)
	{
		factors.Push({ FName(types[i]), 0.25 * (i + 1) });
	}
	return factors;
}

void BM_DmgFactorsApply(benchmark::State& state)
{
	Setup();
	DmgFactors factors = EightFactors();
	const FName last("Telefrag");
	int damage = 100;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(factors.Apply(last, damage));
	}
}
BENCHMARK(BM_DmgFactorsApply);

void BM_GetMobjDamageFactor(benchmark::State& state)
{
	Setup();
	DmgFactors factors = EightFactors();
	DamageTypeDefinition definition;
	definition.DefaultFactor = 2.0;
	definition.Apply(FName("Plasma"));
	const FName missing("Plasma");
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(DamageTypeDefinition::GetMobjDamageFactor(missing, &factors));
	}
}
BENCHMARK(BM_GetMobjDamageFactor);

void BM_FindFlagByName(benchmark::State& state)
{
	ActorSetup& setup = Setup();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(FindFlag(setup.monster, "bounceonwalls", nullptr, false));
	}
}
BENCHMARK(BM_FindFlagByName);

void BM_ModActorFlagByName(benchmark::State& state)
{
	ActorSetup& setup = Setup();
	auto* thing = static_cast<AActor*>(setup.monster->CreateNew());
	const FString name("SHOOTABLE");
	bool set = false;
	for (auto _ : state)
	{
		set = !set;
		benchmark::DoNotOptimize(ModActorFlag(thing, name, set, false));
	}
	thing->Release();
	delete thing;
}
BENCHMARK(BM_ModActorFlagByName);

}
