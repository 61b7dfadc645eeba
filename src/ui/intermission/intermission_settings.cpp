// Player settings of the screens between levels and of the finale pages.

#include "console/cvars.h"

// Tiled backgrounds scaled as on the classic 320x200 screen rather than one
// texel per pixel.
CVAR(Bool, inter_classic_scaling, true, Archived)
