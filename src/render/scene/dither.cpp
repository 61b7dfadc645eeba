#include "render/scene/dither.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/traversal_flags.h"
#include "render/scene/view_queries.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/world_links.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// Main thread only: the traversal collects, the scene marks.
AActor* ditherTargets[MaxDitherTargets];
int ditherTargetCount = 0;

// 3D-floor flags.
constexpr uint32_t FloorExists = 0x1;
constexpr uint32_t FloorRendersPlanes = 0x8;
constexpr uint32_t FloorInsideCopy = 0x40000000;

bool IsHeld(const AActor* thing)
{
	return std::find(ditherTargets, ditherTargets + ditherTargetCount, thing) != ditherTargets + ditherTargetCount;
}

int ExtraFloorCount(const sector_t* sector)
{
	return sector->e != nullptr ? int(sector->e->extraFloors.Size()) : 0;
}

// The top (or bottom) plane of the first drawn slab of the sector whose
// plane passes through the hit height.
secplane_t* SlabPlaneAt(sector_t* sector, const TVector3<double>& point, bool top)
{
	if (sector->e == nullptr)
	{
		return nullptr;
	}
	for (F3DFloor* floor : sector->e->extraFloors)
	{
		if (!(floor->flags & FloorExists) || !(floor->flags & FloorRendersPlanes) || (floor->flags & FloorInsideCopy))
		{
			continue;
		}
		secplane_t* plane = top ? floor->top.plane : floor->bottom.plane;
		if (plane != nullptr && plane->ZatPoint(point.X, point.Y) == point.Z)
		{
			return plane;
		}
	}
	return nullptr;
}

void MarkPlaneHit(sector_t* sector, secplane_t& plane, const FTraceResults& results, bool ceiling)
{
	const TVector3<double>& p = results.HitPos;
	const TVector3<double>& d = results.HitVector;
	// A plane seen from its back lets the ray through without hiding anything.
	if (plane.normal.X * d.X + plane.normal.Y * d.Y + plane.normal.Z * d.Z >= 0)
	{
		return;
	}
	if (p.Z == plane.ZatPoint(p.X, p.Y))
	{
		plane.dithertransflag = true;
	}
	else if (secplane_t* slab = SlabPlaneAt(sector, p, !ceiling))
	{
		slab->dithertransflag = true;
	}
}

void MarkWallHit(const FTraceResults& results)
{
	line_t* line = results.HitLine;
	side_t* side = line->sidedef[results.Side & 1];
	if (side == nullptr || side->sector == nullptr)
	{
		return;
	}
	const TVector3<double>& p = results.HitPos;
	const double floorHeight = side->sector->floorplane.ZatPoint(p.X, p.Y);
	const double ceilingHeight = side->sector->ceilingplane.ZatPoint(p.X, p.Y);
	side_t* otherSide = line->sidedef[(results.Side & 1) ^ 1];
	if (otherSide == nullptr || otherSide->sector == nullptr)
	{
		if (floorHeight <= p.Z && p.Z <= ceilingHeight)
		{
			side->Flags |= WALLF_DITHERTRANS_MID;
			side->dithertranscount = 1;
		}
		return;
	}
	sector_t* other = otherSide->sector;
	const double bottom = std::max(floorHeight, other->floorplane.ZatPoint(p.X, p.Y));
	const double top = std::min(other->ceilingplane.ZatPoint(p.X, p.Y), ceilingHeight);
	side->Flags |= p.Z <= bottom ? WALLF_DITHERTRANS_BOTTOM : p.Z >= top ? WALLF_DITHERTRANS_TOP : WALLF_DITHERTRANS_MID;
	side->dithertranscount = std::max(1, ExtraFloorCount(other));
}

} // namespace

void ClearDitherTargets()
{
	std::fill(ditherTargets, ditherTargets + MaxDitherTargets, nullptr);
	ditherTargetCount = 0;
}

std::span<AActor* const> DitherTargets()
{
	return std::span<AActor* const>(ditherTargets, MaxDitherTargets);
}

int DitherTargetCount()
{
	return ditherTargetCount;
}

// A thing touching several sectors is held once: the list is short, so a
// search is cheaper than a stamp the traversal worker would also write.
void CollectDitherTargets(sector_t* sector)
{
	for (msecnode_t* node = FRenderList::Head(sector); node != nullptr && ditherTargetCount < MaxDitherTargets;
		 node = node->listnext)
	{
		AActor* thing = node->thing;
		if (thing == nullptr || IsHeld(thing))
		{
			continue;
		}
		const bool liveMonster = (thing->flags3 & MF3_ISMONSTER) && !(thing->flags & MF_CORPSE);
		if (liveMonster || (thing->flags & MF_MISSILE))
		{
			ditherTargets[ditherTargetCount++] = thing;
		}
	}
}

ETraceStatus DitherTraceHit(FTraceResults& results, void* data)
{
	const HWDrawInfo* drawInfo = static_cast<const HWDrawInfo*>(data);
	sector_t* sector = results.HitSector;
	if (results.HitType == TRACE_HitWall && results.HitLine != nullptr)
	{
		side_t* side = results.HitLine->sidedef[results.Side & 1];
		sector = side != nullptr ? side->sector : nullptr;
	}
	if (sector == nullptr || sector->subsectors.Size() == 0 ||
		!drawInfo->IsMapSectionVisible(sector->subsectors[0]->mapsection))
	{
		return TRACE_ContinueOutOfBounds;
	}
	switch (results.HitType)
	{
	case TRACE_HitFloor:
		MarkPlaneHit(sector, sector->floorplane, results, false);
		break;
	case TRACE_HitCeiling:
		MarkPlaneHit(sector, sector->ceilingplane, results, true);
		break;
	case TRACE_HitWall:
		if (results.HitLine != nullptr)
		{
			MarkWallHit(results);
		}
		break;
	default:
		break;
	}
	return TRACE_ContinueOutOfBounds;
}

void HWDrawInfo::SetDitherTransFlags(AActor* actor)
{
	if (actor == nullptr || actor->Sector == nullptr)
	{
		return;
	}
	const double radius = actor->radius;
	const double hx = view.Sin * radius;
	const double hy = view.Cos * radius;

	TVector3<double> v = {actor->pos.X - view.Pos.X, actor->pos.Y - view.Pos.Y, actor->pos.Z - view.Pos.Z};
	if (view.IsOrtho() && view.camera != nullptr)
	{
		const DViewPosition* position = view.camera->ViewPos.Get();
		const TVector3<double> o = position != nullptr ? position->Offset : TVector3<double>{0, 0, 0};
		const double scale = 5 * std::sqrt(o.X * o.X + o.Y * o.Y + o.Z * o.Z);
		v = {view.ViewVector3D.X * scale, view.ViewVector3D.Y * scale, view.ViewVector3D.Z * scale};
	}
	const double length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
	const double distance = length - radius;
	TVector3<double> start = {actor->pos.X - v.X, actor->pos.Y - v.Y, actor->pos.Z - v.Z};
	if (length != 0)
	{
		v = {v.X / length, v.Y / length, v.Z / length};
	}
	start.X -= hx;
	start.Y += hy;
	start.Z += actor->Height * 0.25;

	auto trace = [&] {
		subsector_t* sub = PointInRenderSubsector(level, DoubleToFixed(start.X), DoubleToFixed(start.Y));
		if (sub == nullptr || sub->sector == nullptr)
		{
			return;
		}
		FTraceResults results;
		Trace(start, sub->sector, v, distance, 0, 0, actor, results, TRACE_PortalRestrict, DitherTraceHit, this);
	};
	// The left edge, the centre and the right edge of the actor as the eye
	// sees it, each low and high.
	for (int i = 0; i < 3; i++)
	{
		trace();
		start.Z += actor->Height * 0.5;
		trace();
		start.Z -= actor->Height * 0.5;
		start.X += hx;
		start.Y -= hy;
	}

	if (actor->Sector->e != nullptr)
	{
		for (F3DFloor* floor : actor->Sector->e->extraFloors)
		{
			if (floor->top.plane != nullptr) floor->top.plane->dithertransflag = true;
			if (floor->bottom.plane != nullptr) floor->bottom.plane->dithertransflag = true;
		}
	}
}
