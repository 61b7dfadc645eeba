#pragma once
// The server's settings of a player's think: air control and single-player respawn.

#include "console/cvars.h"

EXTERN_CVAR(Float, sv_aircontrol)
EXTERN_CVAR(Bool, sv_singleplayerrespawn)
