#include "simulation/movement/effects.h"

#include "world/actor.h"

void P_RunEffect(AActor* actor, int effects)
{
	// The particle pool that effects spawn into does not exist yet; until it
	// does a run leaves nothing behind.
}

// Particles do not exist yet: no table to build, no particle to clear.
void P_InitEffects()
{
}

void P_ClearParticles(FLevelLocals*)
{
}

void P_InitParticles(FLevelLocals*)
{
}
