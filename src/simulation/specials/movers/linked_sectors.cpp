#include "simulation/specials/movers/linked_sectors.h"

#include "simulation/movement/sector_changes.h"
#include "level/tag_iterators.h"
#include "simulation/specials/movers/sector_queries.h"

namespace
{

// The map's Static_Init special and its sector-link kind.
constexpr int StaticInitSpecial = 190;
constexpr int InitSectorLink = 3;

bool PortalLinked(const sector_t* sector, int plane)
{
	const FLevelLocals* level = sector->Level;
	const int index = sector->Portals[plane];
	return level != nullptr && unsigned(index) < level->sectorPortals.Size() &&
		level->sectorPortals[unsigned(index)].mType == SectorPortalType::Linked;
}

// One plane of a linked sector moved by amount; false when blocked or
// when it passed its opposite plane.
bool MovePlane(sector_t* sector, int which, int crush, double amount, bool instant)
{
	secplane_t& plane = which == sector_t::floor ? sector->floorplane : sector->ceilingplane;
	plane.D -= plane.normal.Z * amount;
	sector->AddPlaneTexZ(which, amount);
	bool ok = !P_ChangeSector(sector, crush, amount, which, true, instant);
	const bool flat = !sector->floorplane.isSlope() && !sector->ceilingplane.isSlope();
	const int opposite = which == sector_t::floor ? sector_t::ceiling : sector_t::floor;
	if (flat && !PortalLinked(sector, opposite) &&
		sector->GetPlaneTexZ(sector_t::floor) > sector->GetPlaneTexZ(sector_t::ceiling))
	{
		ok = false;
	}
	return ok;
}

void AddLink(TArray<FLinkedSector>& links, sector_t* sector, int type)
{
	for (FLinkedSector& link : links)
	{
		if (link.Sector != sector) continue;
		if (type & (LINK_FLOOR | LINK_FLOORMIRROR)) link.Type &= ~(LINK_FLOOR | LINK_FLOORMIRROR);
		if (type & (LINK_CEILING | LINK_CEILINGMIRROR)) link.Type &= ~(LINK_CEILING | LINK_CEILINGMIRROR);
		link.Type |= type;
		return;
	}
	links.Push({ sector, type });
}

TArray<FLinkedSector>* Links(sector_t* sector, bool ceiling)
{
	if (sector->e == nullptr) return nullptr;
	return ceiling ? &sector->e->CeilingLinks : &sector->e->FloorLinks;
}

}

int NormalizeLinkType(int m)
{
	m = (m & 5) == 4 ? (m & 10) : (m & 15);
	if ((m & 10) == 8) m &= 5;
	return m;
}

bool sector_t::IsLinked(sector_t* other, bool ceiling) const
{
	if (e == nullptr) return false;
	const TArray<FLinkedSector>& links = ceiling ? e->CeilingLinks : e->FloorLinks;
	const int flag = ceiling ? LINK_CEILING : LINK_FLOOR;
	for (const FLinkedSector& link : links)
	{
		if (link.Sector == other && (link.Type & flag)) return true;
	}
	return false;
}

bool P_MoveLinkedSectors(sector_t* sector, int crush, double move, bool ceiling, bool instant)
{
	TArray<FLinkedSector>* links = Links(sector, ceiling);
	if (links == nullptr) return true;
	bool ok = true;
	const auto floorBy = [&](sector_t* s, double a) { ok &= MovePlane(s, sector_t::floor, crush, a, instant); };
	const auto ceilingBy = [&](sector_t* s, double a) { ok &= MovePlane(s, sector_t::ceiling, crush, a, instant); };
	for (unsigned i = 0; i < links->Size(); i++)
	{
		sector_t* s = (*links)[i].Sector;
		const double m = move;
		switch ((*links)[i].Type)
		{
		case 1: floorBy(s, m); break;
		case 2: ceilingBy(s, m); break;
		case 5: floorBy(s, -m); break;
		case 10: ceilingBy(s, -m); break;
		case 3:
			// The plane in front moves first, so a closed sector never
			// blocks itself.
			if (m < 0)
			{
				floorBy(s, m);
				ceilingBy(s, m);
			}
			else
			{
				ceilingBy(s, m);
				floorBy(s, m);
			}
			break;
		case 7:
			floorBy(s, -m);
			ceilingBy(s, m);
			break;
		case 11:
			floorBy(s, m);
			ceilingBy(s, -m);
			break;
		case 15:
			if (m > 0)
			{
				floorBy(s, -m);
				ceilingBy(s, -m);
			}
			else
			{
				ceilingBy(s, -m);
				floorBy(s, -m);
			}
			break;
		default: break;
		}
	}
	return ok;
}

bool P_AddSectorLinks(sector_t* control, int tag, int ceiling, int moveType)
{
	if (control == nullptr || control->Level == nullptr) return false;
	if (PlaneMoving(control, ceiling ? sector_t::ceiling : sector_t::floor)) return false;
	const int type = NormalizeLinkType(moveType);
	if (moveType != 0 && type == 0) return false;
	TArray<FLinkedSector>* links = Links(control, ceiling != 0);
	if (links == nullptr) return false;
	FLevelLocals* level = control->Level;
	if (type != 0)
	{
		const int ownPlane = ceiling ? LINK_CEILING : LINK_FLOOR;
		FSectorTagIterator it(level->tagManager, tag);
		for (int index; (index = it.Next()) >= 0;)
		{
			sector_t* sector = &level->sectors[unsigned(index)];
			if (sector == control && (type & ownPlane)) continue;
			AddLink(*links, sector, type);
		}
		return true;
	}
	for (unsigned i = links->Size(); i-- > 0;)
	{
		if (level->tagManager.SectorHasTag((*links)[i].Sector, tag)) links->Delete(i);
	}
	return true;
}

void P_AddSectorLinksByID(sector_t* control, int id, int ceiling)
{
	if (control == nullptr || control->Level == nullptr) return;
	TArray<FLinkedSector>* links = Links(control, ceiling != 0);
	if (links == nullptr) return;
	FLevelLocals* level = control->Level;
	FLineIdIterator it(level->tagManager, id);
	for (int index; (index = it.Next()) >= 0;)
	{
		const line_t& line = level->lines[unsigned(index)];
		if (line.special != StaticInitSpecial || line.args[1] != InitSectorLink) continue;
		sector_t* sector = line.frontsector;
		if (sector == nullptr) continue;
		int type = line.args[3];
		if (sector == control) type &= ~(ceiling ? LINK_CEILING : LINK_FLOOR);
		type = NormalizeLinkType(type);
		if (type != 0) AddLink(*links, sector, type);
	}
}
