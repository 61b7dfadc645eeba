#pragma once
// The game's state: the state word (kept by the console, which reads it
// most), the level scripts act on, savegame loading.

#include "console/game_state.h"

struct FLevelLocals;

// The level that script natives act on at the moment.
extern FLevelLocals* currentVMLevel;
// True while a savegame is being loaded.
extern bool savegamerestore;
