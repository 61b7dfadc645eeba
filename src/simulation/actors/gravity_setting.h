#pragma once
// The server's gravity setting.

#include "console/cvars.h"

EXTERN_CVAR(Float, sv_gravity)
