// Sector changes. Re-fitting actors and crushing arrive with the sector
// change pass; until then no actor is moved and none blocks a plane.

#include "simulation/movement/sector_changes.h"

bool (*ChangeSectorHook)(sector_t*, int, double, int, bool, bool) = nullptr;

bool P_ChangeSector(sector_t* sector, int crunch, double amount, int floorOrCeiling, bool isReset, bool instant)
{
	return ChangeSectorHook != nullptr && ChangeSectorHook(sector, crunch, amount, floorOrCeiling, isReset, instant);
}
