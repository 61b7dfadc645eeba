// Polyobject geometry: the centre and bounds, the links into the blockmap's
// polyobject chains, moving and rotating with the things in the way tested,
// the linked portals carried along and the nearest point for sounds.

#include <algorithm>
#include <climits>

#include "level/level_locals.h"
#include "level/polyobjects.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/line_portals.h"
#include "world/actor.h"

namespace
{

// The blockmap cell of a coordinate, truncated toward zero; far outside
// values are held where the conversion cannot overflow (the caller keeps
// only cells inside the map).
int CellOf(double coordinate, double origin)
{
	const double cell = (coordinate - origin) / 128.;
	if (!(cell > -2.)) return -2;
	if (cell > double(INT_MAX / 2)) return INT_MAX / 2;
	return int(cell);
}

bool LinksUsable(const FLevelLocals* level)
{
	const FBlockmap& map = level->blockmap;
	return map.bmapwidth > 0 && map.bmapheight > 0
		&& level->PolyBlockMap.Size() == unsigned(map.bmapwidth) * unsigned(map.bmapheight);
}

void ClearBounds(double bounds[4])
{
	bounds[BOXTOP] = bounds[BOXRIGHT] = -FLT_MAX;
	bounds[BOXBOTTOM] = bounds[BOXLEFT] = FLT_MAX;
}

void AddToBounds(double bounds[4], const DVector2& point)
{
	bounds[BOXTOP] = std::max(bounds[BOXTOP], point.Y);
	bounds[BOXBOTTOM] = std::min(bounds[BOXBOTTOM], point.Y);
	bounds[BOXLEFT] = std::min(bounds[BOXLEFT], point.X);
	bounds[BOXRIGHT] = std::max(bounds[BOXRIGHT], point.X);
}

// The box that holds both the bounds before a move and after it: every
// thing there may stand on or under a different piece now.
FBoundingBox UnionBox(const double before[4], const double after[4])
{
	return FBoundingBox(std::max(before[BOXTOP], after[BOXTOP]), std::min(before[BOXBOTTOM], after[BOXBOTTOM]),
		std::min(before[BOXLEFT], after[BOXLEFT]), std::max(before[BOXRIGHT], after[BOXRIGHT]), 0);
}

}

FPolyObj* PO_GetPolyobj(FLevelLocals* level, int polyNum)
{
	if (level == nullptr) return nullptr;
	for (FPolyObj& poly : level->Polyobjects)
	{
		if (poly.tag == polyNum) return &poly;
	}
	return nullptr;
}

void FPolyObj::CalcCenter()
{
	if (Vertices.Size() == 0) return;
	double x = 0, y = 0;
	for (const vertex_t* vertex : Vertices)
	{
		x += vertex->fX();
		y += vertex->fY();
	}
	const double scale = 1. / Vertices.Size();
	CenterSpot = { x * scale, y * scale };
}

void FPolyObj::UpdateBBox()
{
	for (line_t* line : Linedefs) line->AdjustLine();
	CalcCenter();
	// Turned lines turn the portals on them.
	P_UpdatePolyobjectPortals(Level);
}

void FPolyObj::LinkPolyobj()
{
	ClearBounds(Bounds);
	for (const side_t* side : Sidedefs)
	{
		AddToBounds(Bounds, side->linedef->v1->p);
		AddToBounds(Bounds, side->linedef->v2->p);
	}
	if (Level == nullptr || Sidedefs.Size() == 0 || !LinksUsable(Level)) return;
	const FBlockmap& map = Level->blockmap;
	bbox[BOXRIGHT] = CellOf(Bounds[BOXRIGHT], map.bmaporgx);
	bbox[BOXLEFT] = CellOf(Bounds[BOXLEFT], map.bmaporgx);
	bbox[BOXTOP] = CellOf(Bounds[BOXTOP], map.bmaporgy);
	bbox[BOXBOTTOM] = CellOf(Bounds[BOXBOTTOM], map.bmaporgy);
	const int bottom = std::max(bbox[BOXBOTTOM], 0), top = std::min(bbox[BOXTOP], map.bmapheight - 1);
	const int left = std::max(bbox[BOXLEFT], 0), right = std::min(bbox[BOXRIGHT], map.bmapwidth - 1);
	for (int y = bottom; y <= top; y++)
	{
		for (int x = left; x <= right; x++)
		{
			FPolyBlock*& head = Level->PolyBlockMap[unsigned(y * map.bmapwidth + x)];
			FPolyBlock* link = head;
			FPolyBlock* last = nullptr;
			while (link != nullptr && link->polyobj != nullptr)
			{
				last = link;
				link = link->next;
			}
			// A free entry left by an earlier unlink is taken first, so a
			// polyobject that moves back and forth grows no chain.
			if (link != nullptr)
			{
				link->polyobj = this;
				continue;
			}
			auto* added = new FPolyBlock { this, last, nullptr };
			Level->PolyBlockStorage.Push(added);
			if (last != nullptr) last->next = added;
			else head = added;
		}
	}
}

void FPolyObj::UnLinkPolyobj()
{
	if (Level == nullptr || !LinksUsable(Level)) return;
	const FBlockmap& map = Level->blockmap;
	const int bottom = std::max(bbox[BOXBOTTOM], 0), top = std::min(bbox[BOXTOP], map.bmapheight - 1);
	const int left = std::max(bbox[BOXLEFT], 0), right = std::min(bbox[BOXRIGHT], map.bmapwidth - 1);
	for (int y = bottom; y <= top; y++)
	{
		for (int x = left; x <= right; x++)
		{
			for (FPolyBlock* link = Level->PolyBlockMap[unsigned(y * map.bmapwidth + x)]; link != nullptr;
				 link = link->next)
			{
				if (link->polyobj == this)
				{
					link->polyobj = nullptr;
					break;
				}
			}
		}
	}
}

void FPolyObj::DoMovePolyobj(const DVector2& offset)
{
	for (vertex_t* vertex : Vertices) vertex->set(vertex->fX() + offset.X, vertex->fY() + offset.Y);
	for (DVector2& point : PrevPts)
	{
		point.X += offset.X;
		point.Y += offset.Y;
	}
	for (line_t* line : Linedefs)
	{
		line->bbox[BOXTOP] += offset.Y;
		line->bbox[BOXBOTTOM] += offset.Y;
		line->bbox[BOXLEFT] += offset.X;
		line->bbox[BOXRIGHT] += offset.X;
	}
}

bool FPolyObj::MovePolyobj(const DVector2& offset, bool force)
{
	double before[4];
	std::copy(Bounds, Bounds + 4, before);
	UnLinkPolyobj();
	DoMovePolyobj(offset);
	if (!force)
	{
		// Every side is tested, so that each thing in the way is thrust
		// by each side that touches it.
		bool blocked = false;
		for (side_t* side : Sidedefs)
		{
			if (CheckMobjBlocking(side)) blocked = true;
		}
		if (blocked)
		{
			DoMovePolyobj(DVector2(-offset.X, -offset.Y));
			LinkPolyobj();
			return false;
		}
	}
	StartSpot = { StartSpot.X + offset.X, StartSpot.Y + offset.Y };
	CenterSpot = { CenterSpot.X + offset.X, CenterSpot.Y + offset.Y };
	LinkPolyobj();
	ClearSubsectorLinks();
	RecalcActorFloorCeil(UnionBox(before, Bounds));
	return true;
}

bool FPolyObj::RotatePolyobj(double angle, bool restoring)
{
	double before[4];
	std::copy(Bounds, Bounds + 4, before);
	UnLinkPolyobj();
	const DAngle turned = DAngle::fromDeg(Angle + angle);
	const double cosine = turned.Cos();
	const double sine = turned.Sin();
	const unsigned count = std::min(Vertices.Size(), OriginalPts.Size());
	PrevPts.Resize(Vertices.Size());
	for (unsigned i = 0; i < count; i++)
	{
		vertex_t* vertex = Vertices[i];
		PrevPts[i] = vertex->p;
		const DVector2& base = OriginalPts[i];
		vertex->set(StartSpot.X + base.X * cosine - base.Y * sine, StartSpot.Y + base.X * sine + base.Y * cosine);
	}
	UpdateBBox();
	if (!restoring)
	{
		bool blocked = false;
		for (side_t* side : Sidedefs)
		{
			if (CheckMobjBlocking(side)) blocked = true;
		}
		if (blocked)
		{
			for (unsigned i = 0; i < count; i++) Vertices[i]->set(PrevPts[i].X, PrevPts[i].Y);
			UpdateBBox();
			LinkPolyobj();
			return false;
		}
	}
	Angle += angle;
	LinkPolyobj();
	ClearSubsectorLinks();
	RecalcActorFloorCeil(UnionBox(before, Bounds));
	return true;
}

void FPolyObj::RecalcActorFloorCeil(const FBoundingBox& box) const
{
	if (Level == nullptr || !Level->blockmap.isValid()) return;
	FBlockThingsIterator things(Level);
	things.init(box);
	while (AActor* actor = things.Next())
	{
		if (actor->pos.X + actor->radius <= box.left || actor->pos.X - actor->radius >= box.right
			|| actor->pos.Y + actor->radius <= box.bottom || actor->pos.Y - actor->radius >= box.top)
		{
			continue;
		}
		P_FindFloorCeiling(actor, 0);
	}
}

void FPolyObj::UpdateLinks()
{
	if (PortalLevel != 2 || Level == nullptr) return;
	FPortalOffsetTable& table = Level->portalOffsets;
	const int groups = table.groupCount;
	TArray<int> movedGroups;
	for (const line_t* line : Linedefs)
	{
		if (line->portalindex < 0 || unsigned(line->portalindex) >= Level->linePortals.Size()) continue;
		FLinePortal& portal = Level->linePortals[unsigned(line->portalindex)];
		if (!(portal.mFlags & PORTF_PASSABLE) || portal.mType != LinePortalType::Linked) continue;
		if (portal.mOrigin == nullptr || portal.mDestination == nullptr) continue;
		const DVector2 old = portal.mDisplacement;
		const DVector2 end = portal.mDestination->v2->p, start = portal.mOrigin->v1->p;
		portal.mDisplacement = { end.X - start.X, end.Y - start.Y };
		const int back = portal.mDestination->portalindex;
		if (back >= 0 && unsigned(back) < Level->linePortals.Size())
		{
			Level->linePortals[unsigned(back)].mDisplacement = { -portal.mDisplacement.X, -portal.mDisplacement.Y };
		}
		const sector_t* sector = portal.mDestination->frontsector;
		if (sector == nullptr) continue;
		const int group = sector->PortalGroup;
		if (movedGroups.Find(group) < movedGroups.Size()) continue;
		movedGroups.Push(group);
		if (groups < 2 || group < 0 || group >= groups) continue;
		// Every other group sees the moved group shifted by the change.
		const double deltaX = portal.mDisplacement.X - old.X, deltaY = portal.mDisplacement.Y - old.Y;
		for (int i = 1; i < groups; i++)
		{
			DVector2& from = table.Entry(group, i).delta;
			from = { from.X - deltaX, from.Y - deltaY };
			DVector2& to = table.Entry(i, group).delta;
			to = { to.X + deltaX, to.Y + deltaY };
		}
	}
}

void FPolyObj::ClosestPoint(const DVector2& pos, DVector2& out, side_t** side) const
{
	out = { 0, 0 };
	if (side != nullptr) *side = nullptr;
	double best = 0;
	bool found = false;
	for (side_t* wall : Sidedefs)
	{
		const line_t* line = wall->linedef;
		const bool front = line->sidedef[0] == wall;
		const DVector2 a = (front ? line->v1 : line->v2)->p;
		const DVector2 b = (front ? line->v2 : line->v1)->p;
		const double dx = b.X - a.X, dy = b.Y - a.Y;
		const double lengthSquared = dx * dx + dy * dy;
		DVector2 candidate = a;
		if (lengthSquared > 0)
		{
			const double t = ((pos.X - a.X) * dx + (pos.Y - a.Y) * dy) / lengthSquared;
			if (t >= 1) candidate = b;
			else if (t > 0) candidate = { a.X + dx * t, a.Y + dy * t };
		}
		const double distance = (candidate.X - pos.X) * (candidate.X - pos.X) + (candidate.Y - pos.Y) * (candidate.Y - pos.Y);
		if (!found || distance < best)
		{
			found = true;
			best = distance;
			out = candidate;
			if (side != nullptr) *side = wall;
		}
	}
}
