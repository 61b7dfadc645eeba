#pragma once
// The definitions' start-up: the native structs and the flag fields scripts
// see (the flag tables themselves are the world's, world/actor_flags.h), the
// console-variable pointers of savegames, and binary angles.

#include "world/actor_flags.h"

// Sorts the tables, fills the property list and registers the native
// structs; before any definition is parsed.
void InitThingdef();
// Savegame loading: per-player console variables named in the save are
// resolved once the players are back.
void SetupLoadingCVars();
void FinishLoadingCVars();

// The angle in degrees as a binary angle (a full turn is 2^32).
int BAM(double angle);
