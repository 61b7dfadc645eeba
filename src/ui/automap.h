#pragma once
// The automap's state as the rest of the game sees it.

#include "console/cvars.h"

// True while the automap covers the view.
extern bool automapactive;

// What the map reveals beyond what the player has seen: 0 nothing, 1 every
// line, 2 every line and thing.
EXTERN_CVAR(Int, am_cheat)

// Closes the automap.
void AM_Stop();

// Switches the automap from off to full screen to overlay and back to off.
void AM_ToggleMap();
// True while the full-screen automap hides the view.
extern bool viewactive;
