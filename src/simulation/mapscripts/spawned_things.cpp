#include "simulation/mapscripts/spawned_things.h"

#include "objects/garbage_collector.h"
#include "simulation/actors/actor.h"

namespace
{

struct FSpawnedThings
{
	const FLevelLocals* level = nullptr;
	TArray<AActor*> things;
};

FSpawnedThings& SpawnedThings()
{
	static FSpawnedThings list;
	return list;
}

// The level's thinker lists keep the things alive; marking through this list
// drops the destroyed ones before the collector frees them.
void MarkSpawnedThings()
{
	GC::MarkArray(SpawnedThings().things);
}

}

void T_AddSpawnedThing(FLevelLocals* level, AActor* actor)
{
	static bool markerAdded = false;
	if (!markerAdded)
	{
		GC::AddMarkerFunc(MarkSpawnedThings);
		markerAdded = true;
	}
	FSpawnedThings& list = SpawnedThings();
	if (list.level != level)
	{
		list.level = level;
		list.things.Clear();
	}
	list.things.Push(actor);
}

const TArray<AActor*>& T_SpawnedThings(const FLevelLocals* level)
{
	static const TArray<AActor*> none;
	const FSpawnedThings& list = SpawnedThings();
	return list.level == level ? list.things : none;
}

void T_ClearSpawnedThings()
{
	SpawnedThings().level = nullptr;
	SpawnedThings().things.Clear();
}
