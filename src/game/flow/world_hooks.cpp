// The game's side of the world's hooks: the level's end, the kill messages,
// the automap, the status bar, the conversation menu and the slideshows of
// map scripts answering what happens in play. Filled at
// start-up in every program that links the game.

#include "world/world_hooks.h"

#include "game/display/announcer.h"
#include "game/flow/intermission.h"
#include "game/flow/level_exit.h"
#include "game/flow/new_game.h"
#include "level/level_locals.h"
#include "render/scene/level_render_data.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "simulation/specials/dialogues/conversation_hooks.h"
#include "ui/automap/automap.h"
#include "ui/menu/conversation_menu.h"
#include "console/game_state.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

const bool WorldHooksInstalled = [] {
	WorldHooks.ExitLevel = G_ExitLevel;
	WorldHooks.SecretExitLevel = G_SecretExitLevel;
	WorldHooks.ChangeLevel = [](FLevelLocals* level, const char* levelName, int position, int flags, int nextSkill) {
		level->ChangeLevel(levelName, position, flags, nextSkill);
	};
	WorldHooks.KillMessage = ShowKillMessage;
	WorldHooks.AnnounceKill = [](AActor* killer, AActor* victim, bool telefrag) {
		return telefrag ? AnnounceTelefrag(killer, victim) : AnnounceKill(killer, victim);
	};
	WorldHooks.RestartMap = [](const char* mapname) { G_InitNew(mapname, false); };
	WorldHooks.ConsoleViewDied = [] {
		if (automapactive) AM_Stop();
	};
	WorldHooks.FreelookChanged = R_InitSkyMap;
	WorldHooks.SkyChanged = InitSkyMap;
	WorldHooks.PitchLimitChanged = [] {
		if (gamestate == GS_LEVEL && !demoplayback && consoleplayer >= 0 && consoleplayer < MAXPLAYERS)
			players[consoleplayer].SendPitchLimits();
	};
	ConversationHooks.OpenMenu = M_OpenConversationMenu;
	ConversationHooks.CloseMenu = M_CloseConversationMenu;
	// A reply that gives a slideshow starter shows the level's slideshow.
	ConversationHooks.StartSlideshow = [](FLevelLocals* level) { G_StartSlideshow(level, NAME_None, 2); };
	ACSPresentationHooks.StartSlideshow = G_StartSlideshow;
	return true;
}();

}
