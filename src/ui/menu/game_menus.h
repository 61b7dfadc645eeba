#pragma once
// The game's side of the menus: the hooks the framework calls, the menus
// built from the game definitions (player class, episode, skill), new
// games, quick save and load, ending the game and quitting.

#include "textures/textures.h"
#include "world/new_game_startup.h"

class FSerializer;

// What the menus need of the game flow, which lies above them; the game
// fills it (game/flow/menu_game_calls.cpp). Unfilled entries do nothing.
struct FMenuGameCalls
{
	void (*DeferedInitNew)(FNewGameStartup* startup) = nullptr;
	// Whether a game the player started (not a title level or demo) runs.
	bool (*PlayerStartedGame)() = nullptr;
	void (*ToggleHud)() = nullptr;
	// Pauses the sound when the simulation is to pause.
	bool (*CheckTickerPaused)() = nullptr;
	void (*StartTitle)() = nullptr;
	void (*SaveGame)(const char* file, const char* title) = nullptr;
	void (*LoadGame)(const char* file, bool hideConsole) = nullptr;
	void (*DoQuickSave)() = nullptr;
	// Whether every file a savegame's information document names is loaded.
	bool (*CheckSaveGameWads)(FSerializer& info) = nullptr;
	void (*CheckDemoStatus)() = nullptr;
	// The configuration file's settings read again (reset2saved).
	void (*ReloadSettings)() = nullptr;
	// The view window for a screenblocks value.
	void (*SetViewSize)(int blocks) = nullptr;
};
extern FMenuGameCalls MenuGameCalls;

extern FNewGameStartup PendingNewGame;
extern int LastChosenSkill;

void M_InstallGameMenuHooks();
bool M_SetSpecialMenu(FName& menu, int param);
void OnMenuOpen(bool makeSound);
void System_M_Dim();
bool CheckSkipGameOptionBlock(const char* word);
void M_StartupEpisodeMenu(FNewGameStartup* startup);
void M_StartupSkillMenu(FNewGameStartup* startup);
void M_CreateGameMenus();
void SetDefaultMenuColors();
void ActivateEndGameMenu();
// Whether a menu picture may show instead of its text (the name stays apart
// from the texture table's hook of the same purpose, which this fills).
bool MenuOkForLocalization(FTextureID texture, const char* text);
// A menu sound by name, heard everywhere at the menu volume.
void M_MenuSound(const char* name);
