#pragma once
// The settings of placing map things.

#include "console/cvars.h"

EXTERN_CVAR(Bool, dumpspawnedthings)
