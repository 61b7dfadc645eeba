// Placing map things. The filters by skill, game mode and class, the player
// starts and the thing's own settings are not applied yet, so a converted
// thing yields no actor rather than one placed without them.
#include "level/level_locals.h"
#include "simulation/actors/actor.h"

AActor* FLevelLocals::SpawnMapThing(int, FMapThing*, int)
{
	return nullptr;
}
