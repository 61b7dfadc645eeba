#include "game/state.h"

FLevelLocals* currentVMLevel = nullptr;
bool savegamerestore = false;
