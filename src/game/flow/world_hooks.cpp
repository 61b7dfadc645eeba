// The game's side of the world's hooks: the level's end, the kill messages,
// the automap and the status bar answering what happens in play. Filled at
// start-up in every program that links the game.

#include "world/world_hooks.h"

#include "game/display/announcer.h"
#include "game/flow/level_exit.h"
#include "game/flow/new_game.h"
#include "ui/automap.h"
#include "world/world_state.h"

namespace
{

const bool WorldHooksInstalled = [] {
	WorldHooks.ExitLevel = G_ExitLevel;
	WorldHooks.KillMessage = ShowKillMessage;
	WorldHooks.AnnounceKill = [](AActor* killer, AActor* victim, bool telefrag) {
		return telefrag ? AnnounceTelefrag(killer, victim) : AnnounceKill(killer, victim);
	};
	WorldHooks.RestartMap = [](const char* mapname) { G_InitNew(mapname, false); };
	WorldHooks.ConsoleViewDied = [] {
		if (automapactive) AM_Stop();
	};
	return true;
}();

}
