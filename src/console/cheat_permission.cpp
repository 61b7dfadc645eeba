#include "console/cheat_permission.h"

#include "console/cvars.h"
#include "console/printf.h"
#include "utility/system_hooks.h"

EXTERN_CVAR(Bool, sv_cheats)

bool CheckCheatmode(bool printMessage, bool singlePlayerOnly)
{
	const bool networkGame = SystemHooks.System_NetGame != nullptr && SystemHooks.System_NetGame();
	if (!networkGame)
	{
		return false;
	}
	if (singlePlayerOnly)
	{
		if (printMessage)
		{
			Printf("Not in a singleplayer game.\n");
		}
		return true;
	}
	// The receiving nodes check again; refusing here keeps a command that
	// every node would drop out of the stream.
	if (!*sv_cheats)
	{
		if (printMessage)
		{
			Printf("sv_cheats must be true to enable this command.\n");
		}
		return true;
	}
	return false;
}
