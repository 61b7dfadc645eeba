// Sector actions.

#include "simulation/specials/sector_actions.h"

SectorActionRunner RunSectorActions = [](sector_t*, AActor*, int) { return false; };

bool sector_t::TriggerSectorActions(AActor* thing, int activation)
{
	return SecActTarget != nullptr && RunSectorActions(this, thing, activation);
}
