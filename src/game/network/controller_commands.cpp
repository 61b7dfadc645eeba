// The console commands that manage who may change the server settings in a
// network game. Only the arbitrator decides; the change itself travels as a
// net command so that every node applies it at the same tic.

#include <cstdlib>

#include "console/dispatch.h"
#include "game/network/network.h"
#include "utility/printf.h"

namespace
{

bool RefusedOutsideNetGame()
{
	if (!netgame)
	{
		Printf("This command can only be used when playing a net game.\n");
		return true;
	}
	return false;
}

void ChangeController(FCommandLine& argv, bool add)
{
	if (RefusedOutsideNetGame())
	{
		return;
	}
	if (argv.argc() < 2)
	{
		Printf(add ? "Usage: net_addcontroller <player>\n" : "Usage: net_removecontroller <player>\n");
		return;
	}
	if (consoleplayer != Net_Arbitrator)
	{
		Printf("This command is only accessible to the net arbitrator.\n");
		return;
	}
	const int player = atoi(argv[1]);
	if (player < 0 || player >= MAXPLAYERS || !playeringame[player])
	{
		Printf("Player (%d) not found!\n", player);
		return;
	}
	if (players[player].Bot != nullptr)
	{
		Printf("Bots cannot be added to the controller list.\n");
		return;
	}
	if (player == Net_Arbitrator)
	{
		Printf("The net arbitrator cannot have their status changed on this list.\n");
		return;
	}
	if (add && players[player].settings_controller)
	{
		Printf("%s is already on the setting controller list.\n", players[player].userinfo.GetName());
		return;
	}
	if (!add && !players[player].settings_controller)
	{
		Printf("%s is not on the setting controller list.\n", players[player].userinfo.GetName());
		return;
	}
	Net_WriteInt8(add ? NETCMD_ADDCONTROLLER : NETCMD_DELCONTROLLER);
	Net_WriteInt8(uint8_t(player));
}

}

CCMD(net_addcontroller)
{
	ChangeController(argv, true);
}

CCMD(net_removecontroller)
{
	ChangeController(argv, false);
}

CCMD(net_listcontrollers)
{
	if (RefusedOutsideNetGame())
	{
		return;
	}
	Printf("The following players can change the game settings:\n");
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && players[i].settings_controller)
		{
			Printf("- %s\n", players[i].userinfo.GetName());
		}
	}
}
