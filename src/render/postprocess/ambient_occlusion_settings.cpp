// The ambient-occlusion setting: the render buffers make the scene's extra
// textures while it is on.

#include "console/cvars.h"

// Quality 0 (off) to 3; anything else is off.
CUSTOM_CVAR(Int, gl_ssao, 0, Archived | GlobalSection)
{
	if (self < 0 || self > 3)
	{
		self = 0;
	}
}
