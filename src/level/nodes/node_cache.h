#pragma once
// The node cache's files and folder. MapLoader::CheckCachedNodes and
// MapLoader::CreateCachedNodes read and write the files.

#include "console/cvars.h"
#include "utility/fstring.h"

class MapData;

// The cache file of a map: the cache folder, the folder of the map's
// container, and the map's name within it with '/' as '%' and ".vrc"
// appended. With create set the folders are made. Empty for a map without a
// lump number (opened from a disk path), which is never cached.
FString NodeCacheFileName(MapData* map, bool create);

// Empties the cache folder (the console command "clearnodecache").
void ClearNodeCache();

EXTERN_CVAR(Bool, gennodes)
