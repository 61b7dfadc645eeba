#include "simulation/movement/sector_heights.h"

#include "level/terrain.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/world_links.h"


namespace
{

// A chain of portals that loops back on itself must not hang the search.
constexpr int MaxPortalHops = 64;

sector_t* SectorBehind(sector_t* sector, int plane, double& x, double& y)
{
	const FSectorPortal* portal = SectorPortal(sector, plane);
	if (portal == nullptr)
	{
		return nullptr;
	}
	subsector_t* next = sector->Level->PointInSubsector(x + portal->mDisplacement.X, y + portal->mDisplacement.Y);
	if (next == nullptr || next->sector == nullptr || next->sector == sector)
	{
		return nullptr;
	}
	x += portal->mDisplacement.X;
	y += portal->mDisplacement.Y;
	return next->sector;
}

bool SolidSlab(const F3DFloor* slab)
{
	return (slab->flags & (FF_EXISTS | FF_SOLID)) == (FF_EXISTS | FF_SOLID) && slab->top.plane != nullptr &&
		slab->bottom.plane != nullptr;
}

} // namespace

double NextLowestFloorAt(sector_t* sector, double x, double y, double z, int flags, double steph, sector_t** outsec,
	F3DFloor** outffloor)
{
	for (int hop = 0; hop < MaxPortalHops; hop++)
	{
		if (sector->e != nullptr)
		{
			for (F3DFloor* slab : sector->e->extraFloors)
			{
				if (!SolidSlab(slab)) continue;
				const double top = slab->top.plane->ZatPoint(x, y);
				// A spawn position keeps an actor inside a slab it was put in
				// rather than lifting it onto the top.
				const double reach = (flags & FFCF_3DRESTRICT) ? z : z + steph;
				if (top <= reach)
				{
					if (outsec) *outsec = sector;
					if (outffloor) *outffloor = slab;
					return top;
				}
			}
		}
		if ((flags & FFCF_NOPORTALS) || PortalBlocksMovement(sector, sector_t::floor))
		{
			break;
		}
		sector_t* below = SectorBehind(sector, sector_t::floor, x, y);
		if (below == nullptr) break;
		sector = below;
	}
	if (outsec) *outsec = sector;
	if (outffloor) *outffloor = nullptr;
	return sector->floorplane.ZatPoint(x, y);
}

double NextHighestCeilingAt(sector_t* sector, double x, double y, double bottomz, double, int flags,
	sector_t** outsec, F3DFloor** outffloor)
{
	for (int hop = 0; hop < MaxPortalHops; hop++)
	{
		if (sector->e != nullptr)
		{
			// Slabs are ordered from the top down: the last one above is the
			// nearest.
			for (int i = int(sector->e->extraFloors.Size()) - 1; i >= 0; i--)
			{
				F3DFloor* slab = sector->e->extraFloors[unsigned(i)];
				if (!SolidSlab(slab)) continue;
				const double bottom = slab->bottom.plane->ZatPoint(x, y);
				if (bottom > bottomz)
				{
					if (outsec) *outsec = sector;
					if (outffloor) *outffloor = slab;
					return bottom;
				}
			}
		}
		if ((flags & FFCF_NOPORTALS) || PortalBlocksMovement(sector, sector_t::ceiling))
		{
			break;
		}
		sector_t* above = SectorBehind(sector, sector_t::ceiling, x, y);
		if (above == nullptr) break;
		sector = above;
	}
	if (outsec) *outsec = sector;
	if (outffloor) *outffloor = nullptr;
	return sector->ceilingplane.ZatPoint(x, y);
}

double LowestFloorAt(sector_t* sector, double x, double y, sector_t** outsec)
{
	for (int hop = 0; hop < MaxPortalHops && !PortalBlocksMovement(sector, sector_t::floor); hop++)
	{
		sector_t* below = SectorBehind(sector, sector_t::floor, x, y);
		if (below == nullptr) break;
		sector = below;
	}
	if (outsec) *outsec = sector;
	return sector->floorplane.ZatPoint(x, y);
}

double HighestCeilingAt(sector_t* sector, double x, double y, sector_t** outsec)
{
	for (int hop = 0; hop < MaxPortalHops && !PortalBlocksMovement(sector, sector_t::ceiling); hop++)
	{
		sector_t* above = SectorBehind(sector, sector_t::ceiling, x, y);
		if (above == nullptr) break;
		sector = above;
	}
	if (outsec) *outsec = sector;
	return sector->ceilingplane.ZatPoint(x, y);
}

double GetFriction(const sector_t* sector, int plane, double* movefactor)
{
	if (sector->Flags & SECF_FRICTION)
	{
		if (movefactor) *movefactor = sector->movefactor;
		return sector->friction;
	}
	const int terrain = GetTerrain(sector, plane);
	if (terrain >= 0 && unsigned(terrain) < Terrains.Size() && Terrains[unsigned(terrain)].Friction != 0)
	{
		if (movefactor) *movefactor = Terrains[unsigned(terrain)].MoveFactor;
		return Terrains[unsigned(terrain)].Friction;
	}
	if (movefactor) *movefactor = 0.03125;
	return 0.90625;
}
