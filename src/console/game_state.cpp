#include "console/game_state.h"

gamestate_t gamestate = GS_STARTUP;
