#include "p_effect.h"

#include "actor.h"

void P_RunEffect(AActor* actor, int effects)
{
	// The particle pool that effects spawn into does not exist yet; until it
	// does a run leaves nothing behind.
}
