// The settings of the view set-up: screen size, visibility, the chase
// camera, sprite shadows and what the renderers leave out.

#include <cmath>

#include "console/cvars.h"
#include "render/scene/view_settings.h"
#include "utility/printf.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

// The view size: 3 to 9 a bordered window, 10 the full width with the
// status bar, 11 and 12 full screen with less HUD.
CUSTOM_CVAR(Int, screenblocks, 10, Archived)
{
	if (self > 12)
	{
		self = 12;
	}
	else if (self < 3)
	{
		self = 3;
	}
	else
	{
		ViewBlocks = self;
		ViewResizePending = true;
	}
}

uint32_t r_renderercaps = 0;

CVAR(Bool, r_deathcamera, false, Archived)
CVAR(Int, r_clearbuffer, 0, 0)
CVAR(Bool, r_drawplayersprites, true, 0)
CVARD(Bool, r_radarclipper, false, Archived | ServerInfo | Cheat, "Use the horizontal clipper from camera->tracer's perspective")
CVARD(Bool, r_dithertransparency, false, Archived | ServerInfo | Cheat,
	"Use dithered-transparency shading for actor-occluding level geometry")

CUSTOM_CVAR(Float, r_quakeintensity, 1.0f, Archived | GlobalSection)
{
	if (self < 0.f)
		self = 0.f;
	else if (self > 1.f)
		self = 1.f;
}

CUSTOM_CVARD(Int, r_actorspriteshadow, 1, Archived | GlobalSection,
	"render actor sprite shadows. 0 = off, 1 = default, 2 = always on")
{
	if (self < 0)
		self = 0;
	else if (self >= 3)
		self = 2;
}

CUSTOM_CVARD(Float, r_actorspriteshadowdist, 1500.0f, Archived | GlobalSection, "how far sprite shadows should be rendered")
{
	if (self < 0.f)
		self = 0.f;
	else if (self > 8192.f)
		self = 8192.f;
}

CUSTOM_CVARD(Float, r_actorspriteshadowalpha, 0.5f, Archived | GlobalSection,
	"maximum sprite shadow opacity, only effective with hardware renderers (0.0 = fully transparent, 1.0 = opaque)")
{
	if (self < 0.f)
		self = 0.f;
	else if (self > 1.f)
		self = 1.f;
}

CUSTOM_CVARD(Float, r_actorspriteshadowfadeheight, 0.0f, Archived | GlobalSection,
	"distance over which sprite shadows should fade, only effective with hardware renderers (0 = infinite)")
{
	if (self < 0.f)
		self = 0.f;
	else if (self > 8192.f)
		self = 8192.f;
}

// Everyone in a network game must see the same darkness: a brighter view
// would be an advantage.
CUSTOM_CVAR(Float, r_visibility, 8.0f, NoInitialCallback)
{
	if (netgame && self != 8.0f)
	{
		Printf("Visibility cannot be changed in net games.\n");
		self = 8.0f;
		return;
	}
	if (self > 204.7f)
		self = 204.7f;
	else if (self < -204.7f)
		self = -204.7f;
}

// The chase camera's height above the camera actor's top and distance
// behind it.
CVAR(Float, chase_height, -8.0f, Archived)
CVAR(Float, chase_dist, 90.0f, Archived)
