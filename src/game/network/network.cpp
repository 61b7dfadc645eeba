#include "game/network/network.h"

#include <algorithm>
#include <cstring>

#include "utility/allocator.h"
#include "utility/printf.h"


FDynamicBuffer NetSpecs[MAXPLAYERS][BACKUPTICS];

