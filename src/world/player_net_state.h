#pragma once
// The network's view of each player that the player record does not carry:
// the network game keeps it, the status bar, the score board and the
// scripts' latency display show it.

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

// Delays in ms of the local node and of the arbitrator, and how bad they
// are (0 to 3), for the alternative HUD's latency display.
int Net_GetLatency(int* localDelay, int* arbitratorDelay);
