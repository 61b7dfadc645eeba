#include "simulation/actors/summon.h"

void P_SummonActor(FLevelLocals*, AActor*, int, FName, const FSummonSetup&)
{
	// Spawning arrives with the actor definitions and the map.
}
