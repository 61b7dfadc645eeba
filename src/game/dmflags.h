#pragma once
// The server's game-rule flag words.

#include "console/cvars.h"

EXTERN_CVAR(Int, dmflags2)
// Chase camera allowed to every player (a bit of dmflags2).
EXTERN_CVAR(Flag, sv_chasecam)
