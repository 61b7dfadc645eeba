#pragma once
// The network's view of each player that the player record does not carry:
// the network game keeps it, the status bar and the score board show it.

#include "world/net_command_stream.h"
#include "world/player.h"

struct FPlayerNetState
{
	// The game waits for this player's commands.
	bool waiting = false;
	// The tic from which this player's game differs from ours, 0 while none.
	int inconsistent = 0;
};
extern FPlayerNetState playernet[MAXPLAYERS];

// Per node: the delay of its last commands in tics, one per backup tic.
extern int netdelay[MAXPLAYERS][BACKUPTICS];
extern int nodeforplayer[MAXPLAYERS];

// The average delay of the player's node in tics; 0 without a node.
int AverageNetDelay(int player);
