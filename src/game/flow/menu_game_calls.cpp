// What the menus ask of the game flow: new games, saving and loading, the
// title screen, the HUD toggle and the pause check.

#include "console/game_state.h"
#include "game/configuration/configuration.h"
#include "game/configuration/game_config_file.h"
#include "game/demos/demos.h"
#include "game/flow/new_game.h"
#include "game/flow/play_ticker.h"
#include "game/flow/system_callbacks.h"
#include "game/flow/title_sequence.h"
#include "game/savegame/savegame.h"
#include "render/scene/view_setup.h"
#include "ui/menu/game_menus.h"
#include "world/world_state.h"

namespace
{
struct MenuGameCallsInstaller
{
	MenuGameCallsInstaller()
	{
		MenuGameCalls.DeferedInitNew = [](FNewGameStartup* startup) { G_DeferedInitNew(startup); };
		// A game of the player's own: a level that is neither the title
		// level nor a demo playing back.
		MenuGameCalls.PlayerStartedGame = [] { return gamestate == GS_LEVEL && !demoplayback; };
		MenuGameCalls.ToggleHud = &D_ToggleHud;
		MenuGameCalls.CheckTickerPaused = &P_CheckTickerPaused;
		MenuGameCalls.StartTitle = &D_StartTitle;
		MenuGameCalls.SaveGame = &G_SaveGame;
		MenuGameCalls.LoadGame = [](const char* file, bool hideConsole) { G_LoadGame(file, hideConsole); };
		MenuGameCalls.DoQuickSave = &G_DoQuickSave;
		MenuGameCalls.CheckSaveGameWads = [](FSerializer& info) { return G_CheckSaveGameWads(info, false); };
		MenuGameCalls.CheckDemoStatus = [] { G_CheckDemoStatus(); };
		MenuGameCalls.ReloadSettings = [] {
			if (GameConfig == nullptr)
				return;
			GameConfig->DoGlobalSetup();
			GameConfig->DoGameSetup(GameConfigName.GetChars());
			GameConfig->DoModSetup(GameConfigName.GetChars());
		};
		MenuGameCalls.SetViewSize = &R_SetViewSize;
	}
};
const MenuGameCallsInstaller installer;
} // namespace
