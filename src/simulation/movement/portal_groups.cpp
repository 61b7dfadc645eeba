// Portal groups, the offset table between them, the portal cell grid and
// moves through portal lines.

#include "simulation/movement/portal_groups.h"

#include <cmath>

#include "console/dispatch.h"
#include "utility/printf.h"
#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/world_links.h"
#include "level/sector_portals.h"

namespace
{

const char* const PlaneNames[2] = { "floor", "ceiling" };

bool IsLinkedPlane(const FLevelLocals* level, const sector_t* sector, int plane)
{
	const unsigned index = unsigned(sector->Portals[plane]);
	return index < level->sectorPortals.Size() && level->sectorPortals[index].mType == SectorPortalType::Linked;
}

FSectorPortal* PlanePortal(FLevelLocals* level, const sector_t* sector, int plane)
{
	const unsigned index = unsigned(sector->Portals[plane]);
	return index < level->sectorPortals.Size() ? &level->sectorPortals[index] : nullptr;
}

// Enters the displacement of a portal from the origin's group to the
// destination's in the table, or finds it there already; false, with the
// reason printed, when the portal cannot join the groups (kind and the
// numbers from and to name it in the message, consequence ends it).
bool RecordPortalOffset(FPortalOffsetTable& offsets, int origin, int destination, const DVector2& displacement,
	const char* kind, int from, int to, const char* consequence)
{
	const char* problem;
	if (origin == destination)
	{
		problem = "has both sides in same group";
	}
	else if (origin < 1 || destination < 1 || origin >= offsets.groupCount || destination >= offsets.groupCount)
	{
		problem = "has invalid group";
	}
	else
	{
		FPortalOffset& entry = offsets.Entry(origin, destination);
		if (!entry.valid)
		{
			entry.delta = displacement;
			entry.valid = true;
			return true;
		}
		if (entry.delta.X == displacement.X && entry.delta.Y == displacement.Y)
		{
			return true;
		}
		problem = "has displacement mismatch";
	}
	Printf("Portal between %s %d and %d %s%s\n", kind, from, to, problem, consequence);
	return false;
}

// Gives every sector reachable from sector through its lines the group;
// 0 when the sector already had one.
int FloodPortalGroup(int group, sector_t* sector)
{
	if (sector->PortalGroup != 0)
	{
		return 0;
	}
	sector->PortalGroup = group;
	TArray<sector_t*> work;
	work.Push(sector);
	for (unsigned i = 0; i < work.Size(); i++)
	{
		sector_t* current = work[i];
		for (int l = 0; l < current->LinesCount; l++)
		{
			line_t* line = current->Lines[l];
			sector_t* other = line->frontsector == current ? line->backsector : line->frontsector;
			if (other != nullptr && other != current && other->PortalGroup != group)
			{
				other->PortalGroup = group;
				work.Push(other);
			}
		}
	}
	return 1;
}

bool ValidGroup(const FLevelLocals* level, int group)
{
	return group >= 0 && group < level->portalOffsets.groupCount;
}

} // namespace

DVector2 FLevelLocals::Displacement(int a, int b) const
{
	if (a == b || !ValidGroup(this, a) || !ValidGroup(this, b))
	{
		return {};
	}
	return portalOffsets.Entry(a, b).delta;
}

void FLevelLocals::CollectLinkedPortals()
{
	linkedLinePortals.Clear();
	for (FLinePortal& portal : linePortals)
	{
		if (portal.mType == LinePortalType::Linked)
		{
			linkedLinePortals.Push(&portal);
		}
	}
}

void FLevelLocals::FinalizePortals()
{
	for (FLinePortal& portal : linePortals)
	{
		UpdatePortal(&portal);
	}
	CollectLinkedPortals();
	BuildPortalBlockmap();
	CreateLinkedPortals();
}

void FLevelLocals::BuildPortalBlockmap()
{
	FPortalCellGrid& grid = portalCells;
	grid.Clear();
	const int width = blockmap.bmapwidth, height = blockmap.bmapheight;
	if (!blockmap.isValid() || width <= 0 || height <= 0)
	{
		return;
	}
	grid.cells.Resize(unsigned(width * height));
	grid.width = width;
	grid.height = height;
	const unsigned lumpSize = blockmap.blockmaplump.Size();
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			FPortalCell& cell = grid.cells[unsigned(x + y * width)];
			// The first word of each list is the 0 vanilla maps never meant as
			// a line.
			for (unsigned word = unsigned(blockmap.blockmap[x + y * width]) + 1;
				 word < lumpSize && blockmap.blockmaplump[word] != -1; word++)
			{
				const unsigned lineIndex = unsigned(blockmap.blockmaplump[word]);
				if (lineIndex >= lines.Size())
				{
					continue;
				}
				line_t* line = &lines[lineIndex];
				const FLinePortal* portal = GetLinePortal(line);
				if (portal != nullptr && portal->mType != LinePortalType::Visual)
				{
					grid.hasPortalLines = true;
					cell.portalLines.Push(line);
					cell.nearPortalLines = true;
					if (portal->mType == LinePortalType::Linked) cell.hasLinkedPortals = true;
					if (x > 0) grid.cells[unsigned(x - 1 + y * width)].nearPortalLines = true;
					if (y > 0) grid.cells[unsigned(x + (y - 1) * width)].nearPortalLines = true;
					if (x < width - 1) grid.cells[unsigned(x + 1 + y * width)].nearPortalLines = true;
					if (y < height - 1) grid.cells[unsigned(x + (y + 1) * width)].nearPortalLines = true;
					continue;
				}
				bool touchesLinkedPlane = false;
				for (const sector_t* sector : { line->frontsector, line->backsector })
				{
					if (sector != nullptr
						&& (IsLinkedPlane(this, sector, sector_t::ceiling) || IsLinkedPlane(this, sector, sector_t::floor)))
					{
						touchesLinkedPlane = true;
					}
				}
				if (touchesLinkedPlane)
				{
					cell.hasLinkedPortals = true;
					grid.hasLinkedPlanePortals = true;
				}
			}
		}
	}
}

void FLevelLocals::AddDisplacementForPortal(FSectorPortal* portal)
{
	if (!RecordPortalOffset(portalOffsets, portal->mOrigin->PortalGroup, portal->mDestination->PortalGroup,
			portal->mDisplacement, "sectors", portal->mOrigin->sectornum, portal->mDestination->sectornum,
			" and will be disabled"))
	{
		portal->mType = SectorPortalType::Portal;
	}
}

void FLevelLocals::AddDisplacementForPortal(FLinePortal* portal)
{
	if (RecordPortalOffset(portalOffsets, portal->mOrigin->frontsector->PortalGroup,
			portal->mDestination->frontsector->PortalGroup, portal->mDisplacement, "lines", portal->mOrigin->Index(),
			portal->mDestination->Index(), ""))
	{
		return;
	}
	portal->mType = LinePortalType::Teleport;
	if (FLinePortal* reverse = GetLinePortal(portal->mDestination))
	{
		reverse->mType = LinePortalType::Teleport;
	}
}

void FLevelLocals::ConnectPortalGroups()
{
	const int count = portalOffsets.groupCount;
	bool changed;
	int pass = 1;
	do
	{
		changed = false;
		for (int x = 1; x < count; x++)
		{
			for (int y = 1; y < count; y++)
			{
				const FPortalOffset& first = portalOffsets.Entry(x, y);
				if (!first.valid)
				{
					continue;
				}
				for (int z = 1; z < count; z++)
				{
					const FPortalOffset& second = portalOffsets.Entry(y, z);
					if (!second.valid)
					{
						continue;
					}
					const DVector2 sum = { first.delta.X + second.delta.X, first.delta.Y + second.delta.Y };
					FPortalOffset& through = portalOffsets.Entry(x, z);
					if (!through.valid)
					{
						through.delta = sum;
						through.valid = true;
						through.derivedInPass = uint8_t(pass);
						changed = true;
					}
					// A differing sum is left as first derived: the map's
					// portals disagree, and the mismatch was reported.
				}
			}
		}
		pass++;
	} while (changed);
}

void FLevelLocals::CreateLinkedPortals()
{
	TArray<FSectorPortal*> linkedSectorPortals;
	for (FSectorPortal& portal : sectorPortals)
	{
		if (portal.mType == SectorPortalType::Linked) linkedSectorPortals.Push(&portal);
	}

	int next = 1;
	if (linkedSectorPortals.Size() > 0)
	{
		for (sector_t& sector : sectors)
		{
			for (int plane : { sector_t::floor, sector_t::ceiling })
			{
				const secplane_t& surface = plane == sector_t::floor ? sector.floorplane : sector.ceilingplane;
				if (IsLinkedPlane(this, &sector, plane) && surface.isSlope())
				{
					sector.ClearPortal(plane);
					Printf("Portal on %s of sector %d is sloped and will be disabled\n", PlaneNames[plane], sector.sectornum);
				}
			}
		}
		for (FSectorPortal* portal : linkedSectorPortals)
		{
			if (portal->mOrigin != nullptr) next += FloodPortalGroup(next, portal->mOrigin);
			if (portal->mDestination != nullptr) next += FloodPortalGroup(next, portal->mDestination);
		}
	}
	for (FLinePortal& portal : linePortals)
	{
		if (portal.mType != LinePortalType::Linked)
		{
			continue;
		}
		if (portal.mDestination != nullptr)
		{
			next += FloodPortalGroup(next, portal.mOrigin->frontsector);
			next += FloodPortalGroup(next, portal.mDestination->frontsector);
		}
		else
		{
			Printf("Linked portal on line %d is unconnected and will be disabled\n", portal.mOrigin->Index());
			portal.mOrigin->portalindex = -1;
			portal.mType = LinePortalType::Visual;
		}
	}

	if (next > MaxPortalGroups + 1)
	{
		// Group 0 does not count against the limit.
		Printf("This map has %d portal groups, more than the limit of %d; its linked portals are disabled\n", next - 1,
			MaxPortalGroups);
		for (sector_t& sector : sectors) sector.PortalGroup = 0;
		for (FSectorPortal* portal : linkedSectorPortals) portal->mType = SectorPortalType::Portal;
		for (FLinePortal& portal : linePortals)
		{
			if (portal.mType == LinePortalType::Linked) portal.mType = LinePortalType::Teleport;
		}
		linkedSectorPortals.Clear();
		CollectLinkedPortals();
		next = 1;
	}

	portalOffsets.Create(next);

	for (sector_t& sector : sectors)
	{
		if (sector.PortalGroup != 0)
		{
			continue;
		}
		for (int plane : { sector_t::floor, sector_t::ceiling })
		{
			const FSectorPortal* portal = PlanePortal(this, &sector, plane);
			if (portal != nullptr && portal->mType == SectorPortalType::Linked && portal->mOrigin != nullptr)
			{
				FloodPortalGroup(portal->mOrigin->PortalGroup, &sector);
			}
		}
	}

	for (FSectorPortal* portal : linkedSectorPortals)
	{
		if (portal->mOrigin != nullptr && portal->mDestination != nullptr) AddDisplacementForPortal(portal);
	}
	for (FLinePortal& portal : linePortals)
	{
		if (portal.mType == LinePortalType::Linked && portal.mDestination != nullptr) AddDisplacementForPortal(&portal);
	}

	if (portalOffsets.groupCount >= 3)
	{
		const int count = portalOffsets.groupCount;
		for (int k = 1; k < count; k++)
		{
			for (int l = k + 1; l < count; l++)
			{
				const FPortalOffset& there = portalOffsets.Entry(k, l);
				const FPortalOffset& back = portalOffsets.Entry(l, k);
				if (there.valid && back.valid && (there.delta.X != -back.delta.X || there.delta.Y != -back.delta.Y))
				{
					int first = -1, second = -1;
					for (const sector_t& sector : sectors)
					{
						if (first < 0 && sector.PortalGroup == k) first = sector.sectornum;
						if (second < 0 && sector.PortalGroup == l) second = sector.sectornum;
					}
					Printf("Link offset mismatch between sectors %d and %d\n", first, second);
				}
			}
		}
		for (line_t& line : lines)
		{
			if (line.backsector == nullptr && line.frontsector != nullptr && line.frontsector->PortalGroup == 0)
			{
				FloodPortalGroup(-1, line.frontsector);
			}
		}
		for (sector_t& sector : sectors)
		{
			if (sector.PortalGroup == -1) sector.PortalGroup = 0;
			else if (sector.PortalGroup == 0)
				Printf("Unable to assign sector %d to any group. Possibly self-referencing\n", sector.sectornum);
		}
	}

	ConnectPortalGroups();

	// Sight between groups goes through the portals; a reject table made
	// for the unlinked map would hide what the portals show.
	if (portalOffsets.groupCount > 1)
	{
		rejectmatrix.Reset();
	}

	for (sector_t& sector : sectors)
	{
		CheckPortalPlane(&sector, sector_t::floor);
		CheckPortalPlane(&sector, sector_t::ceiling);
		const bool floorLinked = IsLinkedPlane(this, &sector, sector_t::floor);
		const bool ceilingLinked = IsLinkedPlane(this, &sector, sector_t::ceiling);
		if (floorLinked || ceilingLinked)
		{
			for (int l = 0; l < sector.LinesCount; l++) sector.Lines[l]->flags |= ML_PORTALCONNECT;
		}
		if (floorLinked && ceilingLinked)
		{
			const FSectorPortal* floorPortal = PlanePortal(this, &sector, sector_t::floor);
			const FSectorPortal* ceilingPortal = PlanePortal(this, &sector, sector_t::ceiling);
			if (ceilingPortal->mPlaneZ < floorPortal->mPlaneZ)
			{
				Printf("Error in sector %d: Ceiling portal at z=%f is below floor portal at z=%f\n", sector.sectornum,
					ceilingPortal->mPlaneZ, floorPortal->mPlaneZ);
				if (sector.floorplane.fD() > -sector.ceilingplane.fD() || floorPortal->mPlaneZ == sector.floorplane.fD())
				{
					sector.ClearPortal(sector_t::ceiling);
				}
				else
				{
					sector.ClearPortal(sector_t::floor);
				}
			}
		}
		if (IsLinkedPlane(this, &sector, sector_t::floor)) sector.planes[sector_t::floor].Flags |= PLANEF_LINKED;
		if (IsLinkedPlane(this, &sector, sector_t::ceiling)) sector.planes[sector_t::ceiling].Flags |= PLANEF_LINKED;
	}

	if (linkedLinePortals.Size() > 0)
	{
		TThinkerIterator<AActor> it(this);
		while (AActor* actor = it.Next())
		{
			if (actor->flags & MF_NOBLOCKMAP)
			{
				continue;
			}
			FPortalGroupArray check(0);
			const int group = actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
			CollectConnectedGroups(group, actor->pos, actor->pos.Z + actor->Height, actor->radius, check);
			if (check.Size() > 0)
			{
				// Enters the actor into the blockmap of every group it overlaps.
				actor->UnlinkFromWorld(nullptr);
				actor->LinkToWorld(nullptr);
			}
		}
	}
}

bool FLevelLocals::CollectConnectedGroups(int startgroup, const TVector3<double>& position, double upperz,
	double checkradius, FPortalGroupArray& out)
{
	out.inited = true;
	const int count = portalOffsets.groupCount > 0 ? portalOffsets.groupCount : 1;
	groupVisitMask.Resize(unsigned((count + 31) / 32));
	for (uint32_t& word : groupVisitMask) word = 0;
	const auto marked = [this, count](int group) {
		return group < 0 || group >= count || (groupVisitMask[unsigned(group >> 5)] & (1u << (group & 31))) != 0;
	};
	const auto mark = [this, count](int group) {
		if (group >= 0 && group < count) groupVisitMask[unsigned(group >> 5)] |= 1u << (group & 31);
	};
	if (count == 1)
	{
		mark(startgroup);
		return false;
	}

	bool result = false;
	if (linkedLinePortals.Size() > 0)
	{
		for (uint32_t& word : groupVisitMask) word = 0;
		pendingPortals.Clear();
		mark(startgroup);
		for (FLinePortal* portal : linkedLinePortals)
		{
			const int group = portal->mOrigin->frontsector->PortalGroup;
			if (!ValidGroup(this, startgroup) || !ValidGroup(this, group))
			{
				continue;
			}
			const FPortalOffset& entry = portalOffsets.Entry(startgroup, group);
			if (!entry.valid)
			{
				continue;
			}
			const FBoundingBox box(position.X + entry.delta.X, position.Y + entry.delta.Y, checkradius);
			const line_t* line = portal->mOrigin;
			if (box.left < line->bbox[BOXRIGHT] && box.right > line->bbox[BOXLEFT] && box.top > line->bbox[BOXBOTTOM]
				&& box.bottom < line->bbox[BOXTOP] && BoxOnLineSide(box, line) == -1)
			{
				pendingPortals.Push(portal);
			}
		}
		bool changed;
		do
		{
			changed = false;
			for (int i = int(pendingPortals.Size()) - 1; i >= 0; i--)
			{
				FLinePortal* portal = pendingPortals[unsigned(i)];
				const int from = portal->mOrigin->frontsector->PortalGroup;
				const int to = portal->mDestination->frontsector->PortalGroup;
				if (marked(from) && from >= 0 && from < count && !marked(to))
				{
					mark(to);
					out.Add(uint16_t(to));
					pendingPortals.Delete(unsigned(i));
					changed = true;
					result = true;
				}
			}
		} while (changed);
	}

	if (out.mode == 0)
	{
		return result;
	}
	subsector_t* start = PointInSubsector(position.X, position.Y);
	if (start == nullptr || start->sector == nullptr)
	{
		return result;
	}
	const auto follow = [&](int plane, uint16_t direction) {
		sector_t* sector = start->sector;
		for (;;)
		{
			if (PortalBlocksMovement(sector, plane))
			{
				return;
			}
			const FSectorPortal* portal = SectorPortal(sector, plane);
			const bool reaches = plane == sector_t::ceiling ? portal->mPlaneZ < upperz : position.Z < portal->mPlaneZ;
			if (!reaches || portal->mDestination == nullptr)
			{
				return;
			}
			const int group = portal->mDestination->PortalGroup;
			if (marked(group))
			{
				return;
			}
			mark(group);
			out.Add(uint16_t(group | direction));
			result = true;
			const DVector2 offset = Displacement(startgroup, group);
			subsector_t* next = PointInSubsector(position.X + offset.X, position.Y + offset.Y);
			if (next == nullptr || next->sector == nullptr)
			{
				return;
			}
			sector = next->sector;
		}
	};
	follow(sector_t::ceiling, FPortalGroupArray::UPPER);
	follow(sector_t::floor, FPortalGroupArray::LOWER);
	return result;
}

DVector2 FLevelLocals::GetPortalOffsetPosition(double x, double y, double dx, double dy)
{
	DVector2 dest = { x + dx, y + dy };
	const FPortalCellGrid& grid = portalCells;
	if (!grid.hasPortalLines)
	{
		return dest;
	}
	if (std::fabs(dx) < 128 && std::fabs(dy) < 128)
	{
		const int cellx = int((x - blockmap.bmaporgx) / 128);
		const int celly = int((y - blockmap.bmaporgy) / 128);
		if (cellx < 0 || celly < 0 || cellx >= grid.width || celly >= grid.height
			|| !grid.cells[unsigned(cellx + celly * grid.width)].nearPortalLines)
		{
			return dest;
		}
	}
	for (int crossings = 0; crossings < MaxPortalCrossings; crossings++)
	{
		FLinePortalTraverse it(this, x, y, dx, dy, PT_ADDLINES | PT_DELTA);
		const intercept_t* in = it.Next();
		if (in == nullptr)
		{
			return dest;
		}
		line_t* line = in->line;
		const FLinePortal* portal = GetLinePortal(line);
		if (portal == nullptr || !(portal->mFlags & PORTF_INTERACTIVE))
		{
			return dest;
		}
		const divline_t& trace = it.Trace();
		DVector2 hit = { trace.x + in->fraction * trace.dx, trace.y + in->fraction * trace.dy };
		if (portal->mType == LinePortalType::Linked)
		{
			hit = { hit.X + portal->mDisplacement.X, hit.Y + portal->mDisplacement.Y };
			dest = { dest.X + portal->mDisplacement.X, dest.Y + portal->mDisplacement.Y };
		}
		else
		{
			P_TranslatePortalXY(line, hit.X, hit.Y);
			P_TranslatePortalXY(line, dest.X, dest.Y);
		}
		x = hit.X;
		y = hit.Y;
		dx = dest.X - hit.X;
		dy = dest.Y - hit.Y;
	}
	return dest;
}

CCMD(dumplinktable)
{
	if (::Level == nullptr)
	{
		return;
	}
	const FPortalOffsetTable& table = ::Level->portalOffsets;
	Printf("Portal displacements for %s:\n", ::Level->MapName.GetChars());
	for (int i = 1; i < table.groupCount; i++)
	{
		for (int j = 1; j < table.groupCount; j++)
		{
			const FPortalOffset& entry = table.Entry(i, j);
			Printf("%c%c(%6d, %6d)", 0x1c, 'C' + entry.derivedInPass, int(entry.delta.X), int(entry.delta.Y));
		}
		Printf("\n");
	}
}
