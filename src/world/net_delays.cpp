// The network game's delays: the table the network core fills, and the
// latency the alternative HUD shows from it.

#include "world/net_delays.h"

#include <algorithm>

#include "world/world_state.h"

int netdelay[MAXPLAYERS][BACKUPTICS];
int nodeforplayer[MAXPLAYERS];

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
