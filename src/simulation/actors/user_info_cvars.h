#pragma once
// The console variables of the local player's user info (name, class and the rest), which
// the game's start and the network read.

#include "console/cvars.h"

EXTERN_CVAR(String, name)
EXTERN_CVAR(String, playerclass)
