// What the menus ask of the game flow: new games, the quick-save rotation,
// the title screen, ending a recording demo, the HUD toggle and reading the
// settings again.

#include "game/configuration/configuration.h"
#include "game/configuration/game_config_file.h"
#include "game/demos/demos.h"
#include "game/flow/new_game.h"
#include "game/flow/system_callbacks.h"
#include "game/flow/title_sequence.h"
#include "game/savegame/savegame.h"
#include "ui/menu/game_menus.h"

namespace
{
struct MenuGameCallsInstaller
{
	MenuGameCallsInstaller()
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
};
const MenuGameCallsInstaller installer;
} // namespace
