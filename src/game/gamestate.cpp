#include "gamestate.h"

gamestate_t gamestate = GS_STARTUP;
