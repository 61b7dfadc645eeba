#include "simulation/specials/effects/scrollers.h"

#include <cmath>
#include <vector>

#include "level/game_serializer.h"
#include "level/interpolations.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/world_links.h"
#include "simulation/specials/movers/sector_effect.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

IMPLEMENT_CLASS(DScroller, false, true)

IMPLEMENT_POINTERS_START(DScroller)
	IMPLEMENT_POINTER(interpolations[0])
	IMPLEMENT_POINTER(interpolations[1])
	IMPLEMENT_POINTER(interpolations[2])
IMPLEMENT_POINTERS_END

namespace
{

// The side flag that keeps impact decals off a scrolling wall.
constexpr uint16_t SideNoDecals = 0x2;

double ControlHeight(const sector_t* control)
{
	const DVector2 spot = control->centerspot;
	return control->floorplane.ZatPoint(spot.X, spot.Y) + control->ceilingplane.ZatPoint(spot.X, spot.Y);
}

// The middle part of a two-sided line with a solid middle texture moves with
// its planes, never with a scroller.
bool MiddleScrolls(const side_t* side)
{
	const line_t* line = side->linedef;
	return line == nullptr || line->backsector == nullptr || !(line->flags & ML_3DMIDTEX);
}

// Whether a carrying scroller moves the thing.
bool Carries(const AActor* thing, int affect)
{
	if (thing->player != nullptr) return (affect & 4) != 0;
	if (thing->flags3 & MF3_ISMONSTER) return (affect & 8) != 0;
	return (affect & 2) != 0;
}

}

void DScroller::Construct(EScroll kind, double x, double y, sector_t* controlSector, sector_t* affected,
	side_t* wall, int acceleration, EScrollPos scrollParts, int affects)
{
	type = kind;
	dx = x;
	dy = y;
	control = controlSector;
	sector = affected;
	side = wall;
	accel = acceleration;
	parts = scrollParts;
	affect = affects;
	vdx = vdy = 0;
	lastheight = control != nullptr ? ControlHeight(control) : 0;
	if (type == EScroll::sc_side && side != nullptr) side->Flags |= SideNoDecals;
	if (type == EScroll::sc_carry && sector != nullptr && Level != nullptr) Level->AddScroller(sector->sectornum);
	TakeInterpolations();
}

void DScroller::Construct(double x, double y, const line_t* line, sector_t* controlSector, int acceleration,
	EScrollPos scrollParts)
{
	// The line's length through the table, as its direction's sine gives it.
	const double lx = line->delta.X, ly = line->delta.Y;
	const double big = std::max(std::fabs(lx), std::fabs(ly));
	const double small = std::min(std::fabs(lx), std::fabs(ly));
	const double len = big / DM_SinDeg(dm_atan2(small, big) * (180 / M_PI) + 90);
	// A line of no length has no frame to scroll in: it stands still.
	double sx = 0, sy = 0;
	if (len != 0 && std::isfinite(len))
	{
		sx = -(lx * x + ly * y) / len;
		sy = -(ly * x - lx * y) / len;
	}
	Construct(EScroll::sc_side, sx, sy, controlSector, nullptr, line->sidedef[0], acceleration, scrollParts, 15);
}

void DScroller::TakeInterpolations()
{
	switch (type)
	{
	case EScroll::sc_side:
		if (side == nullptr) break;
		if (parts & scw_top) interpolations[0] = side->SetInterpolation(side_t::top);
		if ((parts & scw_mid) && MiddleScrolls(side)) interpolations[1] = side->SetInterpolation(side_t::mid);
		if (parts & scw_bottom) interpolations[2] = side->SetInterpolation(side_t::bottom);
		break;
	case EScroll::sc_floor:
		if (sector != nullptr) interpolations[0] = sector->SetInterpolation(sector_t::FloorScroll, true);
		break;
	case EScroll::sc_ceiling:
		if (sector != nullptr) interpolations[0] = sector->SetInterpolation(sector_t::CeilingScroll, true);
		break;
	default:
		break;
	}
}

void DScroller::ReleaseInterpolations()
{
	for (DInterpolation*& interpolation : interpolations)
	{
		ReleaseInterpolation(interpolation);
	}
}

void DScroller::OnDestroy()
{
	ReleaseInterpolations();
	Super::OnDestroy();
}

void DScroller::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int kind = int(type), scrollParts = parts;
	::Serialize(arc, "type", kind, nullptr);
	::Serialize(arc, "dx", dx, nullptr);
	::Serialize(arc, "dy", dy, nullptr);
	::Serialize(arc, "sector", sector, nullptr);
	::Serialize(arc, "side", side, nullptr);
	::Serialize(arc, "control", control, nullptr);
	::Serialize(arc, "lastheight", lastheight, nullptr);
	::Serialize(arc, "vdx", vdx, nullptr);
	::Serialize(arc, "vdy", vdy, nullptr);
	::Serialize(arc, "accel", accel, nullptr);
	::Serialize(arc, "affect", affect, nullptr);
	::Serialize(arc, "parts", scrollParts, nullptr);
	SerializeInterpolation(arc, "interp_top", interpolations[0]);
	SerializeInterpolation(arc, "interp_mid", interpolations[1]);
	SerializeInterpolation(arc, "interp_bottom", interpolations[2]);
	if (!arc.isReading()) return;
	type = kind >= int(EScroll::sc_side) && kind <= int(EScroll::sc_carry_ceiling) ? EScroll(kind) : EScroll::sc_side;
	parts = EScrollPos(scrollParts & scw_all);
	if (affect == 0) affect = 15;
	// A savegame from before interpolations were saved names none: the
	// scroller takes them anew from what it moves.
	if (interpolations[0] == nullptr && interpolations[1] == nullptr && interpolations[2] == nullptr) TakeInterpolations();
	if (type == EScroll::sc_carry && sector != nullptr && Level != nullptr) Level->AddScroller(sector->sectornum);
}

void DScroller::Tick()
{
	double x = dx, y = dy;
	if (control != nullptr)
	{
		const double height = ControlHeight(control);
		const double delta = height - lastheight;
		lastheight = height;
		x *= delta;
		y *= delta;
	}
	if (accel != 0)
	{
		vdx += x;
		vdy += y;
		x = vdx;
		y = vdy;
	}
	if (x == 0 && y == 0) return;

	switch (type)
	{
	case EScroll::sc_side:
	{
		if (side == nullptr) break;
		const auto scroll = [&](int part) {
			side->textures[part].xOffset += x;
			side->textures[part].yOffset += y;
		};
		if (parts & scw_top) scroll(side_t::top);
		if ((parts & scw_mid) && MiddleScrolls(side)) scroll(side_t::mid);
		if (parts & scw_bottom) scroll(side_t::bottom);
		break;
	}
	case EScroll::sc_floor:
	case EScroll::sc_ceiling:
	{
		if (sector == nullptr) break;
		FTransform& xform = sector->planes[type == EScroll::sc_floor ? sector_t::floor : sector_t::ceiling].xform;
		const double angle = xform.Angle + xform.baseAngle;
		double tx = x, ty = y;
		if (angle != 0)
		{
			const double c = DM_CosDeg(angle), s = DM_SinDeg(angle);
			tx = -x * c + y * s;
			ty = -x * s - y * c;
		}
		xform.xOffs += tx;
		xform.yOffs += ty;
		break;
	}
	case EScroll::sc_carry:
	{
		if (sector == nullptr || Level == nullptr) break;
		if (unsigned(sector->sectornum) < Level->scrolls.Size())
		{
			DVector2& carry = Level->scrolls[unsigned(sector->sectornum)];
			carry = DVector2(carry.X + x, carry.Y + y);
		}
		for (msecnode_t* node = FTouchingList::Head(sector); node != nullptr; node = node->listnext)
		{
			AActor* thing = node->thing;
			if (thing != nullptr && Carries(thing, affect)) thing->flags8 |= MF8_INSCROLLSEC;
		}
		break;
	}
	case EScroll::sc_carry_ceiling:
	{
		if (sector == nullptr) break;
		for (msecnode_t* node = FTouchingList::Head(sector); node != nullptr; node = node->listnext)
		{
			AActor* thing = node->thing;
			if (thing == nullptr) continue;
			const bool hangs = (thing->flags & MF_SPAWNCEILING) && (thing->flags & MF_NOGRAVITY) &&
				!(thing->flags & MF_NOCLIP);
			if (!hangs || !Carries(thing, affect)) continue;
			if (thing->pos.Z + thing->Height != sector->ceilingplane.ZatPoint(thing->pos.X, thing->pos.Y)) continue;
			thing->Vel.X = dx;
			thing->Vel.Y = dy;
		}
		break;
	}
	}
}

void SetScroller(FLevelLocals* level, int tag, EScroll type, double dx, double dy)
{
	int found = 0;
	TThinkerIterator<DScroller> it(level, STAT_SCROLLER);
	for (DScroller* scroller; (scroller = it.Next()) != nullptr;)
	{
		if (!scroller->IsType(type) || scroller->GetSector() == nullptr) continue;
		if (!level->tagManager.SectorHasTag(scroller->GetSector(), tag)) continue;
		scroller->SetRate(dx, dy);
		found++;
	}
	// A zero rate never removes plane scrollers: the displacement and
	// accelerative ones the map set up survive it.
	if (found > 0 || (dx == 0 && dy == 0)) return;
	FSectorTagIterator sectors(level->tagManager, tag);
	for (int index; (index = sectors.Next()) >= 0;)
	{
		SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, type, dx, dy, nullptr, &level->sectors[unsigned(index)],
			nullptr, 0, scw_all, 15);
	}
}

void SetWallScroller(FLevelLocals* level, int id, int sidechoice, double dx, double dy, EScrollPos where)
{
	where = EScrollPos(where & scw_all);
	if (where == 0) return;
	const int sideIndex = sidechoice != 0 ? 1 : 0;
	const auto matches = [&](DScroller* scroller) {
		side_t* wall = scroller->GetWall();
		if (wall == nullptr || wall->linedef == nullptr) return false;
		const line_t* line = wall->linedef;
		return level->tagManager.LineHasID(line, id) && line->sidedef[sideIndex] == wall &&
			scroller->GetScrollParts() == where;
	};
	if (dx == 0 && dy == 0)
	{
		TThinkerIterator<DScroller> it(level, STAT_SCROLLER);
		for (DScroller* scroller; (scroller = it.Next()) != nullptr;)
		{
			if (matches(scroller)) scroller->Destroy();
		}
		return;
	}
	std::vector<DScroller*> collected;
	TThinkerIterator<DScroller> it(level, STAT_SCROLLER);
	for (DScroller* scroller; (scroller = it.Next()) != nullptr;)
	{
		if (!matches(scroller)) continue;
		scroller->SetRate(dx, dy);
		collected.push_back(scroller);
	}
	FLineIdIterator lines(level->tagManager, id);
	for (int index; (index = lines.Next()) >= 0;)
	{
		side_t* wall = level->lines[unsigned(index)].sidedef[sideIndex];
		if (wall == nullptr) continue;
		bool covered = false;
		for (DScroller* scroller : collected) covered |= scroller->GetWall() == wall;
		if (covered) continue;
		SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, EScroll::sc_side, dx, dy, nullptr, nullptr, wall, 0, where, 15);
	}
}
