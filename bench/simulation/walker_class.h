#pragma once
// The class registry and the walker class the simulation benchmarks spawn:
// the registry is started once per program, each benchmark derives its own
// class with the test support's walker defaults.

#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "scripting/frontend/actor_flags.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/actor_info.h"
// The test support's walker defaults (header only).
#include "../../tests/support/movement_arena.h"

inline PClassActor* BenchWalkerClass(const char* name, FState& loop)
{
	static bool started = false;
	if (!started)
	{
		PClass::StaticInit();
		PType::StaticInit();
		NewClassType(RUNTIME_CLASS(AActor));
		AddActorInfo(RUNTIME_CLASS(AActor));
		InitializeActorDefaults(RUNTIME_CLASS(AActor));
		InitThingdef();
		if (SkillList.Size() == 0)
		{
			SkillList.Push(FSkillInfo());
		}
		started = true;
	}
	PClassActor* actor = RUNTIME_CLASS(AActor);
	PClassActor* walker = actor->CreateDerivedClass(FName(name), actor->InstanceSize);
	InitializeActorDefaults(walker);
	testsupport::SetWalkerDefaults(GetDefaultByType(walker), loop);
	return walker;
}
