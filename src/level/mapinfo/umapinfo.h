#pragma once
// UMAPINFO: read into a queue, applied to the level records before each later
// MAPINFO lump and at the end of the pass.

#include "level/mapinfo/level_info.h"

bool ParseUMapInfo(int lumpnum);
void CommitUMapinfo(level_info_t* defaultinfo);
// Entries waiting for the next commit.
int PendingUMapEntryCount();
