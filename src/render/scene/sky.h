#pragma once
// The sky settings that the walls' sky portals read.

#include "console/cvars.h"

EXTERN_CVAR(Bool, gl_noskyboxes)
