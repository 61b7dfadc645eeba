#pragma once
// The delays the network core measures to each node, kept with the network
// game's other globals so that the script natives can report the latency
// without reaching into the network game above them.

#include "world/net_command_stream.h"
#include "world/player.h"

// Per node: the delay it reported with each of the last network tics.
extern int netdelay[MAXPLAYERS][BACKUPTICS];
// The node that carries each player's commands.
extern int nodeforplayer[MAXPLAYERS];

// Delays in ms of the local node and of the arbitrator, and how bad they
// are (0 to 3).
int Net_GetLatency(int* localDelay, int* arbitratorDelay);
