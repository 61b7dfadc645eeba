#include "level/spawned_things.h"

#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "utility/tarray.h"

namespace
{

// No spawn order: no thing was spawned for the entry.
constexpr int64_t NoThing = -1;

// The list keeps each thing's spawn order, not the thing: it holds nothing
// alive and never points at a thing that is gone.
struct FSpawnedThings
{
	const FLevelLocals* level = nullptr;
	TArray<int64_t> spawnOrders;
};

FSpawnedThings& SpawnedThings()
{
	static FSpawnedThings list;
	return list;
}

}

void T_AddSpawnedThing(FLevelLocals* level, AActor* actor)
{
	FSpawnedThings& list = SpawnedThings();
	if (list.level != level)
	{
		list.level = level;
		list.spawnOrders.Clear();
	}
	list.spawnOrders.Push(actor != nullptr ? int64_t(actor->spawnorder) : NoThing);
}

unsigned T_SpawnedThingCount(const FLevelLocals* level)
{
	const FSpawnedThings& list = SpawnedThings();
	return list.level == level ? list.spawnOrders.Size() : 0;
}

AActor* T_GetSpawnedThing(FLevelLocals* level, unsigned index)
{
	const FSpawnedThings& list = SpawnedThings();
	if (list.level != level || index >= list.spawnOrders.Size() || list.spawnOrders[index] == NoThing)
	{
		return nullptr;
	}
	TThinkerIterator<AActor> it(level);
	while (AActor* actor = it.Next())
	{
		if (int64_t(actor->spawnorder) == list.spawnOrders[index])
		{
			return (actor->Flags & FlagDestroyed) ? nullptr : actor;
		}
	}
	return nullptr;
}

void T_ClearSpawnedThings()
{
	SpawnedThings().level = nullptr;
	SpawnedThings().spawnOrders.Clear();
}
