#include "level/level_locals.h"

#include "simulation/movement/dynamic_lights.h"
#include "simulation/actors/actor.h"
#include "objects/garbage_collector.h"

FLevelLocals* Level = nullptr;

void FLevelLocals::Mark()
{
	Thinkers.MarkRoots();
	// Lights are plain records that point at their actors without keeping
	// them; marking through them lets the collector clear a destroyed target
	// before it frees the actor, so a light never reads a freed one.
	for (FDynamicLight* light = lights; light != nullptr; light = light->nextLight)
	{
		GC::Mark(light->targetActor);
	}
}

void FLevelLocals::ClearLevelData(bool fullCollection)
{
	// The lights go first: what is left of them must not outlive the level,
	// and a failure while destroying thinkers ends the clean-up with an error.
	while (lights != nullptr)
	{
		lights->ReleaseLight();
	}
	Thinkers.DestroyAllThinkers(fullCollection);
	// The level's own handlers end with it; the static ones stay.
	localEventManager.Shutdown();
}

// Map changes, monsters and their removal arrive with the map loader and the
// actor classes; until then a level has nothing to leave or kill.
void FLevelLocals::ChangeLevel(const char*, int, int, int)
{
}

int FLevelLocals::Massacre(bool, FName)
{
	return 0;
}

int FLevelLocals::RemoveActors(FName)
{
	return 0;
}
