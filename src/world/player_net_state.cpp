#include "world/player_net_state.h"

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
