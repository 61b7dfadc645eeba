#pragma once
// The settings of the sprite, particle and weapon drawing of the hardware scene.

#include "console/cvars.h"

EXTERN_CVAR(Bool, gl_usecolorblending)
EXTERN_CVAR(Bool, gl_sprite_blend)
EXTERN_CVAR(Int, gl_spriteclip)
EXTERN_CVAR(Bool, r_debug_nolimitanamorphoses)
EXTERN_CVAR(Float, r_spriteclipanamorphicminbias)
EXTERN_CVAR(Float, gl_sclipthreshold)
EXTERN_CVAR(Float, gl_sclipfactor)
EXTERN_CVAR(Int, gl_particles_style)
EXTERN_CVAR(Bool, r_debug_disable_vis_filter)
EXTERN_CVAR(Int, gl_fuzztype)
EXTERN_CVAR(Bool, gl_light_sprites)
