#include "simulation/movement/dynamic_lights.h"

#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "objects/garbage_collector.h"
#include "level/level_locals.h"

void AActor::DeleteAttachedLights()
{
	// The level owns the lights and may already have released them (a level
	// clears its lights before its thinkers); a light whose target goes
	// releases itself on its next tic, so the actor only forgets them.
	DynamicLightList.Clear();
}

void FLevelLocals::RecreateAllAttachedLights()
{
	TThinkerIterator<AActor> iterator(this);
	while (AActor* actor = iterator.Next())
	{
		actor->DeleteAttachedLights();
		actor->SetDynamicLights();
	}
}
