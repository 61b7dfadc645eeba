#pragma once
// Player settings of the screens between levels and of the finale pages.

#include "console/cvars.h"

EXTERN_CVAR(Bool, inter_classic_scaling)
