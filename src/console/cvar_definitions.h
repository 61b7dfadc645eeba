#pragma once
// Console variables this subsystem declares on behalf of the code that reads them.

#include "console/cvars.h"

EXTERN_CVAR(Bool, con_notablist)
EXTERN_CVAR(Float, con_midtime)
EXTERN_CVAR(Bool, sv_cheats)
EXTERN_CVAR(Int, cl_blockcheats)
EXTERN_CVAR(Bool, show_obituaries)
EXTERN_CVAR(Bool, cl_spreaddecals)
EXTERN_CVAR(Bool, var_pushers)
EXTERN_CVAR(Bool, gl_cachenodes)
EXTERN_CVAR(Float, gl_cachetime)
EXTERN_CVAR(Bool, alwaysapplydmflags)

// Sector friction on or off (console/cvar_definitions.cpp).
EXTERN_CVAR(Bool, var_friction)
EXTERN_CVAR(Float, cl_scaleweaponfov)
EXTERN_CVAR(Float, m_sensitivity_x)
EXTERN_CVAR(Float, m_sensitivity_y)
EXTERN_CVAR(Bool, invertmouse)
EXTERN_CVAR(Bool, invertmousex)
