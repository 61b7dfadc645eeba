#include "world/player_net_state.h"

#include <algorithm>

#include "world/world_state.h"

FPlayerNetState playernet[MAXPLAYERS];
int netdelay[MAXPLAYERS][BACKUPTICS];
int nodeforplayer[MAXPLAYERS];

int AverageNetDelay(int player)
{
	const int node = nodeforplayer[player];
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

int Net_GetLatency(int* localDelay, int* arbitratorDelay)
{
	auto delayOf = [](int node) {
		int total = 0;
		for (int i = 0; i < BACKUPTICS; i++)
		{
			total += netdelay[node][i];
		}
		return total / BACKUPTICS * ticdup * 28;
	};
	*localDelay = delayOf(0);
	*arbitratorDelay = delayOf(nodeforplayer[Net_Arbitrator]);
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
