#pragma once
// The fake contrast that shades walls by their angle.

#include "console/cvars.h"

EXTERN_CVAR(Int, r_fakecontrast)
