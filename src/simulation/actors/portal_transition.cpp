// Where an actor's point is once carried through the plane portals it
// reaches.

#include "simulation/actors/actor.h"

#include "level/level_locals.h"

namespace
{

// A hostile map can stack portals into a loop; no real stack is this deep.
constexpr int MaxPlaneCrossings = 64;

// The plane's linked portal when it can be passed, else null.
const FSectorPortal* PassablePlanePortal(const sector_t* sector, int plane)
{
	constexpr uint32_t PortalBits = 0x1D0;
	constexpr uint32_t Linked = 0x100;
	if ((uint32_t(sector->planes[plane].Flags) & PortalBits) != Linked || sector->Level == nullptr) return nullptr;
	const unsigned index = unsigned(sector->Portals[plane]);
	return index < sector->Level->sectorPortals.Size() ? &sector->Level->sectorPortals[index] : nullptr;
}

} // namespace

TVector3<double> AActor::GetPortalTransition(double zOffset, sector_t** sectorOut)
{
	sector_t* sector = Sector;
	TVector3<double> at = pos;
	const double testz = pos.Z + zOffset;
	bool crossed = false;
	for (int plane : { int(sector_t::ceiling), int(sector_t::floor) })
	{
		if (crossed || sector == nullptr || Level == nullptr) break;
		for (int depth = 0; depth < MaxPlaneCrossings; depth++)
		{
			const FSectorPortal* portal = PassablePlanePortal(sector, plane);
			if (portal == nullptr) break;
			const bool passes = plane == sector_t::ceiling ? testz >= portal->mPlaneZ : testz < portal->mPlaneZ;
			if (!passes) break;
			const double x = at.X + portal->mDisplacement.X;
			const double y = at.Y + portal->mDisplacement.Y;
			subsector_t* sub = Level->PointInSubsector(x, y);
			if (sub == nullptr || sub->sector == nullptr) break;
			at.X = x;
			at.Y = y;
			sector = sub->sector;
			crossed = true;
		}
	}
	if (sectorOut != nullptr) *sectorOut = sector;
	return at;
}
