#pragma once
// Ending levels: the level change, and the completion of a level with its
// statistics and intermission; the travel of the players is theirs
// (simulation/actors/player_travel.cpp), the exit rules the level's.

#include "level/level_exits.h"
#include "utility/fstring.h"

struct FLevelLocals;

// True while the unloading scripts and events of a level change run.
extern bool unloadingscripts;

// Leaves the level for its next map at the start position.
void G_ExitLevel(FLevelLocals* level, int position, bool keepFacing);
// Leaves the level through its secret exit.
void G_SecretExitLevel(FLevelLocals* level, int position);

// The handlers of the level-completed and world-done game actions.
void G_DoCompleted();
void G_DoWorldDone();
