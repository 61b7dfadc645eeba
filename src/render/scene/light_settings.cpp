// The settings of the scene's lighting that more than one pass reads.

#include "console/cvars.h"
#include "render/scene/light_settings.h"

// Multiplier of the view's extra (weapon flash) light: walls, flats, sprites
// and horizons pass the product to the light setters as relative light.
CVAR(Int, gl_weaponlight, 8, Archived)
// Light amplification and the torch tint the view instead of lighting it
// flatly; read by the draw info, the sprites and the screen blend.
CVAR(Bool, gl_enhanced_nightvision, true, Archived | NoInitialCallback)
// Light bands of the software renderer's look in the hardware shaders.
CVAR(Bool, gl_bandedswlight, false, Archived)
// How stealth monsters show under light amplification and the torch:
// 0 never, higher values in more of the night-vision modes.
CVAR(Int, gl_enhanced_nv_stealth, 3, Archived)
