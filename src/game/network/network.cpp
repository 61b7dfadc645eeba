#include "game/network/network.h"

#include <algorithm>
#include <cstring>

#include "utility/allocator.h"
#include "utility/printf.h"


ticcmd_t netcmds[MAXPLAYERS][BACKUPTICS];
FDynamicBuffer NetSpecs[MAXPLAYERS][BACKUPTICS];

