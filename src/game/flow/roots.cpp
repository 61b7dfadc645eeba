#include "game/flow/roots.h"

#include "objects/garbage_collector.h"
#include "objects/thinker.h"
#include "level/level_locals.h"
#include "world/actor.h"
#include "world/player.h"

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

namespace
{

// Every program that links the game keeps its level and players alive
// through the collector's marking, from the start.
const bool RootsRegistered = (GC::AddMarkerFunc(&G_MarkGameRoots), true);

}
