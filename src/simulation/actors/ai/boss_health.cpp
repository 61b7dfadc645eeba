#include "simulation/actors/ai/boss_health.h"

#include "console/cvars.h"
#include "game/state.h"
#include "simulation/actors/actor.h"

EXTERN_CVAR(Int, deathmatch)

void A_ClassBossHealth(AActor* self)
{
	// special1 marks the boost as given: the action runs on every entry of
	// its state, and the health must grow only once.
	if (multiplayer && !deathmatch && self->special1 == 0)
	{
		self->health *= 5;
		self->special1 = 1;
	}
}
