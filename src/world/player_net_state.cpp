#include "world/player_net_state.h"

#include <algorithm>

#include "world/world_state.h"

FPlayerNetState playernet[MAXPLAYERS];
int netdelay[MAXPLAYERS][BACKUPTICS];
int nodeforplayer[MAXPLAYERS];

namespace
{

// The node's delay in tics, averaged over the backup tics; 0 for no node.
int AverageNodeDelay(int node)
{
	if (node < 0 || node >= MAXPLAYERS)
	{
		return 0;
	}
	int total = 0;
	for (int delay : netdelay[node])
	{
		total += delay;
	}
	return total / BACKUPTICS;
}

}

int AverageNetDelay(int player)
{
	return AverageNodeDelay(nodeforplayer[player]);
}

int Net_GetLatency(int* localDelay, int* arbitratorDelay)
{
	// A tic of delay is 28 ms (35 tics a second, rounded down).
	*localDelay = AverageNodeDelay(0) * ticdup * 28;
	*arbitratorDelay = AverageNodeDelay(nodeforplayer[Net_Arbitrator]) * ticdup * 28;
	const int worst = std::max(*localDelay, *arbitratorDelay);
	if (worst >= ticdup * 476)
	{
		return 3;
	}
	if (worst > 400)
	{
		return 2;
	}
	if (worst > 200)
	{
		return 1;
	}
	return 0;
}
