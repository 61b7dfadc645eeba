#pragma once
// Entry points of the game that lower subsystems call without depending on
// the game. GameMain fills the table at its start; callers test an entry for
// null before calling it.

struct SystemCallbacks
{
	// The cheat-permission test: true when cheating is not allowed now (it
	// prints why when printMessage is set).
	bool (*CheckCheatmode)(bool printMessage, bool singlePlayerOnly);
};

extern SystemCallbacks SystemHooks;
