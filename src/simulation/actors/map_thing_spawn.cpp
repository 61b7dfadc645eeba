// Placing map things and the actor bookkeeping the map loader relies on.
// Spawning waits for the actor core's spawn code; until then a converted
// thing yields no actor.
#include "level/level_locals.h"
#include "simulation/actors/actor.h"

AActor* FLevelLocals::SpawnMapThing(int, FMapThing*, int)
{
	return nullptr;
}
