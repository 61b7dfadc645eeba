#include "simulation/specials/movers/pillars.h"

#include "level/interpolations.h"
#include "level/sound_sequences.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "simulation/specials/movers/sector_queries.h"

IMPLEMENT_CLASS(DPillar, false, true)

IMPLEMENT_POINTERS_START(DPillar)
	IMPLEMENT_POINTER(m_InterpFloor)
	IMPLEMENT_POINTER(m_InterpCeiling)
IMPLEMENT_POINTERS_END

void DPillar::Construct(sector_t* sector, EPillar type, double speed, double floordist, double ceilingdist, int crush,
	bool hexencrush)
{
	DMover::Construct(sector);
	sector->floordata = this;
	sector->ceilingdata = this;
	m_InterpFloor = sector->SetInterpolation(sector_t::FloorMove, true);
	m_InterpCeiling = sector->SetInterpolation(sector_t::CeilingMove, true);
	m_Type = type;
	m_Crush = crush;
	m_HexenCrush = hexencrush;

	const DVector2 centre = sector->centerspot;
	const double floorZ = CenterFloor(sector);
	const double ceilingZ = sector->ceilingplane.ZatPoint(centre.X, centre.Y);
	if (type == pillarOpen)
	{
		if (floordist == 0)
		{
			vertex_t* spot = nullptr;
			const double lowest = sector->FindLowestFloorSurrounding(&spot);
			const DVector2 at = spot != nullptr ? SpotOf(spot) : centre;
			m_FloorTarget = FloorDistanceAt(sector, lowest, at);
			floordist = sector->floorplane.ZatPoint(at.X, at.Y) - lowest;
		}
		else
		{
			m_FloorTarget = FloorDistanceAt(sector, floorZ - floordist, centre);
		}
		if (ceilingdist == 0)
		{
			vertex_t* spot = nullptr;
			const double highest = sector->FindHighestCeilingSurrounding(&spot);
			const DVector2 at = spot != nullptr ? SpotOf(spot) : centre;
			m_CeilingTarget = CeilingDistanceAt(sector, highest, at);
			ceilingdist = highest - sector->ceilingplane.ZatPoint(at.X, at.Y);
		}
		else
		{
			m_CeilingTarget = CeilingDistanceAt(sector, ceilingZ + ceilingdist, centre);
		}
	}
	else
	{
		double newheight;
		if (floordist == 0)
		{
			newheight = (floorZ + ceilingZ) * 0.5;
			floordist = newheight - floorZ;
		}
		else
		{
			newheight = floorZ + floordist;
		}
		m_FloorTarget = FloorDistanceAt(sector, newheight, centre);
		m_CeilingTarget = CeilingDistanceAt(sector, newheight, centre);
		ceilingdist = ceilingZ - newheight;
	}

	// The longer way at the given speed, the other slower, so both arrive
	// together. Two ways of nothing would divide 0 by 0: both planes take
	// the speed and arrive on the first tic.
	if (floordist == 0 && ceilingdist == 0)
	{
		m_FloorSpeed = m_CeilingSpeed = speed;
	}
	else if (floordist > ceilingdist)
	{
		m_FloorSpeed = speed;
		m_CeilingSpeed = ceilingdist * speed / floordist;
	}
	else
	{
		m_CeilingSpeed = speed;
		m_FloorSpeed = floordist * speed / ceilingdist;
	}
	MoverStartSequence(sector, 1, 0, "Floor");
}

void DPillar::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int type = m_Type;
	::Serialize(arc, "type", type, nullptr);
	::Serialize(arc, "floorspeed", m_FloorSpeed, nullptr);
	::Serialize(arc, "ceilingspeed", m_CeilingSpeed, nullptr);
	::Serialize(arc, "floortarget", m_FloorTarget, nullptr);
	::Serialize(arc, "ceilingtarget", m_CeilingTarget, nullptr);
	::Serialize(arc, "crush", m_Crush, nullptr);
	::Serialize(arc, "hexencrush", m_HexenCrush, nullptr);
	SerializePlaneInterpolation(arc, "interp_floor", m_Sector, sector_t::FloorMove, m_InterpFloor);
	SerializePlaneInterpolation(arc, "interp_ceiling", m_Sector, sector_t::CeilingMove, m_InterpCeiling);
	if (arc.isReading()) m_Type = type == pillarOpen ? pillarOpen : pillarBuild;
}

void DPillar::OnDestroy()
{
	ReleasePlaneInterpolation(m_InterpCeiling);
	ReleasePlaneInterpolation(m_InterpFloor);
	Super::OnDestroy();
}

void DPillar::Tick()
{
	sector_t* sector = m_Sector;
	if (sector == nullptr)
	{
		Destroy();
		return;
	}
	const double oldFloor = sector->floorplane.D;
	const double oldCeiling = sector->ceilingplane.D;
	const int floorDirection = m_Type == pillarBuild ? 1 : -1;
	const EMoveOutcome r = sector->MoveFloor(m_FloorSpeed, m_FloorTarget, m_Crush, floorDirection, m_HexenCrush);
	const EMoveOutcome s = sector->MoveCeiling(m_CeilingSpeed, m_CeilingTarget, m_Crush, -floorDirection, m_HexenCrush);
	if (r == EMoveOutcome::Arrived && s == EMoveOutcome::Arrived)
	{
		SN_StopSequence(sector, 1);
		Destroy();
		return;
	}
	// A blocked plane steps back, the floor down and the ceiling up,
	// whichever way the pillar runs.
	if (r == EMoveOutcome::Blocked) sector->MoveFloor(m_FloorSpeed, oldFloor, -1, -1, m_HexenCrush);
	if (s == EMoveOutcome::Blocked) sector->MoveCeiling(m_CeilingSpeed, oldCeiling, -1, 1, m_HexenCrush);
}

bool EV_DoPillar(FLevelLocals* level, DPillar::EPillar type, line_t* line, int tag, double speed, double height,
	double height2, int crush, bool hexencrush)
{
	bool started = false;
	FSectorTagIterator it(level->tagManager, tag, line);
	for (int index; (index = it.Next()) >= 0;)
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		if (PlaneMoving(sector, sector_t::floor) || PlaneMoving(sector, sector_t::ceiling)) continue;
		const double floorZ = CenterFloor(sector);
		const double ceilingZ = sector->ceilingplane.ZatPoint(sector->centerspot.X, sector->centerspot.Y);
		const bool closed = floorZ == ceilingZ;
		if ((type == DPillar::pillarBuild) == closed) continue;
		if (CreateMover<DPillar>(sector, type, speed, height, height2, crush, hexencrush) != nullptr) started = true;
	}
	return started;
}
