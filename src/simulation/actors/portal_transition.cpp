// Where an actor's point is once carried through the plane portals it
// reaches, and the actor's own crossing of them.

#include "world/actor.h"

#include "level/level_locals.h"
#include "simulation/movement/world_links.h"

namespace
{

// A hostile map can stack portals into a loop; no real stack is this deep.
constexpr int MaxPlaneCrossings = 64;

constexpr uint32_t PortalBits = 0x1D0;
constexpr uint32_t LinkedPortal = 0x100;

// Whether neither plane of the sector is a linked portal, so that no walk
// through plane portals leaves it.
bool NoLinkedPlanePortal(const sector_t* sector)
{
	return ((uint32_t(sector->planes[sector_t::floor].Flags) | uint32_t(sector->planes[sector_t::ceiling].Flags)) &
		LinkedPortal) == 0;
}

// The plane's linked portal when it can be passed, else null.
const FSectorPortal* PassablePlanePortal(const sector_t* sector, int plane)
{
	if ((uint32_t(sector->planes[plane].Flags) & PortalBits) != LinkedPortal || sector->Level == nullptr) return nullptr;
	const unsigned index = unsigned(sector->Portals[plane]);
	return index < sector->Level->sectorPortals.Size() ? &sector->Level->sectorPortals[index] : nullptr;
}

// One walk through the ceiling portals (upward) or the floor portals
// (downward) from sector at (x, y). Each portal crossed must lie strictly
// beyond the one before it: portals stacked into each other would otherwise
// lead round for ever. onCross sees every crossing before it is taken.
template <class Passes, class OnCross>
int WalkPlanePortals(FLevelLocals* level, sector_t*& sector, TVector3<double>& at, int plane, Passes passes,
	OnCross onCross)
{
	int crossings = 0;
	bool crossedOne = false;
	double lastPlaneZ = 0;
	while (crossings < MaxPlaneCrossings)
	{
		const FSectorPortal* portal = PassablePlanePortal(sector, plane);
		if (portal == nullptr || !passes(portal->mPlaneZ)) break;
		if (crossedOne && (plane == sector_t::ceiling ? portal->mPlaneZ <= lastPlaneZ : portal->mPlaneZ >= lastPlaneZ))
		{
			break;
		}
		const double x = at.X + portal->mDisplacement.X;
		const double y = at.Y + portal->mDisplacement.Y;
		subsector_t* sub = level->PointInSubsector(x, y);
		if (sub == nullptr || sub->sector == nullptr) break;
		onCross(portal);
		at.X = x;
		at.Y = y;
		sector = sub->sector;
		lastPlaneZ = portal->mPlaneZ;
		crossedOne = true;
		crossings++;
	}
	return crossings;
}

} // namespace

TVector3<double> AActor::GetPortalTransition(double zOffset, sector_t** sectorOut)
{
	sector_t* sector = Sector;
	TVector3<double> at = pos;
	const double testz = pos.Z + zOffset;
	if (sector != nullptr && Level != nullptr)
	{
		auto none = [](const FSectorPortal*) {};
		const int up = WalkPlanePortals(Level, sector, at, sector_t::ceiling,
			[testz](double planez) { return testz >= planez; }, none);
		if (up == 0)
		{
			WalkPlanePortals(Level, sector, at, sector_t::floor, [testz](double planez) { return testz < planez; }, none);
		}
	}
	if (sectorOut != nullptr) *sectorOut = sector;
	return at;
}

namespace
{

// The crossing itself, out of line: the actors that stand in a sector
// without portals, most of them, pay for none of its set-up.
[[gnu::noinline]] void CrossPlanePortals(AActor* actor, bool relink)
{
	FLinkContext context;
	bool unlinked = false;
	const TVector3<double> start = actor->pos;
	auto onCross = [&](const FSectorPortal*) {
		if (relink && !unlinked)
		{
			actor->UnlinkFromWorld(&context);
			unlinked = true;
		}
	};
	sector_t* sector = actor->Sector;
	TVector3<double> at = actor->pos;
	const double z = actor->pos.Z;
	int moved =
		WalkPlanePortals(actor->Level, sector, at, sector_t::ceiling, [z](double planez) { return z >= planez; }, onCross);
	if (moved == 0)
	{
		const double floorheight = actor->floorz;
		moved = WalkPlanePortals(actor->Level, sector, at, sector_t::floor,
			[z, floorheight](double planez) { return planez > z && planez > floorheight; }, onCross);
	}
	if (moved == 0)
	{
		return;
	}
	actor->pos.X = at.X;
	actor->pos.Y = at.Y;
	actor->Prev.X += at.X - start.X;
	actor->Prev.Y += at.Y - start.Y;
	actor->Sector = sector;
	actor->PrevSectorGroup = sector->PortalGroup;
	if (unlinked)
	{
		actor->LinkToWorld(&context);
	}
}

} // namespace

void AActor::CheckPortalTransition(bool relink)
{
	// Every actor asks each tic; most stand in a sector without portals.
	if (Sector == nullptr || Level == nullptr || NoLinkedPlanePortal(Sector))
	{
		return;
	}
	CrossPlanePortals(this, relink);
}
