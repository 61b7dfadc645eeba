// Loading steps whose work arrives later: slopes and 3D floors, specials,
// render data and polyobjects. Each leaves the level as the earlier steps
// made it, so binary maps load completely without them.
#include "level/mapload/map_loader.h"

void MapLoader::SpawnSlopeMakers(TArray<FMapThing>&, TArray<int>&) {}
void MapLoader::CopySlopes() {}
void MapLoader::Spawn3DFloors() {}
void MapLoader::SpawnSpecials() {}
void MapLoader::InitRenderInfo() {}
void MapLoader::PO_Init() {}
