#include "game/cheats/cheat_permission.h"

#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "utility/printf.h"
#include "world/world_state.h"

bool CheckCheatmode(bool printMessage, bool singlePlayerOnly)
{
	if (!netgame)
	{
		return false;
	}
	// The receiving nodes check again; refusing here keeps a command that
	// every node would drop out of the stream.
	if (!singlePlayerOnly && *sv_cheats)
	{
		return false;
	}
	if (printMessage)
	{
		Printf("Cheats are not allowed in this game.\n");
	}
	return true;
}
