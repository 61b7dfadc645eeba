#include "console/cvars.h"

// Window placement; -1 (or less) leaves it to the window layer.
CVAR(Int, win_x, -1, Archived | GlobalSection)
CVAR(Int, win_y, -1, Archived | GlobalSection)
CVAR(Int, win_w, -1, Archived | GlobalSection)
CVAR(Int, win_h, -1, Archived | GlobalSection)
CVAR(Bool, win_maximized, false, Archived | GlobalSection)
// The size a frame buffer starts with, before its window reports one.
CVAR(Int, vid_defwidth, 640, Archived | GlobalSection)
CVAR(Int, vid_defheight, 480, Archived | GlobalSection)
CVAR(Bool, vid_fullscreen, true, Archived | GlobalSection)

CUSTOM_CVAR(Int, vid_rendermode, 4, Archived | NoInitialCallback | GlobalSection)
{
	// Modes 2 and 3 were the paletted and true-colour forms of 0 and 1, whose
	// distinction the renderers no longer make; stored configurations keep them.
	if (self > 4)
		self = 4;
	else if (self == 2 || self == 3)
		self = self - 2;
}
