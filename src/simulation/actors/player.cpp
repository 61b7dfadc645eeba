#include "simulation/actors/player.h"

player_t players[MAXPLAYERS];
bool playeringame[MAXPLAYERS];

bool P_IsPlayerTotallyFrozen(const player_t* player)
{
	return (player->cheats & CF_TOTALLYFROZEN) != 0;
}
