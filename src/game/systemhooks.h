#pragma once
// Entry points of the game that lower subsystems call without depending on
// the game. GameMain fills the table at its start; callers test an entry for
// null before calling it.

struct SystemCallbacks
{
	// The cheat-permission test: true when cheating is not allowed now (it
	// prints why when printMessage is set).
	bool (*CheckCheatmode)(bool printMessage, bool singlePlayerOnly);
	// Asks for the full-screen console (the title loop cannot show the
	// sliding pane); the game switches in its next tic.
	void (*ToggleFullConsole)();
	// The console began to open (2) or close (3), or the full console was
	// asked for (1).
	void (*System_ConsoleToggled)(int state);
};

extern SystemCallbacks SystemHooks;
