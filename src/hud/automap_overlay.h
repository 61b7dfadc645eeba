#pragma once
// The automap's text over the full-screen map; the status bar's
// DoDrawAutomapHUD draws it.

#include "console/cvars.h"
#include "utility/fstring.h"

struct FLevelLocals;

// The map's label on the automap: its own label (none for "*"), else its lump
// name as am_showmaplabel asks, then with am_showlevelname its title in the
// given text colour.
FString FormatMapName(const FLevelLocals* level, int color);

EXTERN_CVAR(Int, am_showmaplabel)
EXTERN_CVAR(Bool, am_showlevelname)
EXTERN_CVAR(Bool, am_showtime)
