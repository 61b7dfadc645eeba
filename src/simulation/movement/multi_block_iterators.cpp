// The multi-group blockmap walks.

#include "simulation/movement/multi_block_iterators.h"

#include "world/actor.h"
#include "simulation/movement/portal_groups.h"
#include "simulation/movement/world_links.h"

namespace
{

sector_t* SectorAt(FLevelLocals* level, double x, double y)
{
	subsector_t* leaf = level->PointInSubsector(x, y);
	return leaf != nullptr ? leaf->sector : nullptr;
}

int16_t FlagsOfEntry(uint16_t entry)
{
	return int16_t((entry & FPortalGroupArray::UPPER) ? 0x20 : (entry & FPortalGroupArray::LOWER) ? 0x40 : 0);
}

} // namespace

FMultiBlockLinesIterator::FMultiBlockLinesIterator(FPortalGroupArray& check, AActor* actor, double checkradius)
	: groups(check), cells(actor->Level, 0, 0, -1, -1, true), box(0, 0, 0)
{
	origin = TVector3<double>(actor->pos.X, actor->pos.Y, 0);
	startsector = actor->Sector;
	startgroup = int16_t(startsector != nullptr ? startsector->PortalGroup : 0);
	if (!check.inited)
	{
		CollectConnectedGroups(actor->Level, startgroup, actor->pos, actor->pos.Z + actor->Height, checkradius, check);
	}
	origin.Z = checkradius == -1 ? actor->radius : checkradius;
	Reset();
}

FMultiBlockLinesIterator::FMultiBlockLinesIterator(FPortalGroupArray& check, FLevelLocals* level, double checkx,
	double checky, double checkz, double checkh, double checkradius, sector_t* newsec)
	: groups(check), cells(level, 0, 0, -1, -1, true), box(0, 0, 0)
{
	origin = TVector3<double>(checkx, checky, checkradius);
	startsector = newsec != nullptr ? newsec : SectorAt(level, checkx, checky);
	startgroup = int16_t(startsector != nullptr ? startsector->PortalGroup : 0);
	if (!check.inited)
	{
		CollectConnectedGroups(level, startgroup, TVector3<double>(checkx, checky, checkz), checkz + checkh, checkradius, check);
	}
	Reset();
}

void FMultiBlockLinesIterator::Reset()
{
	goup = godown = true;
	portalflags = 0;
	index = -1;
	startIteratorForGroup(startgroup);
}

bool FMultiBlockLinesIterator::startIteratorForGroup(int group)
{
	const DVector2 displacement = GroupOffset(cells.Level, startgroup, group);
	offset = { origin.X + displacement.X, origin.Y + displacement.Y };
	cursector = startsector != nullptr && group == startsector->PortalGroup ? startsector
																		   : SectorAt(cells.Level, offset.X, offset.Y);
	if (cursector == nullptr || cursector->PortalGroup != group)
	{
		return false;
	}
	box = FBoundingBox(offset.X, offset.Y, origin.Z);
	cells.init(box);
	return true;
}

bool FMultiBlockLinesIterator::GoThrough(int plane, bool& allowed, int flags)
{
	if (allowed && cursector != nullptr && !PortalBlocksMovement(cursector, plane))
	{
		const FSectorPortal* portal = SectorPortal(cursector, plane);
		// A linked portal always leads into another group; one that leads back
		// into its own would be walked through for ever.
		if (portal->mDestination != nullptr && portal->mDestination->PortalGroup != cursector->PortalGroup &&
			startIteratorForGroup(portal->mDestination->PortalGroup))
		{
			portalflags = int16_t(flags);
			return true;
		}
	}
	allowed = false;
	return false;
}

bool FMultiBlockLinesIterator::GoUp(double, double)
{
	return GoThrough(sector_t::ceiling, goup, 0x20);
}

bool FMultiBlockLinesIterator::GoDown(double, double)
{
	return GoThrough(sector_t::floor, godown, 0x40);
}

bool FMultiBlockLinesIterator::Next(CheckResult* item)
{
	for (;;)
	{
		if (line_t* line = cells.Next())
		{
			item->line = line;
			item->position.X = offset.X;
			item->position.Y = offset.Y;
			item->portalflags = portalflags;
			return true;
		}
		const bool hasNext = unsigned(index + 1) < groups.Size();
		const int nextflags = hasNext ? groups[unsigned(index + 1)] & 0xC000 : 0;
		if (portalflags == 0x20 && nextflags != FPortalGroupArray::UPPER)
		{
			if (GoUp(0, 0)) continue;
		}
		else if (portalflags == 0x40 && nextflags != FPortalGroupArray::LOWER)
		{
			if (GoDown(0, 0)) continue;
		}
		if (hasNext)
		{
			index++;
			const uint16_t entry = groups[unsigned(index)];
			startIteratorForGroup(entry & FPortalGroupArray::MAX);
			portalflags = FlagsOfEntry(entry);
			continue;
		}
		cursector = startsector;
		if (GoUp(0, 0) || GoDown(0, 0)) continue;
		return false;
	}
}

FMultiBlockThingsIterator::FMultiBlockThingsIterator(FPortalGroupArray& check, AActor* actor, double checkradius, bool)
	: groups(check), cells(actor->Level), box(0, 0, 0)
{
	const sector_t* sector = actor->Sector;
	startgroup = int16_t(sector != nullptr ? sector->PortalGroup : 0);
	if (!check.inited)
	{
		CollectConnectedGroups(actor->Level, startgroup, actor->pos, actor->pos.Z + actor->Height, checkradius, check);
	}
	origin = TVector3<double>(actor->pos.X, actor->pos.Y, checkradius == -1 ? actor->radius : checkradius);
	Reset();
}

FMultiBlockThingsIterator::FMultiBlockThingsIterator(FPortalGroupArray& check, FLevelLocals* level, double checkx,
	double checky, double checkz, double checkh, double checkradius, bool, sector_t* newsec)
	: groups(check), cells(level), box(0, 0, 0)
{
	const sector_t* sector = newsec != nullptr ? newsec : SectorAt(level, checkx, checky);
	startgroup = int16_t(sector != nullptr ? sector->PortalGroup : 0);
	if (!check.inited)
	{
		CollectConnectedGroups(level, startgroup, TVector3<double>(checkx, checky, checkz), checkz + checkh, checkradius, check);
	}
	origin = TVector3<double>(checkx, checky, checkradius);
	Reset();
}

void FMultiBlockThingsIterator::Reset()
{
	portalflags = 0;
	index = -1;
	cells.ClearHash();
	startIteratorForGroup(startgroup);
}

void FMultiBlockThingsIterator::startIteratorForGroup(int group)
{
	const DVector2 displacement = GroupOffset(cells.Level, startgroup, group);
	box = FBoundingBox(origin.X + displacement.X, origin.Y + displacement.Y, origin.Z);
	cells.init(box, false);
}

bool FMultiBlockThingsIterator::Next(CheckResult* item)
{
	for (;;)
	{
		if (AActor* thing = cells.Next(false))
		{
			const int group = thing->Sector != nullptr ? thing->Sector->PortalGroup : startgroup;
			const DVector2 displacement = GroupOffset(cells.Level, startgroup, group);
			item->thing = thing;
			item->position = TVector3<double>(origin.X + displacement.X, origin.Y + displacement.Y, origin.Z);
			item->portalflags = portalflags;
			return true;
		}
		if (unsigned(index + 1) >= groups.Size())
		{
			return false;
		}
		index++;
		const uint16_t entry = groups[unsigned(index)];
		startIteratorForGroup(entry & FPortalGroupArray::MAX);
		portalflags = FlagsOfEntry(entry);
	}
}
