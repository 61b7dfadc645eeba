#include "simulation/movement/effects.h"

#include "simulation/actors/actor.h"

void P_RunEffect(AActor* actor, int effects)
{
	// The particle pool that effects spawn into does not exist yet; until it
	// does a run leaves nothing behind.
}
