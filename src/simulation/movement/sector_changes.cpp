// Sector changes. Re-fitting actors and crushing arrive with the sector
// change pass; until then no actor is moved and none blocks a plane.

#include "simulation/movement/sector_changes.h"

bool P_ChangeSector(sector_t*, int, double, int, bool, bool)
{
	return false;
}
