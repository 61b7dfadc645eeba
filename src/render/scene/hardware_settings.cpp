// The settings of the hardware renderer that live with its shared code:
// fog, portals and mirrors, the gamma ramp, texture filtering, shadow maps,
// the sky offset and 2D drawing. Stereo settings are with the stereo modes.

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/hardware_settings.h"

CUSTOM_CVAR(Int, gl_fogmode, 2, Archived | NoInitialCallback)
{
	if (self > 2) self = 2;
	if (self < 0) self = 0;
}

CVAR(Bool, gl_portals, true, 0)
CVAR(Bool, gl_mirrors, true, 0)
CVAR(Bool, gl_mirror_envmap, true, Archived | GlobalSection)
CVAR(Bool, gl_seamless, false, Archived | GlobalSection)
// Alpha thresholds of masked walls and flats, and of the translucent pass.
CVAR(Float, gl_mask_threshold, 0.5f, Archived | GlobalSection)
CVAR(Float, gl_mask_sprite_threshold, 0.5f, Archived | GlobalSection)

CUSTOM_CVAR(Int, r_mirror_recursions, 4, Archived | GlobalSection)
{
	if (self < 0) self = 0;
	if (self > 10) self = 10;
}

bool planeReflectionEnabled = true;
CUSTOM_CVAR(Bool, gl_plane_reflection, true, Archived | GlobalSection)
{
	planeReflectionEnabled = self;
}

CUSTOM_CVARD(Float, vid_gamma, 1.0f, Archived | GlobalSection, "adjusts gamma component of gamma ramp")
{
	if (self < 0) self = 1.0f;
	else if (self > 4) self = 4.0f;
}

CUSTOM_CVARD(Float, vid_contrast, 1.0f, Archived | GlobalSection, "adjusts contrast component of gamma ramp")
{
	if (self < 0) self = 0.0f;
	else if (self > 5) self = 5.0f;
}

CUSTOM_CVARD(Float, vid_brightness, 0.0f, Archived | GlobalSection, "adjusts brightness component of gamma ramp")
{
	if (self < -2) self = -2.0f;
	else if (self > 2) self = 2.0f;
}

CUSTOM_CVARD(Float, vid_saturation, 1.0f, Archived | GlobalSection, "adjusts saturation component of gamma ramp")
{
	if (self < -3) self = -3.0f;
	else if (self > 3) self = 3.0f;
}

CVAR(Int, gl_satformula, 1, Archived | GlobalSection)

CUSTOM_CVARD(Float, gl_texture_filter_anisotropic, 8.0f, Archived | GlobalSection | NoInitialCallback,
	"changes the OpenGL texture anisotropy setting")
{
	if (activeFrameBuffer != nullptr) activeFrameBuffer->SetTextureFilterMode();
}

CUSTOM_CVARD(Int, gl_texture_filter, 4, Archived | GlobalSection | NoInitialCallback,
	"changes the texture filtering settings")
{
	if (self < 0 || self > 6)
	{
		self = 4;
		return;
	}
	if (activeFrameBuffer != nullptr) activeFrameBuffer->SetTextureFilterMode();
}

CVAR(Bool, gl_precache, false, Archived)

CUSTOM_CVAR(Int, gl_shadowmap_filter, 1, Archived | GlobalSection)
{
	if (self < 0 || self > 8) self = 1;
}

CVAR(Bool, gl_light_shadowmap, false, Archived | GlobalSection)

CVAR(Float, skyoffset, 0.f, 0)
CVAR(Bool, gl_aalines, false, Archived)
CVAR(Bool, hw_2dmip, true, Archived)

// How sprites face the view: the sprite renderer turns them by these, and
// the translucent sort must know which of them it may cut in two.
CVAR(Int, gl_billboard_mode, 0, Archived | GlobalSection)
CVAR(Bool, gl_billboard_faces_camera, false, Archived | GlobalSection)
CVAR(Bool, hw_force_cambbpref, false, Archived | GlobalSection)
CVAR(Bool, gl_billboard_particles, true, Archived | GlobalSection)
