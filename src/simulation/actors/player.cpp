#include "simulation/actors/player.h"

player_t players[MAXPLAYERS];
