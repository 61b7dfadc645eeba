#include "d_net.h"

bool netgame = false;
int consoleplayer = 0;
