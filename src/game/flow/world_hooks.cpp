// The game's side of the world's hooks: the map set-up of a level load, the
// display of a hub change, the restart after a death, the kill messages, the
// conversation menu and the slideshows of map scripts answering what happens
// in play. Filled at start-up in every program that links the game.

#include "world/world_hooks.h"

#include "game/display/announcer.h"
#include "game/display/display.h"
#include "game/flow/intermission.h"
#include "game/flow/level_setup.h"
#include "game/flow/new_game.h"
#include "level/level_locals.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "simulation/specials/dialogues/conversation_hooks.h"
#include "ui/menu/conversation_menu.h"

namespace
{

const bool WorldHooksInstalled = [] {
	WorldHooks.SetupLevel = P_SetupLevel;
	WorldHooks.ShowHubTravel = [](bool skipWipe) {
		if (skipWipe) NoWipe = 35;
		IconName = "TELEICON";
	};
	WorldHooks.RestartMap = [](const char* mapname) { G_InitNew(mapname, false); };
	WorldHooks.KillMessage = ShowKillMessage;
	WorldHooks.AnnounceKill = [](AActor* killer, AActor* victim, bool telefrag) {
		return telefrag ? AnnounceTelefrag(killer, victim) : AnnounceKill(killer, victim);
	};
	ConversationHooks.OpenMenu = M_OpenConversationMenu;
	ConversationHooks.CloseMenu = M_CloseConversationMenu;
	// A reply that gives a slideshow starter shows the level's slideshow.
	ConversationHooks.StartSlideshow = [](FLevelLocals* level) { G_StartSlideshow(level, NAME_None, 2); };
	ACSPresentationHooks.StartSlideshow = G_StartSlideshow;
	return true;
}();

}
