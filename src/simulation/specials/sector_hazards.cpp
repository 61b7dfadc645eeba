// Whether a spot of a sector hurts whoever stands there.

#include "level/mapload/map_records.h"
#include "level/terrain.h"
#include "simulation/movement/world_links.h"

bool sector_t::IsDangerous(double, double, double, double)
{
	if (damageamount > 0)
	{
		return true;
	}
	const int terrain = GetTerrain(this, 0);
	return terrain >= 0 && unsigned(terrain) < Terrains.Size() && Terrains[terrain].DamageAmount > 0;
}
