#include "level/dynamic_light.h"

#include "level/level_locals.h"
#include "objects/garbage_collector.h"
#include "world/actor.h"

FDynamicLight* FDynamicLight::Create(FLevelLocals* level, AActor* target)
{
	auto* light = new FDynamicLight;
	light->Level = level;
	light->targetActor = target;
	// The level's light list is reached only through its root marking.
	GC::WriteBarrier(target);
	light->nextLight = level->lights;
	if (level->lights != nullptr)
	{
		level->lights->prevLight = light;
	}
	level->lights = light;
	level->flags3 |= LEVEL3_LIGHTCREATED;
	return light;
}

void FDynamicLight::Tick()
{
	if (targetActor != nullptr && (targetActor->Flags & FlagDestroyed))
	{
		targetActor = nullptr;
	}
	if (targetActor == nullptr)
	{
		ReleaseLight();
		return;
	}
	TickCount++;
}

void FDynamicLight::ReleaseLight()
{
	if (prevLight != nullptr)
	{
		prevLight->nextLight = nextLight;
	}
	else if (Level != nullptr && Level->lights == this)
	{
		Level->lights = nextLight;
	}
	if (nextLight != nullptr)
	{
		nextLight->prevLight = prevLight;
	}
	delete this;
}
