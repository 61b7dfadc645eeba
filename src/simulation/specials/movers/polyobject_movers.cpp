#include "simulation/specials/movers/polyobject_movers.h"

#include "level/level_locals.h"
#include "level/polyobjects.h"
#include "objects/garbage_collector.h"

bool PO_Busy(FLevelLocals* level, int polyNum)
{
	if (level == nullptr) return false;
	for (FPolyObj& poly : level->Polyobjects)
	{
		// A mover being destroyed reads as none.
		if (poly.tag == polyNum) return GC::ReadBarrier(poly.specialdata) != nullptr;
	}
	return false;
}
