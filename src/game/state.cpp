#include "game/state.h"

gamestate_t gamestate = GS_STARTUP;
FLevelLocals* currentVMLevel = nullptr;
bool savegamerestore = false;
