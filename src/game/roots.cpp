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
		GC::Mark(players[i].mo);
		GC::Mark(players[i].camera);
		// Weak references, but a swept actor must not leave them dangling:
		// marking drops a destroyed one.
		GC::Mark(players[i].poisoner.pp);
		GC::Mark(players[i].attacker.pp);
		GC::Mark(players[i].ConversationNPC.pp);
		GC::Mark(players[i].ConversationPC.pp);
	}
	// The tick loop may be between two thinkers while the collector steps.
	GC::Mark(ThinkCursor);
}
