#pragma once
// The game actions of ending levels: the completed level's intermission and
// the load of the next one. The change and the completion themselves are the
// level's (simulation/actors/level_change.cpp), the travel of the players is
// theirs (simulation/actors/player_travel.cpp), the exit rules the level's.

#include "level/level_exits.h"
#include "utility/fstring.h"

struct FLevelLocals;

// The handlers of the level-completed and world-done game actions.
void G_DoCompleted();
void G_DoWorldDone();
