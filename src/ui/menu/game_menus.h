#pragma once
// The game's side of the menus: what the framework asks of the game, the menus
// built from the game definitions (player class, episode, skill), new
// games, quick save and load, ending the game and quitting.

#include "console/cvars.h"
#include "textures/textures.h"
#include "world/new_game_startup.h"

// What the menus need of the game flow (5f), which lies above them (5e);
// the game fills it at start-up (InstallGameFlowHooks, game/hook_fills.cpp).
// Unfilled entries do nothing.
struct FMenuGameCalls
{
	// The new game the menus chose starts at the next tic.
	void (*DeferedInitNew)(FNewGameStartup* startup) = nullptr;
	// Flips the renderer's view settings (render/scene, which the menus do
	// not link) between the full view and the player's own.
	void (*ToggleHud)() = nullptr;
	// Ending a game returns to the title sequence.
	void (*StartTitle)() = nullptr;
	// A save into the next slot of the quick-save rotation, written at once.
	void (*DoQuickSave)() = nullptr;
	// Ends a demo that records before the game ends.
	void (*CheckDemoStatus)() = nullptr;
	// The configuration file's settings read again (reset2saved).
	void (*ReloadSettings)() = nullptr;
};
extern FMenuGameCalls MenuGameCalls;

extern FNewGameStartup PendingNewGame;
extern int LastChosenSkill;

// The texture table's question whether a localised menu picture may show
// (OkForLocalization); the start-up's sequence of fills calls it
// (ui/hook_fills.h).
void M_InstallGameMenuHooks();
bool M_SetSpecialMenu(FName& menu, int param);
void OnMenuOpen(bool makeSound);
void System_M_Dim();
bool CheckSkipGameOptionBlock(const char* word);
void M_StartupEpisodeMenu(FNewGameStartup* startup);
void M_StartupSkillMenu(FNewGameStartup* startup);
void M_CreateGameMenus();
// The crosshair option's values from every XHAIRS lump, as M_CreateGameMenus
// makes them.
void BuildCrosshairs();
void SetDefaultMenuColors();
void ActivateEndGameMenu();
// Whether a menu picture may show instead of its text (the name stays apart
// from the texture table's hook of the same purpose, which this fills).
bool MenuOkForLocalization(FTextureID texture, const char* text);
// A menu sound by name, heard everywhere at the menu volume. True when it
// plays: not with no sound device, sound off, no such sound or a silent menu.
bool M_MenuSound(const char* name);

EXTERN_CVAR(Float, dimamount)
EXTERN_CVAR(Int, cl_gfxlocalization)
