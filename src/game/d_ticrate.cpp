#include "d_ticrate.h"

int GameTicRate = 35;
