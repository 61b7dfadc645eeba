#pragma once
// The player's field of view and pitch limit.

#include "console/cvars.h"

EXTERN_CVAR(Float, maxviewpitch)
EXTERN_CVAR(Float, fov)
