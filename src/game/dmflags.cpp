#include "game/dmflags.h"

CVAR(Int, dmflags, 0, ServerInfo)
// Non-zero in a deathmatch game; -deathmatch and -altdeath set it.
CVAR(Int, deathmatch, 0, ServerInfo)
FLAGCVAR(sv_monsterrespawn, dmflags, DF_MONSTERS_RESPAWN)
FLAGCVAR(sv_fastmonsters, dmflags, DF_FAST_MONSTERS)
CVAR(Int, dmflags2, 0, ServerInfo)
FLAGCVAR(sv_chasecam, dmflags2, 0x200000)
FLAGCVAR(sv_doubleammo, dmflags2, DF2_YES_DOUBLEAMMO)
CVAR(Int, infighting, 0, ServerInfo)
