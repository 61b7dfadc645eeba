#include "simulation/specials/movers/elevators.h"

#include "level/interpolations.h"
#include "level/sound_sequences.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "simulation/specials/movers/sector_queries.h"

IMPLEMENT_CLASS(DElevator, false, true)

IMPLEMENT_POINTERS_START(DElevator)
	IMPLEMENT_POINTER(m_InterpFloor)
	IMPLEMENT_POINTER(m_InterpCeiling)
IMPLEMENT_POINTERS_END

void DElevator::Construct(sector_t* sector)
{
	DMover::Construct(sector);
	sector->floordata = this;
	sector->ceilingdata = this;
	m_InterpFloor = sector->SetInterpolation(sector_t::FloorMove, true);
	m_InterpCeiling = sector->SetInterpolation(sector_t::CeilingMove, true);
}

void DElevator::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int type = m_Type;
	::Serialize(arc, "type", type, nullptr);
	::Serialize(arc, "direction", m_Direction, nullptr);
	::Serialize(arc, "floordestdist", m_FloorDestDist, nullptr);
	::Serialize(arc, "ceilingdestdist", m_CeilingDestDist, nullptr);
	::Serialize(arc, "speed", m_Speed, nullptr);
	SerializePlaneInterpolation(arc, "interp_floor", m_Sector, sector_t::FloorMove, m_InterpFloor);
	SerializePlaneInterpolation(arc, "interp_ceiling", m_Sector, sector_t::CeilingMove, m_InterpCeiling);
	if (arc.isReading())
	{
		m_Type = type >= elevateUp && type <= elevateLower ? EElevator(type) : elevateUp;
	}
}

void DElevator::OnDestroy()
{
	ReleasePlaneInterpolation(m_InterpCeiling);
	ReleasePlaneInterpolation(m_InterpFloor);
	Super::OnDestroy();
}

void DElevator::Tick()
{
	sector_t* sector = m_Sector;
	if (sector == nullptr)
	{
		Destroy();
		return;
	}
	EMoveOutcome outcome;
	if (m_Direction < 0)
	{
		// Down: the floor leads, so the ceiling never comes below it.
		const double oldFloor = sector->floorplane.D;
		outcome = sector->MoveFloor(m_Speed, m_FloorDestDist, -1, m_Direction, false);
		if (outcome == EMoveOutcome::Moving || outcome == EMoveOutcome::Arrived)
		{
			outcome = sector->MoveCeiling(m_Speed, m_CeilingDestDist, -1, m_Direction, false);
			if (outcome == EMoveOutcome::Blocked)
			{
				sector->MoveFloor(m_Speed, oldFloor, -1, -m_Direction, false);
			}
		}
	}
	else
	{
		const double oldCeiling = sector->ceilingplane.D;
		outcome = sector->MoveCeiling(m_Speed, m_CeilingDestDist, -1, m_Direction, false);
		if (outcome == EMoveOutcome::Moving || outcome == EMoveOutcome::Arrived)
		{
			outcome = sector->MoveFloor(m_Speed, m_FloorDestDist, -1, m_Direction, false);
			if (outcome == EMoveOutcome::Blocked)
			{
				sector->MoveCeiling(m_Speed, oldCeiling, -1, -m_Direction, false);
			}
		}
	}
	if (outcome != EMoveOutcome::Arrived) return;
	SN_StopSequence(sector, 1);
	sector->floordata = nullptr;
	sector->ceilingdata = nullptr;
	Destroy();
}

bool EV_DoElevator(FLevelLocals* level, line_t* line, DElevator::EElevator type, double speed, double height, int tag)
{
	if (type == DElevator::elevateCurrent && line == nullptr) return false;
	bool started = false;
	FSectorTagIterator it(level->tagManager, tag, line);
	for (int index; (index = it.Next()) >= 0;)
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		if (PlaneMoving(sector, sector_t::floor) || LiveSlot(sector->ceilingdata) != nullptr) continue;
		DElevator* elevator = CreateMover<DElevator>(sector);
		if (elevator == nullptr) continue;
		started = true;
		elevator->m_Type = type;
		elevator->m_Speed = speed;
		MoverStartSequence(sector, 1, 0, "Floor");

		// The kinds that follow a neighbour measure both planes where the
		// neighbour's height was found.
		const auto toFloorAt = [&](double target, const DVector2& spot) {
			const double room = sector->ceilingplane.ZatPoint(spot.X, spot.Y) - sector->floorplane.ZatPoint(spot.X, spot.Y);
			elevator->m_FloorDestDist = FloorDistanceAt(sector, target, spot);
			elevator->m_CeilingDestDist = CeilingDistanceAt(sector, target + room, spot);
		};
		const auto byValue = [&](double amount) {
			const DVector2 centre = sector->centerspot;
			elevator->m_FloorDestDist = FloorDistanceAt(sector, CenterFloor(sector) + amount, centre);
			elevator->m_CeilingDestDist =
				CeilingDistanceAt(sector, sector->ceilingplane.ZatPoint(centre.X, centre.Y) + amount, centre);
		};
		vertex_t* vertex = nullptr;
		switch (type)
		{
		case DElevator::elevateUp:
		{
			elevator->m_Direction = 1;
			const double target = sector->FindNextHighestFloor(&vertex);
			toFloorAt(target, vertex != nullptr ? SpotOf(vertex) : sector->centerspot);
			break;
		}
		case DElevator::elevateDown:
		{
			elevator->m_Direction = -1;
			const double target = sector->FindNextLowestFloor(&vertex);
			toFloorAt(target, vertex != nullptr ? SpotOf(vertex) : sector->centerspot);
			break;
		}
		case DElevator::elevateCurrent:
		{
			const DVector2 spot = SpotOf(line->v1);
			const sector_t* front = line->frontsector != nullptr ? line->frontsector : sector;
			const double target = front->floorplane.ZatPoint(spot.X, spot.Y);
			toFloorAt(target, spot);
			elevator->m_Direction = sector->floorplane.D < elevator->m_FloorDestDist ? -1 : 1;
			break;
		}
		case DElevator::elevateRaise:
			elevator->m_Direction = 1;
			byValue(height);
			break;
		case DElevator::elevateLower:
			elevator->m_Direction = -1;
			byValue(-height);
			break;
		}
	}
	return started;
}

VELMOR_NATIVE_FIELD_AS(DElevator, DElevator, m_Type, m_Type)
VELMOR_NATIVE_FIELD_AS(DElevator, DElevator, m_Direction, m_Direction)
VELMOR_NATIVE_FIELD_AS(DElevator, DElevator, m_FloorDestDist, m_FloorDestDist)
VELMOR_NATIVE_FIELD_AS(DElevator, DElevator, m_CeilingDestDist, m_CeilingDestDist)
VELMOR_NATIVE_FIELD_AS(DElevator, DElevator, m_Speed, m_Speed)
