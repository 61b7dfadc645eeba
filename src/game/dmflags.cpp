#include "game/dmflags.h"

CVAR(Int, dmflags2, 0, ServerInfo)
FLAGCVAR(sv_chasecam, dmflags2, 0x200000)
