#include "game/hook_fills.h"

#include "console/exec_file.h"
#include "console/keyconf.h"
#include "game/configuration/configuration.h"
#include "game/configuration/data_file_search.h"
#include "game/configuration/game_config_file.h"
#include "game/demos/demos.h"
#include "game/display/announcer.h"
#include "game/display/display.h"
#include "game/flow/game_ticker.h"
#include "game/flow/intermission.h"
#include "game/flow/music_callbacks.h"
#include "game/flow/new_game.h"
#include "game/flow/system_callbacks.h"
#include "game/flow/title_sequence.h"
#include "game/network/network.h"
#include "game/network/tic_building.h"
#include "game/savegame/savegame.h"
#include "hud/hud_messages.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "simulation/specials/dialogues/conversation_hooks.h"
#include "ui/menu/conversation_menu.h"
#include "ui/menu/game_menus.h"
#include "world/weapon_slots.h"
#include "world/world_hooks.h"

namespace
{

// The world's hooks answer what happens in play: the display of a hub change, the restart after a death, the kill
// messages, the conversation menu and the slideshows of map scripts.
void FillWorldHooks()
{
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
	// A lock that stays shut shows the console player its message centred on
	// the screen; the world's sound engine plays its sound.
	KeyLockFeedback.ShowMessage = [](const char* text) { C_MidPrint(nullptr, text); };
}

// What the menus ask of the game flow: new games, the quick-save rotation,
// the title screen, ending a recording demo, the HUD toggle and reading the
// settings again.
void FillMenuGameCalls()
{
	MenuGameCalls.DeferedInitNew = [](FNewGameStartup* startup) { G_DeferedInitNew(startup); };
	MenuGameCalls.ToggleHud = &D_ToggleHud;
	MenuGameCalls.StartTitle = &D_StartTitle;
	MenuGameCalls.DoQuickSave = &G_DoQuickSave;
	MenuGameCalls.CheckDemoStatus = [] { G_CheckDemoStatus(); };
	MenuGameCalls.ReloadSettings = [] {
		if (GameConfig == nullptr)
			return;
		GameConfig->DoGlobalSetup();
		GameConfig->DoGameSetup(GameConfigName.GetChars());
		GameConfig->DoModSetup(GameConfigName.GetChars());
	};
}

// What the console's configuration reading asks of the game: KEYCONF's
// weapon-slot commands, the user's configuration and the game's name in it,
// and the data files its pull-in lines add, which join the load list through
// the same search as every other data file.
void FillConfigurationHooks()
{
	KeyConfHooks.beginLoad = [] { KeyConfSlotCommands.Clear(); };
	KeyConfHooks.userConfig = []() -> FConfigFile* { return GameConfig; };
	KeyConfHooks.gameConfigName = [] { return gameinfo.ConfigName; };
	SetDataFileAdder([](std::vector<std::string>& list, const char* file, FConfigFile* config) {
		return D_AddFile(list, file, true, -1, config);
	});
}

// The network core builds the commands and runs the tics through the game's
// command builder and ticker; only the main loop runs tics.
void FillNetGameHooks()
{
	NetGameHooks.BuildTiccmd = &G_BuildTiccmd;
	NetGameHooks.Ticker = &G_Ticker;
}

}

void InstallGameFlowHooks()
{
	FillWorldHooks();
	FillMenuGameCalls();
	FillConfigurationHooks();
	FillPlayerTranslationHooks();
	D_InstallSystemCallbacks();
	G_SetMusicCallbacks();
	FillNetGameHooks();
}
