// Line openings and taking actors out of and back into the sector lists,
// the blockmap and the touching lists.

#include "simulation/movement/world_links.h"

#include "utility/checks.h"

#include "level/terrain.h"

#include <algorithm>
#include <cmath>

#include "utility/printf.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/portal_groups.h"
#include "level/sector_portals.h"
#include "utility/dmath.h"

int AActor::UnlinkCount;
int AActor::LinkCount;

namespace
{

// Left by an unlink in sectorLinkPrev: the actor is in no thing list.
AActor** const UnlinkedMarker = reinterpret_cast<AActor**>(uintptr_t(0xBEEFCAFE));

FBlockNode* FreeBlockNodes;

bool LinePlanesSimple(const line_t* line)
{
	const sector_t* front = line->frontsector;
	const sector_t* back = line->backsector;
	if (front == nullptr || back == nullptr)
	{
		return true;
	}
	if (front->floorplane.isSlope() || front->ceilingplane.isSlope() || back->floorplane.isSlope() || back->ceilingplane.isSlope())
	{
		return false;
	}
	const auto has3DFloors = [](const sector_t* sector) { return sector->e != nullptr && sector->e->extraFloors.Size() > 0; };
	if (has3DFloors(front) || has3DFloors(back))
	{
		return false;
	}
	return PortalBlocksMovement(front, sector_t::floor) && PortalBlocksMovement(front, sector_t::ceiling);
}

secplane_t PortalFloorPlane()
{
	secplane_t plane;
	plane.normal = { 0, 0, 1 };
	plane.D = LINEOPEN_MAX;
	plane.negiC = -1;
	return plane;
}

} // namespace

double PlaneZAt(const secplane_t& plane, double x, double y)
{
	return (plane.D + plane.normal.X * x + plane.normal.Y * y) * plane.negiC;
}

const FSectorPortal* SectorPortal(const sector_t* sector, int plane)
{
	const FLevelLocals* level = sector->Level;
	const unsigned index = unsigned(sector->Portals[plane]);
	if (level == nullptr || index >= level->sectorPortals.Size())
	{
		return nullptr;
	}
	return &level->sectorPortals[index];
}

bool PortalBlocksMovement(const sector_t* sector, int plane)
{
	if ((uint32_t(sector->planes[plane].Flags) & PLANEF_PORTALBITS) != PLANEF_LINKED)
	{
		return true;
	}
	// A plane flagged as linked whose portal index leads nowhere cannot be
	// passed; treating it as open would walk off the portal table.
	return SectorPortal(sector, plane) == nullptr;
}

double PortalPlaneZ(const sector_t* sector, int plane)
{
	const FSectorPortal* portal = SectorPortal(sector, plane);
	return portal != nullptr ? portal->mPlaneZ : (plane == sector_t::ceiling ? LINEOPEN_MAX : -LINEOPEN_MAX);
}

double NextLowestFloorAt(sector_t* sector, double x, double y, double)
{
	// 3D floors join this search when their records exist; until then the
	// nearest floor is the first sector floor that is not a passable portal,
	// followed down through the stack. The bound stops a portal loop.
	for (int depth = 0; depth < 64 && !PortalBlocksMovement(sector, sector_t::floor); depth++)
	{
		const FSectorPortal* portal = SectorPortal(sector, sector_t::floor);
		subsector_t* below = sector->Level->PointInSubsector(x + portal->mDisplacement.X, y + portal->mDisplacement.Y);
		if (below == nullptr || below->sector == nullptr || below->sector == sector)
		{
			break;
		}
		x += portal->mDisplacement.X;
		y += portal->mDisplacement.Y;
		sector = below->sector;
	}
	return PlaneZAt(sector->floorplane, x, y);
}

int GetTerrain(const sector_t* sector, int plane)
{
	return TerrainOfPlane(sector, plane);
}

void P_LineOpening(FLineOpening& open, AActor* actor, const line_t* line, const DVector2& pos, const DVector2* ref, int flags)
{
	if (flags & FFCF_ONLY3DFLOORS)
	{
		open.top = LINEOPEN_MAX;
		open.bottom = -LINEOPEN_MAX;
		open.lowerfloor = LINEOPEN_MAX;
		open.floorsector = open.ceilingsector = nullptr;
		open.ceilingpic = open.floorpic = FTextureID();
		open.floorterrain = -1;
		open.portalfloors = 0;
		open.frontfloor = open.backfloor = PortalFloorPlane();
	}
	else
	{
		sector_t* front = line->frontsector;
		sector_t* back = line->backsector;
		if (back == nullptr)
		{
			open.range = 0;
			return;
		}
		double fc = 0, bc = 0, ff = 0, bf = 0;
		if (!(flags & FFCF_NOPORTALS) && (line->flags & ML_PORTALCONNECT))
		{
			if (!PortalBlocksMovement(front, sector_t::ceiling)) fc = LINEOPEN_MAX;
			if (!PortalBlocksMovement(back, sector_t::ceiling)) bc = LINEOPEN_MAX;
			if (!PortalBlocksMovement(front, sector_t::floor)) ff = -LINEOPEN_MAX;
			if (!PortalBlocksMovement(back, sector_t::floor)) bf = -LINEOPEN_MAX;
		}
		if (fc == 0) fc = PlaneZAt(front->ceilingplane, pos.X, pos.Y);
		if (bc == 0) bc = PlaneZAt(back->ceilingplane, pos.X, pos.Y);
		if (ff == 0) ff = PlaneZAt(front->floorplane, pos.X, pos.Y);
		if (bf == 0) bf = PlaneZAt(back->floorplane, pos.X, pos.Y);

		open.ceilingsector = fc < bc ? front : back;
		open.ceilingpic = open.ceilingsector->GetTexture(sector_t::ceiling);
		open.top = std::min(fc, bc);

		bool usefront;
		if (ff == -LINEOPEN_MAX || bf == -LINEOPEN_MAX || ref == nullptr || std::fabs(ff - bf) > 1. / 256)
		{
			usefront = ff > bf;
		}
		else if (!front->floorplane.isSlope())
		{
			usefront = true;
		}
		else if (!back->floorplane.isSlope())
		{
			usefront = false;
		}
		else
		{
			usefront = P_PointOnLineSidePrecise(ref->X, ref->Y, line) == 0;
		}
		open.portalfloors = uint8_t((ff == -LINEOPEN_MAX ? 1 : 0) | (bf == -LINEOPEN_MAX ? 2 : 0));

		sector_t* high = usefront ? front : back;
		sector_t* low = usefront ? back : front;
		const double otherFloor = usefront ? bf : ff;
		open.bottom = usefront ? ff : bf;
		open.floorsector = high;
		open.floorpic = high->GetTexture(sector_t::floor);
		open.floorterrain = GetTerrain(high, sector_t::floor);
		if (otherFloor != -LINEOPEN_MAX)
		{
			open.lowerfloor = otherFloor;
		}
		else if (!(flags & FFCF_NODROPOFF))
		{
			open.lowerfloor = NextLowestFloorAt(low, pos.X, pos.Y, PortalPlaneZ(low, sector_t::floor) - 1. / 65536);
		}
		open.frontfloor = front->floorplane;
		open.backfloor = back->floorplane;
	}

	open.top3dfloor = open.bottom3dfloor = nullptr;
	open.touchmidtex = open.abovemidtex = false;
	if (actor != nullptr)
	{
		const bool restrict = (flags & FFCF_3DRESTRICT) != 0;
		P_LineOpening_XFloors(open, actor, line, pos.X, pos.Y, restrict);
		if (line->frontsector != nullptr && line->backsector != nullptr && (line->flags & ML_3DMIDTEX))
		{
			open.touchmidtex = P_LineOpening_3dMidtex(actor, line, open, restrict);
		}
	}
	open.range = std::clamp(open.top - open.bottom, -LINEOPEN_MAX, LINEOPEN_MAX);
}

DVector2 P_LineOpeningReferencePoint(const line_t* line, const DVector2& pos)
{
	if (LinePlanesSimple(line))
	{
		return pos;
	}
	const double vx = line->v1->fX(), vy = line->v1->fY();
	const double dx = line->delta.X, dy = line->delta.Y;
	const double lengthSquared = dx * dx + dy * dy;
	double t = lengthSquared > 0 ? ((pos.X - vx) * dx + (pos.Y - vy) * dy) / lengthSquared : 0;
	t = std::clamp(t, 0., 1.);
	return { vx + t * dx, vy + t * dy };
}

FBlockNode*& BlockmapCellHead(FLevelLocals* level, int cell)
{
	// The level keeps one untyped head per cell; only blockmap nodes are
	// ever stored there.
	return reinterpret_cast<FBlockNode*&>(level->blockmap.blocklinks[unsigned(cell)]);
}

FBlockNode* FBlockNode::Create(AActor* actor, int x, int y, int)
{
	FBlockNode* node = FreeBlockNodes;
	if (node != nullptr)
	{
		FreeBlockNodes = node->chainnext;
	}
	else
	{
		node = static_cast<FBlockNode*>(P_AllocBlockNodeMemory(sizeof(FBlockNode)));
	}
	node->cell = x + y * actor->Level->blockmap.bmapwidth;
	node->actor = actor;
	node->cellprev = nullptr;
	node->cellnext = nullptr;
	node->chainprev = nullptr;
	node->chainnext = nullptr;
	return node;
}

void FBlockNode::Release()
{
	chainnext = FreeBlockNodes;
	FreeBlockNodes = this;
}

namespace
{

// The vanilla side test of a BSP node, kept bit for bit so that map things
// land in the sectors old demos expect.
int VanillaNodeSide(int px, int py, const node_t* node)
{
	if (node->dx == 0)
	{
		return px <= node->x ? node->dy > 0 : node->dy < 0;
	}
	if (node->dy == 0)
	{
		return py <= node->y ? node->dx < 0 : node->dx > 0;
	}
	const int32_t ddx = int32_t(uint32_t(px) - uint32_t(node->x));
	const int32_t ddy = int32_t(uint32_t(py) - uint32_t(node->y));
	if ((node->dy ^ node->dx ^ ddx ^ ddy) & int32_t(0x80000000))
	{
		return (node->dy ^ ddx) < 0 ? 1 : 0;
	}
	return double(node->dx) * ddy >= double(node->dy) * ddx ? 1 : 0;
}

} // namespace

sector_t* PointInSectorBuggy(const FLevelLocals* level, double x, double y)
{
	if (level->headgamenode == nullptr)
	{
		const TArray<subsector_t>& leaves = level->gamesubsectors.Size() > 0 ? level->gamesubsectors : level->subsectors;
		return leaves.Size() > 0 ? leaves[0].sector : nullptr;
	}
	const int px = DoubleToFixed(x), py = DoubleToFixed(y);
	const void* child = level->headgamenode;
	while (!(uintptr_t(child) & 1))
	{
		const node_t* node = static_cast<const node_t*>(child);
		child = node->children[VanillaNodeSide(px, py, node)];
	}
	return reinterpret_cast<const subsector_t*>(uintptr_t(child) & ~uintptr_t(1))->sector;
}

subsector_t* PointInRenderSubsector(const FLevelLocals* level, int x, int y)
{
	if (level->nodes.Size() == 0)
	{
		return level->subsectors.Size() > 0 ? const_cast<subsector_t*>(&level->subsectors[0]) : nullptr;
	}
	return SubsectorOfFixedPoint(&level->nodes.Last(), x, y);
}

void AActor::UnlinkFromWorld(FLinkContext* context)
{
	UnlinkCount++;
	if (context != nullptr)
	{
		context->SectorNodes = nullptr;
	}
	if (!(flags & MF_NOSECTOR))
	{
		// A second unlink without a link between finds the marker: there is
		// nothing left to take out, and writing through it would corrupt memory.
		if (sectorLinkPrev != nullptr && sectorLinkPrev != UnlinkedMarker)
		{
			*sectorLinkPrev = snext;
			if (snext != nullptr)
			{
				snext->sectorLinkPrev = sectorLinkPrev;
			}
			snext = nullptr;
			sectorLinkPrev = UnlinkedMarker;

			if (context != nullptr)
			{
				context->SectorNodes = SectorNodes;
				context->RenderSectorNodes = RenderSectorNodes;
			}
			else
			{
				P_DelSeclist<FTouchingList>(SectorNodes);
				P_DelSeclist<FRenderList>(RenderSectorNodes);
			}
			SectorNodes = nullptr;
			RenderSectorNodes = nullptr;
		}
	}
	if (!(flags & MF_NOBLOCKMAP))
	{
		FBlockNode* node = BlockNodeList;
		while (node != nullptr)
		{
			if (node->cellnext != nullptr)
			{
				node->cellnext->cellprev = node->cellprev;
			}
			*node->cellprev = node->cellnext;
			FBlockNode* next = node->chainnext;
			node->Release();
			node = next;
		}
		BlockNodeList = nullptr;
	}
	ClearRenderSectorList();
	ClearRenderLineList();
}

bool AActor::FixMapthingPos()
{
	FLevelLocals* level = Level;
	const FBlockmap& bmap = level->blockmap;
	sector_t* startSector = PointInSectorBuggy(level, pos.X, pos.Y);
	const int cellx = BlockmapCell(pos.X, bmap.bmaporgx);
	const int celly = BlockmapCell(pos.Y, bmap.bmaporgy);
	if (!bmap.isValid() || unsigned(cellx) >= unsigned(bmap.bmapwidth) || unsigned(celly) >= unsigned(bmap.bmapheight))
	{
		return false;
	}
	const int* list = &bmap.blockmaplump[unsigned(bmap.blockmap[celly * bmap.bmapwidth + cellx])];
	if (*list == -1)
	{
		return false;
	}
	bool moved = false;
	for (list++; *list != -1; list++)
	{
		if (unsigned(*list) >= level->lines.Size())
		{
			continue;
		}
		const line_t* line = &level->lines[unsigned(*list)];
		const sector_t* front = line->frontsector;
		const sector_t* back = line->backsector;
		if (front == back)
		{
			continue;
		}
		if (front != nullptr && back != nullptr)
		{
			const auto samePlane = [](const secplane_t& a, const secplane_t& b) {
				return a.normal.X == b.normal.X && a.normal.Y == b.normal.Y && a.normal.Z == b.normal.Z && a.D == b.D;
			};
			if (samePlane(front->floorplane, back->floorplane) && samePlane(front->ceilingplane, back->ceilingplane))
			{
				continue;
			}
		}
		if (line->bbox[BOXLEFT] >= pos.X + radius || line->bbox[BOXRIGHT] <= pos.X - radius ||
			line->bbox[BOXBOTTOM] >= pos.Y + radius || line->bbox[BOXTOP] <= pos.Y - radius)
		{
			continue;
		}
		const double dx = line->delta.X, dy = line->delta.Y;
		const double length = std::sqrt(dx * dx + dy * dy);
		if (length == 0)
		{
			continue;
		}
		const double distance = std::fabs(dx * (pos.Y - line->v1->fY()) + dy * (line->v1->fX() - pos.X)) / length;
		if (radius <= distance)
		{
			continue;
		}
		const char* kind = dx == 0 ? "vertical" : dy == 0 ? "horizontal" : "diagonal";
		DPrintf(3, "%s at (%f,%f) lies on %s line %d, distance = %f\n", GetClass()->TypeName(), pos.X, pos.Y, kind,
			line->Index(), distance);
		const double turn = startSector == back ? 90. : -90.;
		const uint32_t angle = DAngle::fromDeg(dm_atan2(dy, dx) * (180. / 3.14159265358979323846) + turn).BAMs();
		const double push = radius - distance;
		pos.X += push * fasttrig.cos(angle);
		pos.Y += push * fasttrig.sin(angle);
		Prev = pos;
		PrevRotation = Angles;
		PrevSectorGroup = 0;
		moved = true;
	}
	if (moved)
	{
		sector_t* sector = PointInSectorBuggy(level, pos.X, pos.Y);
		PrevSectorGroup = sector != nullptr ? sector->PortalGroup : 0;
	}
	return moved;
}

void AActor::LinkToWorld(FLinkContext* context, bool spawningMapThing, sector_t* sector)
{
	LinkCount++;
	FLevelLocals* level = Level;
	if (level == nullptr || (level->subsectors.Size() == 0 && level->gamesubsectors.Size() == 0))
	{
		// Not placed in a level with geometry: there is nothing to link into.
		return;
	}
	bool spawning = spawningMapThing;
	if (spawning && sector == nullptr && (flags4 & MF4_FIXMAPTHINGPOS) && FixMapthingPos())
	{
		spawning = false;
	}
	if (sector == nullptr)
	{
		if (spawning)
		{
			sector = PointInSectorBuggy(level, pos.X, pos.Y);
		}
		else
		{
			subsector_t* leaf = level->PointInSubsector(pos.X, pos.Y);
			sector = leaf != nullptr ? leaf->sector : nullptr;
		}
	}
	Sector = sector;
	subsector = PointInRenderSubsector(level, DoubleToFixed(pos.X), DoubleToFixed(pos.Y));
	CurSection = subsector != nullptr ? static_cast<FSection*>(subsector->section) : nullptr;

	if (!(flags & MF_NOSECTOR) && sector != nullptr)
	{
		// A second link without an unlink between makes the sector's list of
		// things a ring through this actor, which every walk of it follows
		// for ever.
		VELMOR_CHECK(sectorLinkPrev == nullptr || sectorLinkPrev == UnlinkedMarker);
		snext = sector->thinglist;
		if (snext != nullptr)
		{
			snext->sectorLinkPrev = &snext;
		}
		sectorLinkPrev = &sector->thinglist;
		sector->thinglist = this;

		SectorNodes = P_CreateSecNodeList(this, radius, context != nullptr ? context->SectorNodes : nullptr, false);
		if (renderradius >= 0)
		{
			RenderSectorNodes = P_CreateSecNodeList(this, std::max(radius, renderradius),
				context != nullptr ? context->RenderSectorNodes : nullptr, true);
		}
		else
		{
			RenderSectorNodes = nullptr;
			if (context != nullptr)
			{
				P_DelSeclist<FRenderList>(context->RenderSectorNodes);
				context->RenderSectorNodes = nullptr;
			}
		}
	}

	const FBlockmap& bmap = level->blockmap;
	if (!(flags & MF_NOBLOCKMAP) && bmap.isValid() && bmap.blocklinks.Size() > 0)
	{
		FPortalGroupArray groups(1);
		CollectConnectedGroups(level, sector != nullptr ? sector->PortalGroup : 0, pos, pos.Z + Height, radius, groups);
		BlockNodeList = nullptr;
		FBlockNode** chainEnd = &BlockNodeList;
		const int ownGroup = sector != nullptr ? sector->PortalGroup : 0;
		for (int i = -1; i < int(groups.Size()); i++)
		{
			const int group = i < 0 ? ownGroup : groups[unsigned(i)] & FPortalGroupArray::MAX;
			const DVector2 offset = GroupOffset(level, ownGroup, group);
			const double px = pos.X + offset.X, py = pos.Y + offset.Y;
			int x1 = BlockmapCell(px - radius, bmap.bmaporgx);
			int x2 = BlockmapCell(px + radius, bmap.bmaporgx);
			int y1 = BlockmapCell(py - radius, bmap.bmaporgy);
			int y2 = BlockmapCell(py + radius, bmap.bmaporgy);
			if (!ClampCellsToGrid(bmap, x1, x2, y1, y2))
			{
				continue;
			}
			for (int y = y1; y <= y2; y++)
			{
				for (int x = x1; x <= x2; x++)
				{
					FBlockNode* node = FBlockNode::Create(this, x, y, group);
					FBlockNode*& head = BlockmapCellHead(level, node->cell);
					node->cellprev = &head;
					node->cellnext = head;
					if (head != nullptr)
					{
						head->cellprev = &node->cellnext;
					}
					head = node;
					node->chainprev = chainEnd;
					*chainEnd = node;
					chainEnd = &node->chainnext;
				}
			}
		}
	}

	if (!spawningMapThing)
	{
		UpdateRenderSectorList();
	}
}

void AActor::SetOrigin(double x, double y, double z, bool moving)
{
	FLinkContext context;
	UnlinkFromWorld(&context);
	pos = TVector3<double>(x, y, z);
	LinkToWorld(&context);
	P_FindFloorCeiling(this, 0x1);
	if (!moving)
	{
		// Placed, not moved: the renderer must not slide it over from its
		// old place.
		Prev = pos;
		PrevRotation = Angles;
		PrevSectorGroup = Sector != nullptr ? Sector->PortalGroup : 0;
	}
}

bool IsPointInMap(FLevelLocals* level, double x, double y, double z)
{
	// A map lies within the 16.16 range of its nodes; a point beyond it (or
	// not a number) would wrap onto a place in the map.
	if (!(std::fabs(x) < 32768. && std::fabs(y) < 32768.))
	{
		return false;
	}
	subsector_t* subsector = PointInRenderSubsector(level, DoubleToFixed(x), DoubleToFixed(y));
	if (subsector == nullptr)
	{
		return false;
	}
	for (uint32_t i = 0; i < subsector->numlines; i++)
	{
		const seg_t& seg = subsector->firstline[i];
		if (seg.linedef == nullptr || seg.backsector != nullptr)
		{
			continue;
		}
		const line_t* line = seg.linedef;
		const double vx = line->v1->fX(), vy = line->v1->fY();
		// A point on the wall itself, within the map's fixed-point precision,
		// still counts as inside.
		if ((y - vy) * line->delta.X + (vx - x) * line->delta.Y > 1 / 65536.)
		{
			return false;
		}
	}
	const sector_t* sector = subsector->sector;
	if (z > sector->ceilingplane.ZatPoint(x, y))
	{
		return false;
	}
	return z >= sector->floorplane.ZatPoint(x, y);
}
