#include "game/roots.h"

#include "objects/garbage_collector.h"
#include "objects/thinker.h"
#include "level/level_locals.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/player.h"

void G_MarkGameRoots()
{
	if (Level != nullptr)
	{
		Level->Mark();
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		players[i].PropagateMark();
	}
	// The tick loop may be between two thinkers while the collector steps.
	GC::Mark(ThinkCursor);
}
