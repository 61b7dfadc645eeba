#pragma once
// Which screen wipe a change of game state starts. The wipes themselves are
// the 2D layer's (draw2d/wipes.h); the device captures the screens.

#include "draw2d/wipes.h"
#include "platform/screen_wipe.h"

// The wipe a frame of game state `state` starts: wipe_None, or the type to
// use. Updates wipegamestate and NoWipe as a drawn frame does.
int D_WipeForFrame(int state, bool canWipe, bool stereoRendering, int configuredType);
