#pragma once
// The settings of the hardware renderer that live with its shared code: fog,
// portals and mirrors, the gamma ramp, texture filtering, shadow maps.

#include "console/cvars.h"

// The plain copy of gl_plane_reflection, which the front end reads in its
// inner loops.
extern bool planeReflectionEnabled;

EXTERN_CVAR(Int, gl_fogmode)
EXTERN_CVAR(Bool, gl_portals)
EXTERN_CVAR(Bool, gl_mirrors)
EXTERN_CVAR(Bool, gl_mirror_envmap)
EXTERN_CVAR(Bool, gl_seamless)
EXTERN_CVAR(Float, gl_mask_threshold)
EXTERN_CVAR(Float, gl_mask_sprite_threshold)
EXTERN_CVAR(Int, r_mirror_recursions)
EXTERN_CVAR(Bool, gl_plane_reflection)
EXTERN_CVAR(Float, vid_gamma)
EXTERN_CVAR(Float, vid_contrast)
EXTERN_CVAR(Float, vid_brightness)
EXTERN_CVAR(Float, vid_saturation)
EXTERN_CVAR(Int, gl_satformula)
EXTERN_CVAR(Float, gl_texture_filter_anisotropic)
EXTERN_CVAR(Int, gl_texture_filter)
EXTERN_CVAR(Bool, gl_precache)
EXTERN_CVAR(Int, gl_shadowmap_filter)
EXTERN_CVAR(Bool, gl_light_shadowmap)
EXTERN_CVAR(Float, skyoffset)
EXTERN_CVAR(Bool, gl_aalines)
EXTERN_CVAR(Bool, hw_2dmip)
EXTERN_CVAR(Int, gl_billboard_mode)
EXTERN_CVAR(Bool, gl_billboard_faces_camera)
EXTERN_CVAR(Bool, hw_force_cambbpref)
EXTERN_CVAR(Bool, gl_billboard_particles)
