// Settings of the view window that the HUD toggle and the menus change.

#include "console/cvars.h"

// The view size: 3 to 9 a bordered window, 10 the full width with the
// status bar, 11 and 12 full screen with less HUD.
CUSTOM_CVAR(Int, screenblocks, 10, Archived)
{
	if (self > 12)
		self = 12;
	else if (self < 3)
		self = 3;
}

CVAR(Bool, r_drawplayersprites, true, 0)

