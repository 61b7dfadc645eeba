#pragma once
// The splash factor: the share of an explosion's damage that reaches the
// things and the geometry around it, and, inverted, how hard a thing's own
// explosion throws it.

#include "console/cvars.h"

EXTERN_CVAR(Float, splashfactor)

// The self-thrust scale that splashfactor sets (its inverse).
double SelfThrustScale();
