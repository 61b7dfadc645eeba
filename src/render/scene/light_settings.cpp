// The settings of the scene's lighting that more than one pass reads.

#include "console/cvars.h"

// Multiplier of the view's extra (weapon flash) light: walls, flats, sprites
// and horizons pass the product to the light setters as relative light.
CVAR(Int, gl_weaponlight, 8, Archived)
// Light amplification and the torch tint the view instead of lighting it
// flatly; read by the draw info, the sprites and the screen blend.
CVAR(Bool, gl_enhanced_nightvision, true, Archived | NoInitialCallback)
