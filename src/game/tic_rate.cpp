#include "game/tic_rate.h"

int GameTicRate = 35;
