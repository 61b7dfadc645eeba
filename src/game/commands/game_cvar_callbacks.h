#pragma once
// Game settings whose changes reach into the running level.

#include "console/cvars.h"

EXTERN_CVAR(Bool, gl_lights)
EXTERN_CVAR(Float, teamdamage)
