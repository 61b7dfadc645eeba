// The settings of the sprite, particle and weapon drawing of the hardware
// scene.

#include "console/cvars.h"
#include "render/scene/sprite_settings.h"

CVAR(Bool, gl_usecolorblending, true, Archived | GlobalSection)
CVAR(Bool, gl_sprite_blend, false, Archived | GlobalSection)
// -1 pulls sprites towards the eye, 0 off, 1 monsters, players and items,
// 2 everything, 3 smart clipping.
CVAR(Int, gl_spriteclip, 1, Archived)
CVAR(Bool, r_debug_nolimitanamorphoses, false, 0)
CVAR(Float, r_spriteclipanamorphicminbias, 0.6f, Archived)
CVAR(Float, gl_sclipthreshold, 10.0f, Archived)
CVAR(Float, gl_sclipfactor, 1.8f, Archived)
// 0 square, 1 round, 2 smooth.
CVAR(Int, gl_particles_style, 2, Archived | GlobalSection)
CVAR(Bool, r_debug_disable_vis_filter, false, 0)

// 0 draws fuzz as the shadow blend; 1 to 8 pick a fuzz shader.
CUSTOM_CVAR(Int, gl_fuzztype, 0, Archived)
{
	if (unsigned(self) > 8)
	{
		self = 0;
	}
}

CVAR(Bool, gl_light_sprites, true, Archived | GlobalSection)
CVAR(Bool, gl_light_particles, true, Archived | GlobalSection)
// Kept in the configuration; the scene lights models whenever it lights sprites.
CVAR(Bool, gl_light_models, true, Archived)
