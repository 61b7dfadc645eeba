// Line of sight.

#include "simulation/movement/sight.h"

#include "simulation/movement/blockmap_walk.h"

#include <cmath>
#include <cstdint>

#include "world/actor.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/portal_groups.h"
#include "simulation/movement/world_links.h"
#include "utility/random.h"
#include "utility/stats.h"

int SightCounts[6];
cycle_t SightCycles;
cycle_t MaxSightCycles;

namespace
{

FRandom pr_checksight("CheckSight");
FRandom pr_botchecksight("BotCheckSight");

class Stat_sight : public FStat
{
public:
	Stat_sight() : FStat("sight") {}
	FString GetStats() override { return SightStatsText(); }
};

Stat_sight SightStatPage;

// A sorted-away intercept; the stored games' value, larger than any real
// fraction.
constexpr double SightDone = 2147483647.;

// Line flags sight reads.
constexpr uint32_t LineBlocksEverything = 0x8000;
constexpr uint32_t ML_BLOCKSIGHT = 0x4000000;
// The script-execute specials, which a sight-passing line may carry.
constexpr int ACS_Execute = 80;
constexpr int ACS_ExecuteAlways = 226;
constexpr uint32_t CompatTraceSameSector = 0x2000;

TArray<intercept_t>& SightIntercepts()
{
	static TArray<intercept_t> list = [] {
		TArray<intercept_t> initial;
		initial.Reserve(128);
		initial.Clear();
		return initial;
	}();
	return list;
}

TArray<SightRestart>& SightRestarts()
{
	static TArray<SightRestart> list = [] {
		TArray<SightRestart> initial;
		initial.Reserve(32);
		initial.Clear();
		return initial;
	}();
	return list;
}

// Linked and none of no-render, no-pass, disabled or obstructed.
bool PlanePassesSight(const sector_t* sector, int plane)
{
	return (uint32_t(sector->planes[plane].Flags) & 0x1D8) == 0x100 && SectorPortal(sector, plane) != nullptr;
}

// The group behind a plane portal; the sector's own when the portal leads
// nowhere.
int OppositePortalGroup(const sector_t* sector, int plane)
{
	const FSectorPortal* portal = SectorPortal(sector, plane);
	if (portal == nullptr || portal->mDestination == nullptr) return sector->PortalGroup;
	return portal->mDestination->PortalGroup;
}

bool HasSlabs(const sector_t* sector)
{
	return sector != nullptr && sector->e != nullptr && sector->e->extraFloors.Size() > 0;
}

bool OnDivlineFront(const divline_t& line, double x, double y)
{
	return (y - line.y) * line.dx + (line.x - x) * line.dy > SideEpsilon;
}

int SectorGroup(const AActor* actor)
{
	return actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
}

} // namespace

SightCheck::SightCheck(FLevelLocals* level_, const DVector3& eye_, const DVector2& endPoint_, double startFraction_,
	AActor* target, sector_t* lastSector_, double upperSlope_, double lowerSlope_, int flags_, int portalDirection_,
	int portalGroup_)
	: level(level_), eye(eye_), endPoint(endPoint_), startFraction(startFraction_), targetActor(target),
	  lastTop(eye_.Z), lastBottom(eye_.Z), lastSector(lastSector_), upperSlope(upperSlope_), lowerSlope(lowerSlope_),
	  flags(flags_), portalDirection(portalDirection_), portalGroup(portalGroup_), seeThroughState(FF_SEETHROUGH)
{
	trace = { eye.X, eye.Y, endPoint.X - eye.X, endPoint.Y - eye.Y };
}

bool SightCheck::TakesPartInSight(const F3DFloor* floor) const
{
	if (int(floor->flags & FF_SEETHROUGH) == seeThroughState || !(floor->flags & FF_EXISTS)) return false;
	return (floor->flags & FF_SOLID) || !(flags & SF_IGNOREWATERBOUNDARY);
}

void SightCheck::AddRestart(double fraction, int direction, int group)
{
	SightRestarts().Push({ fraction, upperSlope, lowerSlope, direction, group });
}

void SightCheck::P_SightOpening(SightOpening& open, const line_t* line, double x, double y) const
{
	open.portalFlags = 0;
	open.top = open.bottom = 0;
	const sector_t* front = line->frontsector;
	const sector_t* back = line->backsector;
	const bool connects = (line->flags & ML_PORTALCONNECT) != 0;
	if (back == nullptr)
	{
		open.open = false;
		if (connects)
		{
			if (PlanePassesSight(front, sector_t::ceiling))
			{
				open.top = LINEOPEN_MAX;
				open.portalFlags |= 0x1;
			}
			if (PlanePassesSight(front, sector_t::floor))
			{
				open.bottom = -LINEOPEN_MAX;
				open.portalFlags |= 0x4;
			}
		}
		// A closed gap: the front floor above the front ceiling.
		if (open.top == 0) open.top = PlaneZAt(front->floorplane, x, y);
		if (open.bottom == 0) open.bottom = PlaneZAt(front->ceilingplane, x, y);
		return;
	}

	double frontCeiling, backCeiling, frontFloor, backFloor;
	const auto bound = [&](const sector_t* sector, int plane, int bit, double passing) {
		if (connects && PlanePassesSight(sector, plane))
		{
			open.portalFlags |= bit;
			return passing;
		}
		return PlaneZAt(plane == sector_t::ceiling ? sector->ceilingplane : sector->floorplane, x, y);
	};
	frontCeiling = bound(front, sector_t::ceiling, 0x1, LINEOPEN_MAX);
	backCeiling = bound(back, sector_t::ceiling, 0x2, LINEOPEN_MAX);
	frontFloor = bound(front, sector_t::floor, 0x4, -LINEOPEN_MAX);
	backFloor = bound(back, sector_t::floor, 0x8, -LINEOPEN_MAX);
	open.top = std::min(frontCeiling, backCeiling);
	open.bottom = std::max(frontFloor, backFloor);
	open.open = open.bottom < open.top;
}

bool SightCheck::LineBlocksSight(const line_t* line) const
{
	if (line->backsector == nullptr || !(line->flags & ML_TWOSIDED) || (line->flags & ML_BLOCKSIGHT)) return true;
	if (!(line->flags & LineBlocksEverything)) return false;
	if (!(flags & SF_SEEPASTBLOCKEVERYTHING)) return true;
	if (flags & SF_SEEPASTSHOOTABLELINES) return false;
	// Maps mark the lines that shooting a switch through a window activates
	// this way; they must not hide the monsters behind them.
	const int levelnum = level->info != nullptr ? level->info->levelnum : 0;
	const bool scriptLine = (line->activation & SPAC_Impact)
		&& (line->special == ACS_Execute || line->special == ACS_ExecuteAlways)
		&& (line->args[1] == 0 || line->args[1] == levelnum);
	return !scriptLine;
}

bool SightCheck::P_SightCheckLine(line_t* line)
{
	if (line->validcount == validcount) return true;
	line->validcount = validcount;

	if (OnDivlineFront(trace, line->v1->fX(), line->v1->fY()) == OnDivlineFront(trace, line->v2->fX(), line->v2->fY()))
	{
		return true;
	}
	const divline_t dl = { line->v1->fX(), line->v1->fY(), line->delta.X, line->delta.Y };
	if (OnDivlineFront(dl, trace.x, trace.y) == OnDivlineFront(dl, trace.x + trace.dx, trace.y + trace.dy))
	{
		return true;
	}
	// Near portals a blocking line only ends this traversal: the sight line
	// may still get through by a restart behind a portal.
	if (!nearPortals && LineBlocksSight(line)) return false;

	SightCounts[3]++;
	intercept_t in = {};
	in.isline = true;
	in.line = line;
	SightIntercepts().Push(in);
	return true;
}

int SightCheck::P_SightBlockLinesIterator(int x, int y)
{
	const FBlockmap& bmap = level->blockmap;
	const int cell = y * bmap.bmapwidth + x;
	const FPortalCellGrid& portals = level->portalCells;
	if (unsigned(cell) < portals.cells.Size() && portals.cells[unsigned(cell)].hasLinkedPortals) nearPortals = true;

	int result = 1;
	const auto check = [&](line_t* line) {
		if (P_SightCheckLine(line)) return true;
		if (!nearPortals) return false;
		result = -1;
		return true;
	};

	for (FPolyBlock* link = unsigned(cell) < level->PolyBlockMap.Size() ? level->PolyBlockMap[unsigned(cell)] : nullptr;
		 link != nullptr; link = link->next)
	{
		FPolyObj* po = link->polyobj;
		if (po == nullptr || po->validcount == validcount) continue;
		po->validcount = validcount;
		for (line_t* line : po->Linedefs)
		{
			if (!check(line)) return 0;
		}
	}

	// Each list starts with a 0 entry that vanilla maps never meant as line 0.
	for (const int* list = &bmap.blockmaplump[unsigned(bmap.blockmap[cell]) + 1]; *list != -1; list++)
	{
		if (unsigned(*list) >= level->lines.Size()) continue;
		if (!check(&level->lines[unsigned(*list)])) return 0;
	}
	return result;
}

bool SightCheck::PTR_SightTraverse(intercept_t* in)
{
	line_t* line = in->line;
	if ((level->i_compatflags & CompatTraceSameSector) && line->frontsector == line->backsector) return true;

	const double frac = in->fraction;
	const double x = trace.x + trace.dx * frac;
	const double y = trace.y + trace.dy * frac;
	SightOpening open;
	P_SightOpening(open, line, x, y);
	if (LineBlocksSight(line))
	{
		open.open = false;
		if (open.bottom != -LINEOPEN_MAX) open.bottom = open.top;
	}

	const FLinePortal* linePortal = GetLinePortal(line);
	const bool linkedPortal = linePortal != nullptr && linePortal->mType == LinePortalType::Linked;
	if (!open.open && open.portalFlags == 0 && !linkedPortal) return false;
	if (frac == 0) return true;

	if (open.bottom > -LINEOPEN_MAX)
	{
		const double slope = (open.bottom - eye.Z) / frac;
		if (slope > lowerSlope) lowerSlope = slope;
	}
	if (open.top < LINEOPEN_MAX)
	{
		const double slope = (open.top - eye.Z) / frac;
		if (slope < upperSlope) upperSlope = slope;
	}

	const bool eyeBehind = P_PointOnLineSidePrecise(eye.X, eye.Y, line) != 0;
	if (open.portalFlags != 0)
	{
		const sector_t* far = line->backsector;
		int portalFlags = open.portalFlags;
		if (eyeBehind)
		{
			if (line->backsector == nullptr) return false;
			far = line->frontsector;
			portalFlags = ((portalFlags & 0x5) << 1) | ((portalFlags & 0xA) >> 1);
		}
		if (portalDirection != 0 && (portalFlags & 0x3) == 0x2)
		{
			AddRestart(frac, 1, OppositePortalGroup(far, sector_t::ceiling));
		}
		if (portalDirection != 1 && (portalFlags & 0xC) == 0x8)
		{
			AddRestart(frac, 0, OppositePortalGroup(far, sector_t::floor));
		}
	}

	if (linePortal != nullptr && linePortal->mDestination != nullptr && linePortal->mDestination->frontsector != nullptr)
	{
		AddRestart(in->fraction, portalDirection, linePortal->mDestination->frontsector->PortalGroup);
		return false;
	}

	if (!open.open || upperSlope <= lowerSlope) return false;

	sector_t* front = line->frontsector;
	sector_t* back = line->backsector;
	if (!HasSlabs(front) && !HasSlabs(back))
	{
		lastSector = nullptr;
	}
	else
	{
		const double topz = eye.Z + upperSlope * frac;
		const double bottomz = eye.Z + lowerSlope * frac;
		sector_t* eyeSector = eyeBehind ? back : front;
		for (int i = 0; i < 2; i++)
		{
			sector_t* sector = i == 0 ? front : back;
			const sector_t* other = i == 0 ? back : front;
			if (!HasSlabs(sector)) continue;
			for (F3DFloor* floor : sector->e->extraFloors)
			{
				if (!TakesPartInSight(floor)) continue;
				const double bottom = PlaneZAt(*floor->bottom.plane, x, y);
				const double top = PlaneZAt(*floor->top.plane, x, y);
				const double bottomSlope = (bottom - eye.Z) / frac;
				const double topSlope = (top - eye.Z) / frac;
				if (topSlope >= upperSlope)
				{
					if (bottomSlope <= lowerSlope) return false;
					if (bottomSlope < upperSlope) upperSlope = bottomSlope;
				}
				else if (bottomSlope <= lowerSlope)
				{
					if (topSlope > lowerSlope) lowerSlope = topSlope;
				}
				else if (HasSlabs(other))
				{
					// A slab inside the window is passed only when the far
					// side has no slab where it stands.
					for (const F3DFloor* facing : other->e->extraFloors)
					{
						if (int(facing->flags & FF_SEETHROUGH) == seeThroughState || !(facing->flags & FF_EXISTS)) continue;
						const double facingBottom = PlaneZAt(*facing->bottom.plane, x, y);
						const double facingTop = PlaneZAt(*facing->top.plane, x, y);
						if ((facingBottom >= bottom && facingBottom <= top) || (facingTop >= bottom && facingTop <= top)
							|| (facingBottom <= bottom && facingTop >= top))
						{
							return false;
						}
					}
				}
				if (sector == eyeSector && sector == lastSector)
				{
					if (lastTop <= bottom && topz > top) upperSlope = bottomSlope;
					if (lastBottom >= top && bottomz < top) lowerSlope = topSlope;
				}
				if (upperSlope <= lowerSlope) return false;
			}
		}
		lastSector = eyeBehind ? front : back;
	}

	lastTop = eye.Z + upperSlope * frac;
	lastBottom = eye.Z + lowerSlope * frac;
	return true;
}

bool SightCheck::P_SightTraverseIntercepts()
{
	TArray<intercept_t>& intercepts = SightIntercepts();
	unsigned count = intercepts.Size();
	for (intercept_t& in : intercepts)
	{
		const divline_t dl = { in.line->v1->fX(), in.line->v1->fY(), in.line->delta.X, in.line->delta.Y };
		in.fraction = P_InterceptVector(&trace, &dl);
		if (in.fraction < startFraction)
		{
			in.fraction = SightDone;
			count--;
		}
	}

	// Selection of the nearest per step: most walks stop after a few lines,
	// so sorting them all would be wasted.
	while (count-- > 0)
	{
		intercept_t* nearest = nullptr;
		double dist = SightDone;
		for (intercept_t& in : intercepts)
		{
			if (in.fraction < dist)
			{
				dist = in.fraction;
				nearest = &in;
			}
		}
		if (nearest == nullptr) break;
		if (!PTR_SightTraverse(nearest)) return false;
		nearest->fraction = SightDone;
	}

	if (lastSector == targetActor->Sector && HasSlabs(lastSector))
	{
		// The window at the target itself.
		const double topz = eye.Z + upperSlope;
		const double bottomz = eye.Z + lowerSlope;
		for (const F3DFloor* floor : lastSector->e->extraFloors)
		{
			if (!TakesPartInSight(floor)) continue;
			const double bottom = PlaneZAt(*floor->bottom.plane, targetActor->pos.X, targetActor->pos.Y);
			const double top = PlaneZAt(*floor->top.plane, targetActor->pos.X, targetActor->pos.Y);
			if (lastTop <= bottom && bottom < topz && lastBottom <= bottom && bottom < bottomz) return false;
			if (lastBottom >= top && top > bottomz && lastTop >= top && top > topz) return false;
		}
	}
	return true;
}

bool SightCheck::P_SightPathTraverse()
{
	validcount++;
	SightIntercepts().Clear();

	const double x1 = eye.X + startFraction * trace.dx;
	const double y1 = eye.Y + startFraction * trace.dy;
	const double x2 = endPoint.X;
	const double y2 = endPoint.Y;
	if (lastSector == nullptr)
	{
		const subsector_t* sub = level->PointInSubsector(x1, y1);
		lastSector = sub != nullptr ? sub->sector : nullptr;
	}

	bool nothingAbove = true, nothingBelow = true;
	if (HasSlabs(lastSector))
	{
		for (const F3DFloor* floor : lastSector->e->extraFloors)
		{
			if (!(floor->flags & FF_EXISTS)) continue;
			if (!(floor->flags & FF_SOLID) && (flags & SF_IGNOREWATERBOUNDARY)) continue;
			const double top = PlaneZAt(*floor->top.plane, eye.X, eye.Y);
			const double bottom = PlaneZAt(*floor->bottom.plane, eye.X, eye.Y);
			if (eye.Z < top) nothingAbove = false;
			if (eye.Z >= bottom) nothingBelow = false;
			if (bottom <= eye.Z && eye.Z < top)
			{
				seeThroughState = int(floor->flags & FF_SEETHROUGH);
				break;
			}
		}
	}
	if (lastSector != nullptr)
	{
		if (portalDirection != 0 && nothingAbove && PlanePassesSight(lastSector, sector_t::ceiling))
		{
			AddRestart(0, 1, OppositePortalGroup(lastSector, sector_t::ceiling));
		}
		if (portalDirection != 1 && nothingBelow && PlanePassesSight(lastSector, sector_t::floor))
		{
			AddRestart(0, 0, OppositePortalGroup(lastSector, sector_t::floor));
		}
	}

	const FBlockmap& bmap = level->blockmap;
	FBlockmapWalk walk(bmap, x1, y1, x2, y2);

	bool failed = false;
	const auto inside = [&](int x, int y) {
		return unsigned(x) < unsigned(bmap.bmapwidth) && unsigned(y) < unsigned(bmap.bmapheight);
	};
	if (!bmap.isValid() || !inside(walk.mapx, walk.mapy))
	{
		failed = true;
	}
	else
	{
		for (int count = 0; count < 1000; count++)
		{
			if (!inside(walk.mapx, walk.mapy)) break;
			const int result = P_SightBlockLinesIterator(walk.mapx, walk.mapy);
			if (result == -1)
			{
				failed = true;
				break;
			}
			if (result == 0)
			{
				SightCounts[1]++;
				return false;
			}
			if (walk.Ended()) break;

			const FBlockmapWalk::EStep step = walk.Next();
			if (step == FBlockmapWalk::Lost)
			{
				SightCounts[5]++;
				return false;
			}
			if (step == FBlockmapWalk::StepCorner)
			{
				SightCounts[4]++;
				const int x = walk.mapx, y = walk.mapy;
				if ((inside(x + walk.mapxstep, y) && P_SightBlockLinesIterator(x + walk.mapxstep, y) == 0)
					|| (inside(x, y + walk.mapystep) && P_SightBlockLinesIterator(x, y + walk.mapystep) == 0))
				{
					SightCounts[1]++;
					return false;
				}
			}
			walk.Advance(step);
		}
	}

	SightCounts[2]++;
	const bool traversed = P_SightTraverseIntercepts();
	if (failed) return false;
	return traversed && SectorGroup(targetActor) == portalGroup;
}

bool P_CheckSight(AActor* t1, AActor* t2, int flags)
{
	// Timed only while the page that shows the time is up: a crowded map
	// checks sight hundreds of times a tic, and each read of the clock costs
	// as much as a short check.
	struct Timer
	{
		Timer() : timed(SightStatPage.IsActive())
		{
			if (timed) SightCycles.Clock();
		}
		~Timer()
		{
			if (timed) SightCycles.Unclock();
		}
		const bool timed;
	} timer;

	if (t1 == nullptr || t2 == nullptr || t1->Sector == nullptr || t2->Sector == nullptr) return false;
	FLevelLocals* level = t1->Level;
	if (level == nullptr) return false;

	const sector_t* s1 = t1->Sector;
	const sector_t* s2 = t2->Sector;

	if (!(flags & SF_IGNOREVISIBILITY) && (t2->flags8 & MF8_MVISBLOCKED)) return false;

	// The reject table answers most unseen pairs at once.
	if (level->rejectmatrix.Size() > 0)
	{
		const size_t bit = size_t(s1->sectornum) * level->sectors.Size() + size_t(s2->sectornum);
		if ((bit >> 3) < level->rejectmatrix.Size() && (level->rejectmatrix[unsigned(bit >> 3)] & (1 << (bit & 7))))
		{
			SightCounts[0]++;
			return false;
		}
	}

	if (!(flags & SF_IGNOREVISIBILITY)
		&& ((t2->renderflags & RF_INVISIBLE) || (t2->flags8 & MF8_MINVISIBLE) || !t2->RenderStyle.IsVisible(t2->Alpha)))
	{
		// The bots draw from a stream of their own so that their looks do not
		// shift the game's.
		const int roll = bglobal.Thinking ? pr_botchecksight() : pr_checksight();
		if (roll > 50) return false;
	}

	if (!(flags & SF_IGNOREWATERBOUNDARY))
	{
		// Both actors on opposite sides of a height-transfer boundary.
		const auto across = [](const sector_t* sector, const AActor* a, const AActor* b) {
			const sector_t* hs = sector->heightsec;
			if (hs == nullptr || (sector->MoreFlags & SECMF_IGNOREHEIGHTSEC)) return false;
			if (a->pos.Z + a->Height <= PlaneZAt(hs->floorplane, a->pos.X, a->pos.Y)
				&& b->pos.Z >= PlaneZAt(hs->floorplane, b->pos.X, b->pos.Y))
			{
				return true;
			}
			return a->pos.Z >= PlaneZAt(hs->ceilingplane, a->pos.X, a->pos.Y)
				&& b->pos.Z + b->Height <= PlaneZAt(hs->ceilingplane, b->pos.X, b->pos.Y);
		};
		if (across(s1, t1, t2) || across(s2, t2, t1)) return false;
	}

	validcount++;
	TArray<SightRestart>& restarts = SightRestarts();
	restarts.Clear();

	const double eyeZ = t1->pos.Z + t1->Height * 0.75;
	sector_t* eyeSector = nullptr;
	t1->GetPortalTransition(t1->Height * 0.75, &eyeSector);
	if (eyeSector == nullptr) eyeSector = t1->Sector;
	const int group = eyeSector->PortalGroup;
	const int t1Group = SectorGroup(t1), t2Group = SectorGroup(t2);
	const auto build = [&](int g, double fraction, sector_t* startSector, double upper, double lower, int direction) {
		const DVector2 fromOffset = GroupOffset(level, t1Group, g);
		const DVector2 toOffset = GroupOffset(level, t2Group, g);
		const DVector3 from = { t1->pos.X + fromOffset.X, t1->pos.Y + fromOffset.Y, eyeZ };
		const DVector2 to = { t2->pos.X + toOffset.X, t2->pos.Y + toOffset.Y };
		return SightCheck(level, from, to, fraction, t2, startSector, upper, lower, flags, direction, g);
	};

	SightCheck first = build(group, 0, eyeSector, t2->pos.Z + t2->Height - eyeZ, t2->pos.Z - eyeZ, -1);
	if (first.P_SightPathTraverse()) return true;
	if (restarts.Size() == 0) return false;

	const DVector2 offset = GroupOffset(level, t2Group, t1Group);
	const double distance = TVector2<double>(t2->pos.X + offset.X - t1->pos.X, t2->pos.Y + offset.Y - t1->pos.Y).Length();
	// Viewer and target at one x, y (one straight above the other through a
	// plane portal): a step past the crossing has no length to be measured
	// in, so only the first walk could have seen the target.
	if (distance == 0) return false;

	// The list may grow while it is walked.
	for (unsigned i = 0; i < restarts.Size(); i++)
	{
		const SightRestart restart = restarts[i];
		// One map unit past the crossing, so the walk does not find the
		// portal line again.
		const double fraction = restart.fraction + 1 / distance;
		SightCheck next = build(restart.group, fraction, nullptr, restart.upperSlope, restart.lowerSlope, restart.direction);
		if (next.P_SightPathTraverse()) return true;
	}
	return false;
}

void P_ResetSightCounters(bool full)
{
	if (full) MaxSightCycles.Reset();
	if (SightCycles.Time() > MaxSightCycles.Time()) MaxSightCycles = SightCycles;
	SightCycles.Reset();
	for (int& count : SightCounts) count = 0;
}

FString SightStatsText()
{
	FString out;
	out.Format("%04.1f ms (%04.1f max), %5d %2d%4d%4d%4d%4d\n", SightCycles.TimeMS(), MaxSightCycles.TimeMS(),
		SightCounts[3], SightCounts[0], SightCounts[1], SightCounts[2], SightCounts[4], SightCounts[5]);
	return out;
}
