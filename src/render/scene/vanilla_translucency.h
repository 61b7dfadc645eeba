#pragma once
// Whether actors with a classic translucency are drawn the classic way:
// decided by "r_vanillatrans" and by the kinds of definition lumps the
// loaded data carries.

#include "console/cvars.h"

// Written by the display function each frame; the sprite code of both
// renderers reads it.
extern bool VanillaTranslucencyActive;

// Forgets the lump facts, so the next query scans the lumps again. The
// start-up calls it once the game data is loaded.
void UpdateVanillaTransparency();
bool UseVanillaTransparency();

EXTERN_CVAR(Int, r_vanillatrans)
