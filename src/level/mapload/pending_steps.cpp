// Loading steps whose work arrives later: the compatibility table and
// post-processing. Each leaves the level as the earlier steps made it, so
// maps load completely without them.
#include "level/mapload/map_loader.h"

FName MapLoader::CheckCompatibility(MapData*)
{
	return NAME_None;
}

void MapLoader::LoadMapinfoACSLump() {}
void MapLoader::PostProcessLevel(FName) {}
