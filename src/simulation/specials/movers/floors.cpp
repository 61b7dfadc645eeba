#include "simulation/specials/movers/floors.h"

#include <cmath>

#include "level/sound_sequences.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "simulation/specials/movers/sector_queries.h"
#include "textures/texture_serializer.h"

IMPLEMENT_CLASS(DFloor, false, false)

namespace
{

// compat_silentinstantfloors: instant floors make their sound as others do.
constexpr uint32_t COMPATF_SILENT_INSTANT_FLOORS = 0x20000;
// A line used or pushed.
constexpr uint32_t UseOrPush = 0x12;

// The first neighbour whose plane (ceiling or floor) stands at height at a
// vertex of the joining line.
sector_t* ModelAtHeight(sector_t* sector, double height, bool ceiling)
{
	for (int i = 0; i < sector->LinesCount; i++)
	{
		line_t* line = sector->Lines[i];
		sector_t* other = line->frontsector == sector ? line->backsector : line->frontsector;
		if (other == nullptr || other == sector) continue;
		const secplane_t& plane = ceiling ? other->ceilingplane : other->floorplane;
		for (const vertex_t* v : { line->v1, line->v2 })
		{
			if (plane.ZatPoint(v->fX(), v->fY()) == height) return other;
		}
	}
	return nullptr;
}

}

void DFloor::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int type = m_Type;
	::Serialize(arc, "type", type, nullptr);
	m_Type = type >= floorLowerToLowest && type <= genFloorChg ? EFloor(type) : floorLowerToLowest;
	::Serialize(arc, "crush", m_Crush, nullptr);
	::Serialize(arc, "direction", m_Direction, nullptr);
	SerializeSpecial(arc, "newspecial", m_NewSpecial);
	::Serialize(arc, "texture", m_Texture, nullptr);
	::Serialize(arc, "floordestdist", m_FloorDestDist, nullptr);
	::Serialize(arc, "speed", m_Speed, nullptr);
	::Serialize(arc, "resetcount", m_ResetCount, nullptr);
	::Serialize(arc, "orgdist", m_OrgDist, nullptr);
	::Serialize(arc, "delay", m_Delay, nullptr);
	::Serialize(arc, "pausetime", m_PauseTime, nullptr);
	::Serialize(arc, "steptime", m_StepTime, nullptr);
	::Serialize(arc, "persteptime", m_PerStepTime, nullptr);
	::Serialize(arc, "crushmode", m_Hexencrush, nullptr);
	::Serialize(arc, "instant", m_Instant, nullptr);
}

void DFloor::StartFloorSound()
{
	MoverStartSequence(m_Sector, 1, 0, "Floor");
}

void DFloor::SetFloorChangeType(sector_t* model, int change)
{
	m_Texture = model->GetTexture(sector_t::floor);
	switch (change & 3)
	{
	case 1:
		m_NewSpecial.Clear();
		m_Type = genFloorChg0;
		break;
	case 2:
		m_Type = genFloorChg;
		break;
	case 3:
		model->GetSpecial(&m_NewSpecial);
		m_Type = genFloorChgT;
		break;
	default:
		break;
	}
}

void DFloor::Tick()
{
	sector_t* sector = m_Sector;
	if (m_Type == buildStair || m_Type == waitStair)
	{
		if (m_ResetCount != 0 && CountDown(m_ResetCount))
		{
			m_Type = resetStair;
			m_Direction = m_Direction >= 1 ? -1 : 1;
			m_FloorDestDist = m_OrgDist;
		}
		if (m_PauseTime != 0)
		{
			CountDown(m_PauseTime);
			return;
		}
		if (m_StepTime != 0 && CountDown(m_StepTime))
		{
			m_PauseTime = m_Delay;
			m_StepTime = m_PerStepTime;
		}
	}
	if (m_Type == waitStair) return;

	const EMoveOutcome outcome = sector->MoveFloor(m_Speed, m_FloorDestDist, m_Crush, m_Direction, m_Hexencrush, m_Instant);
	if (outcome != EMoveOutcome::Arrived) return;

	SN_StopSequence(sector, 1);
	if (m_Type == buildStair) m_Type = waitStair;
	if (m_Type == waitStair && m_ResetCount != 0) return;

	const FTextureID before = sector->GetTexture(sector_t::floor);
	if (m_Direction == 1)
	{
		if (m_Type == genFloorChg0 || m_Type == genFloorChgT || m_Type == donutRaise)
		{
			sector->SetSpecial(&m_NewSpecial);
			sector->SetTexture(sector_t::floor, m_Texture);
		}
		else if (m_Type == genFloorChg)
		{
			sector->SetTexture(sector_t::floor, m_Texture);
		}
	}
	else if (m_Direction == -1)
	{
		if (m_Type == genFloorChg0 || m_Type == genFloorChgT || m_Type == floorLowerAndChange)
		{
			sector->SetSpecial(&m_NewSpecial);
			sector->SetTexture(sector_t::floor, m_Texture);
		}
		else if (m_Type == genFloorChg)
		{
			sector->SetTexture(sector_t::floor, m_Texture);
		}
	}
	if (sector->GetTexture(sector_t::floor) != before) AdjustFloorClip(sector);
	sector->floordata = nullptr;
	StopInterpolation();
	ReleaseStairLock(sector);
	Destroy();
}

bool CreateFloor(FLevelLocals* level, sector_t* sector, DFloor::EFloor type, line_t* line, double speed,
	double height, int crush, int change, bool hexencrush, bool hereticlower)
{
	if (PlaneMoving(sector, sector_t::floor)) return false;
	DFloor* floor = CreateMover<DFloor>(sector);
	if (floor == nullptr) return false;
	floor->m_Type = type;
	floor->m_Crush = crush;
	floor->m_Hexencrush = hexencrush;
	floor->m_ResetCount = 0;
	floor->m_Speed = speed;
	floor->m_OrgDist = sector->floorplane.D;
	floor->m_Instant = false;

	vertex_t* spot = nullptr;
	const DVector2 center = sector->centerspot;
	const auto at = [&](double target, const vertex_t* vertex) { return FloorDistanceAt(sector, target, SpotOf(vertex)); };
	const auto atCenter = [&](double target) { return FloorDistanceAt(sector, target, center); };
	const auto belowLowestCeiling = [&](double gap) {
		// The lowest neighbouring ceiling, unless the sector's own ceiling
		// comes lower.
		const double neighbour = sector->FindLowestCeilingSurrounding(&spot) - gap;
		const double distance = at(neighbour, spot);
		vertex_t* ownSpot = nullptr;
		const double own = sector->FindLowestCeilingPoint(&ownSpot) - gap;
		const double ownDistance = at(own, ownSpot);
		// A plane distance below another's puts the floor higher.
		return distance < ownDistance ? ownDistance : distance;
	};
	switch (type)
	{
	case DFloor::floorLowerToLowest:
		floor->m_Direction = -1;
		floor->m_FloorDestDist = at(sector->FindLowestFloorSurrounding(&spot), spot);
		break;
	case DFloor::floorLowerToNearest:
		floor->m_Direction = -1;
		floor->m_FloorDestDist = at(sector->FindNextLowestFloor(&spot), spot);
		break;
	case DFloor::floorLowerToHighest:
	{
		floor->m_Direction = -1;
		double target = sector->FindHighestFloorSurrounding(&spot);
		const double current = spot != nullptr ? sector->floorplane.ZatPoint(spot->fX(), spot->fY()) : CenterFloor(sector);
		if (hereticlower || current != target) target += height;
		floor->m_FloorDestDist = at(target, spot);
		break;
	}
	case DFloor::floorLowerByValue:
		floor->m_Direction = -1;
		floor->m_FloorDestDist = atCenter(CenterFloor(sector) - height);
		break;
	case DFloor::floorRaiseByValue:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = atCenter(CenterFloor(sector) + height);
		break;
	case DFloor::floorRaiseToHighest:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = at(sector->FindHighestFloorSurrounding(&spot), spot);
		break;
	case DFloor::floorRaiseToNearest:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = at(sector->FindNextHighestFloor(&spot), spot);
		break;
	case DFloor::floorRaiseAndCrush:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = at(sector->FindLowestCeilingPoint(&spot) - 8, spot);
		break;
	case DFloor::floorRaiseAndCrushDoom:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = belowLowestCeiling(8);
		break;
	case DFloor::floorLowerInstant:
		floor->m_Speed = height;
		floor->m_Direction = -1;
		floor->m_FloorDestDist = atCenter(CenterFloor(sector) - height);
		break;
	case DFloor::floorRaiseInstant:
		floor->m_Speed = height;
		floor->m_Direction = 1;
		floor->m_FloorDestDist = atCenter(CenterFloor(sector) + height);
		break;
	case DFloor::floorMoveToValue:
		sector->FindHighestFloorPoint(&spot);
		floor->m_FloorDestDist = at(height, spot);
		floor->m_Direction = sector->floorplane.D < floor->m_FloorDestDist ? -1 : 1;
		break;
	case DFloor::floorRaiseToLowestCeiling:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = belowLowestCeiling(height);
		break;
	case DFloor::floorRaiseByTexture:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = atCenter(CenterFloor(sector) + sector->FindShortestTextureAround());
		break;
	case DFloor::floorLowerAndChange:
	{
		floor->m_Direction = -1;
		const double target = sector->FindLowestFloorSurrounding(&spot);
		floor->m_FloorDestDist = at(target, spot);
		floor->m_Texture = sector->GetTexture(sector_t::floor);
		sector->GetSpecial(&floor->m_NewSpecial);
		if (sector_t* model = sector->FindModelFloorSector(target))
		{
			floor->m_Texture = model->GetTexture(sector_t::floor);
			model->GetSpecial(&floor->m_NewSpecial);
		}
		break;
	}
	case DFloor::floorRaiseAndChange:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = atCenter(CenterFloor(sector) + height);
		if (line != nullptr && line->frontsector != nullptr)
		{
			const FTextureID texture = line->frontsector->GetTexture(sector_t::floor);
			if (texture != sector->GetTexture(sector_t::floor))
			{
				sector->SetTexture(sector_t::floor, texture);
				AdjustFloorClip(sector);
			}
			sector->TransferSpecial(line->frontsector);
		}
		else
		{
			const secspecial_t none;
			sector->SetSpecial(&none);
		}
		break;
	case DFloor::floorRaiseToLowest:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = at(sector->FindLowestFloorSurrounding(&spot), spot);
		break;
	case DFloor::floorRaiseToCeiling:
		floor->m_Direction = 1;
		floor->m_FloorDestDist = at(sector->FindLowestCeilingPoint(&spot) - height, spot);
		break;
	case DFloor::floorLowerToLowestCeiling:
		floor->m_Direction = -1;
		floor->m_FloorDestDist = at(sector->FindLowestCeilingSurrounding(&spot), spot);
		break;
	case DFloor::floorLowerByTexture:
		floor->m_Direction = -1;
		floor->m_FloorDestDist = atCenter(CenterFloor(sector) - sector->FindShortestTextureAround());
		break;
	case DFloor::floorLowerToCeiling:
		floor->m_Direction = -1;
		floor->m_FloorDestDist = at(sector->FindLowestCeilingPoint(&spot) - height, spot);
		break;
	default:
		floor->m_Direction = 0;
		floor->m_FloorDestDist = sector->floorplane.D;
		break;
	}

	// A destination behind the floor, or one step away, is reached at once.
	const double floorD = sector->floorplane.D;
	const double dest = floor->m_FloorDestDist;
	if ((floor->m_Direction == 1 && dest > floorD) || (floor->m_Direction == -1 && dest < floorD) ||
		floor->m_Speed >= std::fabs(floorD - dest))
	{
		floor->StopInterpolation(true);
		floor->m_Instant = true;
	}
	const bool silent = floor->m_Instant && !(level->i_compatflags & COMPATF_SILENT_INSTANT_FLOORS) &&
		!(line != nullptr && (line->activation & UseOrPush) && line->backsector == sector);
	if (!silent) floor->StartFloorSound();

	if (change & 3)
	{
		sector_t* model = nullptr;
		if (change & 4)
		{
			const bool ceilingModel = type == DFloor::floorRaiseToLowestCeiling || type == DFloor::floorRaiseToCeiling ||
				type == DFloor::floorLowerToLowestCeiling || type == DFloor::floorLowerToCeiling;
			model = ModelAtHeight(sector, -floor->m_FloorDestDist, ceilingModel);
		}
		else if (line != nullptr)
		{
			model = line->frontsector;
		}
		if (model != nullptr) floor->SetFloorChangeType(model, change);
	}
	return true;
}

bool EV_DoFloor(FLevelLocals* level, DFloor::EFloor type, line_t* line, int tag, double speed, double height,
	int crush, int change, bool hexencrush, bool hereticlower)
{
	bool started = false;
	FSectorTagIterator it(level->tagManager, tag, line);
	for (int index; (index = it.Next()) >= 0;)
	{
		started |= CreateFloor(level, &level->sectors[unsigned(index)], type, line, speed, height, crush, change,
			hexencrush, hereticlower);
	}
	return started;
}

namespace
{

template <class Match>
void StopFloors(FLevelLocals* level, int tag, line_t* line, Match match)
{
	FSectorTagIterator it(level->tagManager, tag, line);
	for (int index; (index = it.Next()) >= 0;)
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		DThinker* mover = LiveSlot(sector->floordata);
		if (mover == nullptr || !match(mover)) continue;
		SN_StopSequence(sector, 1);
		mover->Destroy();
		sector->floordata = nullptr;
	}
}

}

bool EV_FloorCrushStop(FLevelLocals* level, int tag, line_t* line)
{
	StopFloors(level, tag, line, [](DThinker* mover) {
		return mover->IsKindOf(RUNTIME_CLASS(DFloor)) && static_cast<DFloor*>(mover)->m_Type == DFloor::floorRaiseAndCrush;
	});
	return true;
}

bool EV_StopFloor(FLevelLocals* level, int tag, line_t* line)
{
	StopFloors(level, tag, line, [](DThinker*) { return true; });
	return true;
}

VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_Type, m_Type)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_Crush, m_Crush)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_Hexencrush, m_Hexencrush)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_Instant, m_Instant)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_Direction, m_Direction)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_Texture, m_Texture)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_FloorDestDist, m_FloorDestDist)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_Speed, m_Speed)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_ResetCount, m_ResetCount)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_OrgDist, m_OrgDist)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_Delay, m_Delay)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_PauseTime, m_PauseTime)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_StepTime, m_StepTime)
VELMOR_NATIVE_FIELD_AS(DFloor, DFloor, m_PerStepTime, m_PerStepTime)

VELMOR_NATIVE(FLevelLocals, CreateFloor)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	if (paramCount < 10 || param[1].a == nullptr) NullParam("\"sec\"");
	const int type = param[2].i;
	// A kind from a script outside the table starts nothing.
	if (type < DFloor::floorLowerToLowest || type > DFloor::genFloorChg) return NativeReturnInt(ret, returnCount, 0);
	// The script's eighth argument is the Heretic-lower flag, its ninth the
	// Hexen-crush flag: the reverse of the starter's order.
	return NativeReturnInt(ret, returnCount,
		CreateFloor(self, static_cast<sector_t*>(param[1].a), DFloor::EFloor(type), static_cast<line_t*>(param[3].a),
			param[4].f, param[5].f, param[6].i, param[7].i, param[9].i != 0, param[8].i != 0));
}
