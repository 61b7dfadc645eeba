#pragma once
// Which screen wipe a change of game state starts. The wipes themselves are
// the 2D layer's (draw2d/wipes.h); the device captures the screens.

#include "platform/screen_wipe.h"

// The game state the last frame was drawn for; the values -2, -3 and -4
// ask for a fade, burn or melt at the next change.
extern int wipegamestate;
// Frames in which no wipe may start (set after an icon is drawn or a warp).
extern int NoWipe;

// The wipe a frame of game state `state` starts: wipe_None, or the type to
// use. Updates wipegamestate and NoWipe as a drawn frame does.
int D_WipeForFrame(int state, bool canWipe, bool stereoRendering, int configuredType);
