// Player settings of the screens between levels and of the finale pages.

#include "console/cvars.h"
#include "ui/intermission/intermission_settings.h"

// Tiled backgrounds scaled as on the classic 320x200 screen rather than one
// texel per pixel.
CVAR(Bool, inter_classic_scaling, true, Archived)
