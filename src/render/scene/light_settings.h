#pragma once
// The settings of the scene's lighting that more than one pass reads.

#include "console/cvars.h"

EXTERN_CVAR(Int, gl_weaponlight)
EXTERN_CVAR(Bool, gl_enhanced_nightvision)
EXTERN_CVAR(Bool, gl_bandedswlight)
EXTERN_CVAR(Int, gl_enhanced_nv_stealth)
