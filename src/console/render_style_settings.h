#pragma once
// The two render-style settings, which the renderers read.

#include "console/cvars.h"

EXTERN_CVAR(Bool, r_drawtrans)
