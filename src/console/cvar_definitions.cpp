// Console variables that this subsystem declares on behalf of code that reads
// them by slot elsewhere (or not at all) and gives them no behaviour here.

#include "console/cvar_definitions.h"
#include "console/cvars.h"

// No list of matches is printed by tab completion when set.
CVAR(Bool, con_notablist, false, Archived)

// Seconds a centred message stays on screen.
CVAR(Float, con_midtime, 3.f, Archived)

CVAR(Bool, sv_cheats, false, ServerInfo)
CVAR(Bool, sv_unlimited_pickup, false, ServerInfo)
CVAR(Int, cl_blockcheats, 0, 0)
CVAR(Bool, show_obituaries, true, Archived)
CVAR(Bool, cl_spreaddecals, true, Archived)
CVAR(Bool, var_pushers, true, ServerInfo)
CVAR(Bool, gl_cachenodes, true, Archived | GlobalSection)
CVAR(Float, gl_cachetime, 0.6f, Archived | GlobalSection)
CVAR(Bool, alwaysapplydmflags, false, ServerInfo)
CVAR(Bool, var_friction, true, ServerInfo)
CVAR(Float, cl_scaleweaponfov, 1.f, Archived | GlobalSection)

// Mouse motion is scaled by these before it is queued as an event.
CVAR(Float, m_sensitivity_x, 1.f, Archived)
CVAR(Float, m_sensitivity_y, 1.f, Archived)
CVAR(Bool, invertmouse, false, Archived)
CVAR(Bool, invertmousex, false, Archived)
