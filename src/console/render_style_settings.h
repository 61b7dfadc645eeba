#pragma once
// The render-style setting the renderers read: whether translucency is drawn.

#include "console/cvars.h"

EXTERN_CVAR(Bool, r_drawtrans)
