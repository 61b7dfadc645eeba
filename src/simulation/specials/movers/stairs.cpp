// Staircases and donuts: floors moved in chains of neighbouring sectors,
// and the stair locks that keep a staircase from being started twice while
// any of its steps still moves.

#include <algorithm>
#include <climits>
#include <cmath>

#include "level/tag_iterators.h"
#include "simulation/specials/movers/floors.h"
#include "simulation/specials/movers/sector_queries.h"

namespace
{

// compatflags: compat_stairs, the old linear search for start sectors and
// the old height count of skipped candidates.
constexpr uint32_t COMPATF_STAIRINDEX = 0x2;
// The sector specials a special-following staircase alternates between.
constexpr int StairSpecial1 = 26;
constexpr int StairSpecial2 = 27;

bool StairBusy(sector_t* sector)
{
	return PlaneMoving(sector, sector_t::floor) || sector->stairlock != 0;
}

// stairsize / speed truncated, saturated at the int range: a huge step at a
// tiny speed would not fit.
int StepTime(double stairsize, double speed)
{
	const double tics = std::trunc(stairsize / speed);
	if (!(tics < double(INT_MAX))) return INT_MAX;
	if (!(tics > double(INT_MIN))) return INT_MIN;
	return int(tics);
}

DFloor* StairStep(sector_t* sector, int direction, double destination, double speed, int delay, int reset,
	int stepTime, int crush, bool hexencrush)
{
	DFloor* floor = CreateMover<DFloor>(sector);
	if (floor == nullptr) return nullptr;
	floor->StartFloorSound();
	floor->m_Type = DFloor::buildStair;
	floor->m_Direction = direction;
	floor->m_FloorDestDist = destination;
	floor->m_Speed = speed;
	floor->m_Delay = delay;
	floor->m_PauseTime = 0;
	floor->m_StepTime = floor->m_PerStepTime = stepTime;
	floor->m_Crush = crush;
	floor->m_Hexencrush = hexencrush;
	floor->m_Instant = false;
	floor->m_ResetCount = reset;
	floor->m_OrgDist = sector->floorplane.D;
	return floor;
}

}

void ReleaseStairLock(sector_t* sector)
{
	if (sector->stairlock != -2) return;
	TArray<sector_t>& sectors = sector->Level->sectors;
	auto at = [&](int index) { return &sectors[unsigned(index)]; };
	sector->stairlock = -1;
	// An earlier step that still moves keeps the whole staircase locked.
	sector_t* walk = sector;
	while (walk->prevsec != -1 && at(walk->prevsec)->stairlock != -2) walk = at(walk->prevsec);
	if (walk->prevsec != -1) return;
	walk = sector;
	while (walk->nextsec != -1 && at(walk->nextsec)->stairlock != -2) walk = at(walk->nextsec);
	if (walk->nextsec != -1) return;
	// Every step has arrived: the staircase may be built again.
	while (walk->prevsec != -1)
	{
		walk->stairlock = 0;
		walk = at(walk->prevsec);
	}
	walk->stairlock = 0;
}

bool EV_BuildStairs(FLevelLocals* level, int tag, DFloor::EStair type, line_t* line, double stairsize, double speed,
	int delay, int reset, int igntxt, int usespecials)
{
	if (speed == 0) return false;
	const int stepTime = StepTime(stairsize, speed);
	const int direction = type == DFloor::buildUp ? 1 : -1;
	const double stairstep = direction * stairsize;
	const int firstCrush = (usespecials & 4) ? 10 : -1;
	const int laterCrush = (!(usespecials & 1) && speed == 4) ? 10 : -1;
	const bool compat = tag != 0 && (level->i_compatflags & COMPATF_STAIRINDEX);

	bool started = false;
	FSectorTagIterator it(level->tagManager, tag, line);
	int secnum = -1;
	while ((secnum = it.NextCompat(compat, secnum)) >= 0)
	{
		sector_t* start = &level->sectors[unsigned(secnum)];
		if (StairBusy(start)) continue;
		started = true;
		double height = CenterFloor(start) + stairstep;
		StairStep(start, direction, FloorDistanceAt(start, height, start->centerspot), speed, delay, reset, stepTime,
			firstCrush, true);
		const FTextureID texture = start->GetTexture(sector_t::floor);
		validcount++;
		start->validcount = validcount;

		sector_t* current = start;
		sector_t* lastStep = start;
		for (;;)
		{
			sector_t* next = nullptr;
			if (usespecials & 1)
			{
				const int wanted = current->special == StairSpecial1 ? StairSpecial2 : StairSpecial1;
				next = P_NextSpecialSectorVC(current, wanted);
				if (next == nullptr) break;
				next->validcount = validcount;
				height += stairstep;
				if (StairBusy(next))
				{
					current = next;
					continue;
				}
			}
			else
			{
				for (int i = 0; i < current->LinesCount && next == nullptr; i++)
				{
					const line_t* joint = current->Lines[i];
					if (!(joint->flags & ML_TWOSIDED) || joint->frontsector != current) continue;
					sector_t* candidate = joint->backsector;
					if (candidate == nullptr) continue;
					if (!igntxt && candidate->GetTexture(sector_t::floor) != texture) continue;
					if (compat) height += stairstep;
					if (StairBusy(candidate)) continue;
					if (!compat) height += stairstep;
					next = candidate;
				}
				if (next == nullptr) break;
			}
			current->nextsec = next->sectornum;
			next->prevsec = lastStep->sectornum;
			next->nextsec = -1;
			next->stairlock = -2;
			current = next;
			// Synchronised steps share the arrival time: each moves at a
			// speed for its own distance. A step size of 0 has no distance
			// to share and keeps the plain speed.
			double stepSpeed = speed;
			if ((usespecials & 2) && stairstep != 0) stepSpeed = speed * (height - CenterFloor(next)) / stairstep;
			StairStep(next, direction, FloorDistanceAt(next, height, DVector2(0, 0)), stepSpeed, delay, reset, stepTime,
				laterCrush, false);
			lastStep = next;
		}
		start->prevsec = -1;
		if (compat) secnum = lastStep->sectornum;
	}
	return started;
}

bool EV_DoDonut(FLevelLocals* level, int tag, line_t* line, double pillarspeed, double slimespeed)
{
	bool result = false;
	FSectorTagIterator it(level->tagManager, tag, line);
	for (int index = it.Next(); index >= 0; index = it.Next())
	{
		sector_t* pillar = &level->sectors[unsigned(index)];
		if (PlaneMoving(pillar, sector_t::floor)) continue;
		result = true;
		if (pillar->LinesCount == 0) continue;
		const line_t* first = pillar->Lines[0];
		if (!(first->flags & ML_TWOSIDED)) continue;
		sector_t* pool = first->frontsector == pillar ? first->backsector : first->frontsector;
		if (pool == nullptr) continue;
		if (!(level->i_compatflags2 & COMPATF2_FLOORMOVE) && PlaneMoving(pool, sector_t::floor)) continue;
		for (int i = 0; i < pool->LinesCount; i++)
		{
			sector_t* outside = pool->Lines[i]->backsector;
			if (outside == nullptr || outside == pillar) continue;
			vertex_t* spot = nullptr;
			const double height = outside->FindHighestFloorPoint(&spot);
			const DVector2 at = spot != nullptr ? DVector2(spot->fX(), spot->fY()) : DVector2(0, 0);

			if (DFloor* fill = CreateMover<DFloor>(pool))
			{
				fill->m_Type = DFloor::donutRaise;
				fill->m_Crush = -1;
				fill->m_Hexencrush = false;
				fill->m_Instant = false;
				fill->m_Direction = 1;
				fill->m_Speed = slimespeed;
				fill->m_NewSpecial.Clear();
				fill->m_Texture = outside->GetTexture(sector_t::floor);
				fill->m_FloorDestDist = FloorDistanceAt(pool, height, at);
				fill->StartFloorSound();
			}
			if (DFloor* sink = CreateMover<DFloor>(pillar))
			{
				sink->m_Type = DFloor::floorLowerToNearest;
				sink->m_Crush = -1;
				sink->m_Hexencrush = false;
				sink->m_Instant = false;
				sink->m_Direction = -1;
				sink->m_Speed = pillarspeed;
				sink->m_FloorDestDist = FloorDistanceAt(pillar, height, at);
				sink->StartFloorSound();
			}
			break;
		}
	}
	return result;
}
