// Slopes made by line specials and things. Binary maps read before slope
// set-up exists have flat planes only, which the sector reader already set.
#include "level/mapload/map_loader.h"

void MapLoader::SetSlopes() {}
