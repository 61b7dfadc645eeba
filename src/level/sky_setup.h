#pragma once
// The sky set-up of a level: its sky textures checked and its stretch
// decided, when it starts, is restored, or has its skies or the free-look
// rules changed.

#include "console/cvars.h"

struct FLevelLocals;

// Derives the sky from the level's sky textures.
void InitSkyMap(FLevelLocals* level);
// The same for the primary level; the view window's layout calls it.
void R_InitSkyMap();

EXTERN_CVAR(Int, r_skymode)
