#pragma once
// The hooks through which console variables reach the game. Console variables
// never call the network or player code directly: the game fills one table at
// start-up and hands it to C_InstallHandlers, and keeps it alive for the run.
// Any entry may be null.

#include "console/cvars.h"

struct ConsoleCallbacks
{
	// A user-info variable changed: the game sends the new user info.
	void (*userInfoChanged)(FBaseCVar* variable);
	// A server-info variable is about to change. True: the game took the change
	// over (sent it to the network game, or refused it), so it is not set here.
	bool (*serverInfoHook)(FBaseCVar* variable, UCVarValue value, ECVarType type);
	// One bit of a server-info master is about to change; same answer.
	bool (*serverFlagHook)(FBaseCVar* master, int bitNumber, bool set, bool silent);
	// A player's own copy of a user-info variable, or null.
	FBaseCVar* (*playerCVarLookup)(int playerNumber, const char* name);
	// True while latched variables must queue their changes.
	bool (*latchTest)();
};
