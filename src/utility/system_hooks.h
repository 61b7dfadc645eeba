#pragma once
// Entry points of the game that lower subsystems call without depending on
// the game. GameMain fills the table at its start; callers test an entry for
// null before calling it.

#include "utility/fstring.h"

struct event_t;
class FConfigFile;

struct SystemCallbacks
{
	// The game's event responder, last in line after the console and the
	// menus: true when it used the event.
	bool (*G_Responder)(event_t* event);
	// Sees every event before it is queued (mouse motion turns the view
	// directly): true when it consumed the event, which is then not queued.
	bool (*DispatchEvent)(event_t* event);
	// The cheat-permission test: true when cheating is not allowed now (it
	// prints why when printMessage is set).
	bool (*CheckCheatmode)(bool printMessage, bool singlePlayerOnly);
	// Asks for the full-screen console (the title loop cannot show the
	// sliding pane); the game switches in its next tic.
	void (*ToggleFullConsole)();
	// The console began to open (2) or close (3), or the full console was
	// asked for (1).
	void (*System_ConsoleToggled)(int state);
	// The game filter of localised texts: true when texts marked for the
	// named game apply to the game being played.
	bool (*StrTable_ValidFilter)(const char* word);
	// The language setting changed; names shown from the texts are looked up
	// again.
	void (*System_LanguageChanged)(const char* language);
	// True while the console, a menu, chat input or a script UI takes the
	// input as GUI events.
	bool (*System_WantGuiCapture)();
	// True while the game itself may hold the pointer (in a level, no
	// demo playback); without the entry the pointer stays free.
	bool (*System_CaptureModeInGame)();
	// True while a script handler needs the system pointer.
	bool (*System_WantNativeMouse)();
	// The configuration file, or null before it is read.
	FConfigFile* (*GetConfig)();
	// True where a left click belongs to the interface (the title screens).
	bool (*System_WantLeftButton)();
	// True during a network game.
	bool (*System_NetGame)();
	// Plays a named sound of the interface, heard everywhere.
	void (*PlayStartupSound)(const char* name);
	// True when textures are drawn unfiltered for the render mode.
	bool (*DisableTextureFilter)();
	// The name the player goes by.
	const char* (*System_GetPlayerName)(int player);
	// Asks the game to run the intro (true) or a cutscene (false).
	void (*StartCutscene)(bool intro);
	// The wipe the next change of game state uses (0 none, 1 melt, 2 burn,
	// 3 fade).
	void (*SetTransitionType)(int type);
	// Where the player is, for a benchmark snapshot: map, position, angles
	// and frame rate.
	FString (*System_GetLocationDescription)();
	// True while the software renderer's picture is what the screen shows
	// (stereo modes then fall back to one eye).
	bool (*SoftwareRendererShown)();
	// The last menu closed. This game has nothing to do then and leaves it
	// empty; it is the place for one that must act when play resumes.
	void (*MenuClosed)();
};

extern SystemCallbacks SystemHooks;
