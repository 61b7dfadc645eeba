// Sector actions.

#include "simulation/specials/sector_actions.h"

SectorActionRunner RunSectorActions = [](sector_t*, AActor*, int) { return false; };

bool sector_t::TriggerSectorActions(AActor* thing, int activation)
{
	return SecActTarget != nullptr && RunSectorActions(this, thing, activation);
}

FSectorSpecialHooks SectorSpecialHooks = {
	[](AActor*, sector_t*, F3DFloor*) {},
	[](AActor*, int) {},
};

void P_ActorInSpecialSector(AActor* actor, sector_t* sector, F3DFloor* floor)
{
	SectorSpecialHooks.ActorInSpecialSector(actor, sector, floor);
}

void P_ActorOnSpecialFlat(AActor* actor, int terrain)
{
	SectorSpecialHooks.ActorOnSpecialFlat(actor, terrain);
}
