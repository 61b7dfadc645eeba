#pragma once
// The settings of the view set-up: screen size, visibility, the chase camera,
// sprite shadows and what the renderers leave out.

#include "console/cvars.h"

EXTERN_CVAR(Int, screenblocks)
EXTERN_CVAR(Bool, r_deathcamera)
EXTERN_CVAR(Int, r_clearbuffer)
EXTERN_CVAR(Bool, r_drawplayersprites)
EXTERN_CVAR(Bool, r_radarclipper)
EXTERN_CVAR(Bool, r_dithertransparency)
EXTERN_CVAR(Float, r_quakeintensity)
EXTERN_CVAR(Int, r_actorspriteshadow)
EXTERN_CVAR(Float, r_actorspriteshadowdist)
EXTERN_CVAR(Float, r_actorspriteshadowalpha)
EXTERN_CVAR(Float, r_actorspriteshadowfadeheight)
EXTERN_CVAR(Float, r_visibility)
EXTERN_CVAR(Float, chase_height)
EXTERN_CVAR(Float, chase_dist)
