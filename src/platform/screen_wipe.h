#pragma once
// The frame loop of a screen wipe: it holds the game clock and the sound
// effects while the wiper (draw2d/wipes.h) draws each frame and the device
// presents it.

#include "draw2d/wipes.h"

// Runs a whole wipe from the captured start screen to the end screen; both
// are taken over. overlay, when set, draws over every frame (the menus and
// the console).
void PerformWipe(FTexture* startScreen, FTexture* endScreen, int type, bool stopSound, void (*overlay)());
// A capture of WipeStartScreen that no wipe took.
void ReleaseWipeScreen(FTexture* screen);
