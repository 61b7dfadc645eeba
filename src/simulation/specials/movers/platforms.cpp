#include "simulation/specials/movers/platforms.h"

#include "level/sound_sequences.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/natives.h"
#include "simulation/specials/movers/sector_queries.h"
#include "utility/random.h"

IMPLEMENT_CLASS(DPlat, false, false)

namespace
{

FRandom pr_doplat("DoPlat");

// The floor plane flag that keeps a plane busy for good.
constexpr int PlaneBlocked = 2;

// The floor plane distance for a height, on the plane's own slope at the
// sector's centre.
double FloorDistance(const sector_t* sector, double height)
{
	const secplane_t& plane = sector->floorplane;
	return -(plane.normal.X * sector->centerspot.X + plane.normal.Y * sector->centerspot.Y + plane.normal.Z * height);
}

void ClearSectorSpecial(sector_t* sector)
{
	const secspecial_t none;
	sector->SetSpecial(&none);
}

bool Lower(double distance, double than)
{
	// Plane distances grow as a floor goes down.
	return distance > than;
}

}

void DPlat::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int type = m_Type, status = m_Status, oldStatus = m_OldStatus;
	::Serialize(arc, "type", type, nullptr);
	::Serialize(arc, "speed", m_Speed, nullptr);
	::Serialize(arc, "low", m_Low, nullptr);
	::Serialize(arc, "high", m_High, nullptr);
	::Serialize(arc, "wait", m_Wait, nullptr);
	::Serialize(arc, "count", m_Count, nullptr);
	::Serialize(arc, "status", status, nullptr);
	::Serialize(arc, "oldstatus", oldStatus, nullptr);
	::Serialize(arc, "crush", m_Crush, nullptr);
	::Serialize(arc, "tag", m_Tag, nullptr);
	if (arc.isReading())
	{
		// A damaged savegame's kind or status outside the tables acts as a
		// lift that rests until it is started again.
		m_Type = type >= platPerpetualRaise && type <= platRaiseAndStayLockout ? EPlatType(type) : platToggle;
		m_Status = status >= up && status <= in_stasis ? EPlatState(status) : in_stasis;
		m_OldStatus = oldStatus >= up && oldStatus <= in_stasis ? EPlatState(oldStatus) : up;
	}
}

void DPlat::PlayPlatSound(const char* sound)
{
	MoverStartSequence(m_Sector, 1, 0, sound);
}

void DPlat::Tick()
{
	sector_t* sector = m_Sector;
	switch (m_Status)
	{
	case up:
	{
		const EMoveOutcome outcome = sector->MoveFloor(m_Speed, m_High, m_Crush, 1, false);
		if (outcome == EMoveOutcome::Blocked && m_Crush == -1)
		{
			m_Count = m_Wait;
			m_Status = down;
			PlayPlatSound(GetSoundByType());
		}
		else if (outcome == EMoveOutcome::Arrived)
		{
			SN_StopSequence(sector, 1);
			if (m_Type == platToggle)
			{
				m_OldStatus = m_Status;
				m_Status = in_stasis;
				break;
			}
			m_Count = m_Wait;
			m_Status = waiting;
			switch (m_Type)
			{
			case platRaiseAndStayLockout:
				sector->planes[sector_t::floor].Flags |= PlaneBlocked;
				[[fallthrough]];
			case platDownWaitUpStay:
			case platDownWaitUpStayStone:
			case platDownByValue:
			case platUpByValueStay:
			case platRaiseAndStay:
			case platDownToNearestFloor:
			case platDownToLowestCeiling:
				Destroy();
				return;
			default:
				break;
			}
		}
		break;
	}
	case down:
	{
		const EMoveOutcome outcome = sector->MoveFloor(m_Speed, m_Low, -1, -1, false);
		if (outcome == EMoveOutcome::Arrived)
		{
			SN_StopSequence(sector, 1);
			if (m_Type == platToggle)
			{
				m_OldStatus = m_Status;
				m_Status = in_stasis;
			}
			else
			{
				m_Count = m_Wait;
				m_Status = waiting;
				if (m_Type == platUpWaitDownStay || m_Type == platUpNearestWaitDownStay || m_Type == platUpByValue)
				{
					Destroy();
					return;
				}
			}
		}
		else if (outcome == EMoveOutcome::Blocked && m_Crush < 0 && m_Type != platToggle)
		{
			m_Count = m_Wait;
			m_Status = up;
			PlayPlatSound(GetSoundByType());
		}
		// These kinds never travel down.
		if (m_Type == platUpByValueStay || m_Type == platRaiseAndStay || m_Type == platRaiseAndStayLockout)
		{
			Destroy();
		}
		break;
	}
	case waiting:
		if (m_Count > 0 && --m_Count == 0)
		{
			m_Status = sector->floorplane.D == m_Low ? up : down;
			if (m_Type == platToggle) SN_StartSequence(sector, 1, "Silence", 0);
			else PlayPlatSound(GetSoundByType());
		}
		break;
	case in_stasis:
		break;
	}
}

void DPlat::Reactivate()
{
	if (m_Type == platToggle) m_Status = m_OldStatus == up ? down : up;
	else m_Status = m_OldStatus;
}

void DPlat::Stop()
{
	m_OldStatus = m_Status;
	m_Status = in_stasis;
}

bool EV_DoPlat(FLevelLocals* level, int tag, line_t* line, DPlat::EPlatType type, double height, double speed,
	int delay, int lip, int change)
{
	// Scripts may pass any kind: one outside the table starts nothing.
	if (type < DPlat::platPerpetualRaise || type > DPlat::platRaiseAndStayLockout) return false;
	bool started = false;
	if (tag != 0 && (type == DPlat::platPerpetualRaise || type == DPlat::platToggle))
	{
		ActivateInStasisPlat(level, tag);
		if (type == DPlat::platToggle) started = true;
	}
	FSectorTagIterator it(level->tagManager, tag, line);
	for (int index; (index = it.Next()) >= 0;)
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		if (PlaneMoving(sector, sector_t::floor)) continue;
		DPlat* plat = CreateMover<DPlat>(sector);
		if (plat == nullptr) continue;
		plat->m_Tag = tag;
		plat->m_Type = type;
		plat->m_Crush = -1;
		plat->m_Speed = speed;
		plat->m_Wait = delay;
		plat->m_Low = sector->floorplane.D;
		if (change != 0)
		{
			if (line != nullptr && line->frontsector != nullptr &&
				sector->GetTexture(sector_t::floor) != line->frontsector->GetTexture(sector_t::floor))
			{
				sector->SetTexture(sector_t::floor, line->frontsector->GetTexture(sector_t::floor));
				AdjustFloorClip(sector);
			}
			if (change == 1) ClearSectorSpecial(sector);
		}
		started = true;

		const double floorD = sector->floorplane.D;
		// Never above (low) or below (high) the floor where it is now.
		const auto lowNotAbove = [&](double height) {
			const double distance = FloorDistance(sector, height);
			return Lower(distance, floorD) ? distance : floorD;
		};
		const auto highNotBelow = [&](double height) {
			const double distance = FloorDistance(sector, height);
			return Lower(distance, floorD) ? floorD : distance;
		};
		const char* sequence = "Platform";
		switch (type)
		{
		case DPlat::platRaiseAndStay:
		case DPlat::platRaiseAndStayLockout:
			plat->m_High = FloorDistance(sector, sector->FindNextHighestFloor());
			plat->m_Status = DPlat::up;
			sequence = "Floor";
			break;
		case DPlat::platUpByValue:
		case DPlat::platUpByValueStay:
			plat->m_High = FloorDistance(sector, CenterFloor(sector) + height);
			plat->m_Status = DPlat::up;
			sequence = "Floor";
			break;
		case DPlat::platDownByValue:
			plat->m_Low = FloorDistance(sector, CenterFloor(sector) - height);
			plat->m_High = floorD;
			plat->m_Status = DPlat::down;
			sequence = "Floor";
			break;
		case DPlat::platDownWaitUpStay:
		case DPlat::platDownWaitUpStayStone:
			plat->m_Low = lowNotAbove(sector->FindLowestFloorSurrounding() + lip);
			plat->m_High = floorD;
			plat->m_Status = DPlat::down;
			if (type == DPlat::platDownWaitUpStayStone) sequence = "Floor";
			break;
		case DPlat::platUpNearestWaitDownStay:
			plat->m_High = highNotBelow(sector->FindNextHighestFloor());
			plat->m_Status = DPlat::up;
			break;
		case DPlat::platUpWaitDownStay:
			plat->m_High = highNotBelow(sector->FindHighestFloorSurrounding());
			plat->m_Status = DPlat::up;
			break;
		case DPlat::platPerpetualRaise:
			plat->m_Low = lowNotAbove(sector->FindLowestFloorSurrounding() + lip);
			plat->m_High = highNotBelow(sector->FindHighestFloorSurrounding());
			plat->m_Status = (pr_doplat() & 1) != 0 ? DPlat::up : DPlat::down;
			break;
		case DPlat::platToggle:
			plat->m_Crush = 10;
			plat->m_Low = FloorDistance(sector, sector->FindLowestCeilingPoint());
			plat->m_High = floorD;
			plat->m_Status = DPlat::down;
			sequence = nullptr;
			break;
		case DPlat::platDownToNearestFloor:
			plat->m_Low = FloorDistance(sector, sector->FindNextLowestFloor() + lip);
			plat->m_High = floorD;
			plat->m_Status = DPlat::down;
			break;
		case DPlat::platDownToLowestCeiling:
			plat->m_Low = lowNotAbove(sector->FindLowestCeilingSurrounding());
			plat->m_High = floorD;
			plat->m_Status = DPlat::down;
			break;
		}
		if (sequence != nullptr) plat->PlayPlatSound(sequence);
		else SN_StartSequence(sector, 1, "Silence", 0);
		if (type == DPlat::platRaiseAndStay || type == DPlat::platRaiseAndStayLockout) ClearSectorSpecial(sector);
	}
	return started;
}

void ActivateInStasisPlat(FLevelLocals* level, int tag)
{
	TThinkerIterator<DPlat> it(level);
	for (DPlat* plat; (plat = it.Next()) != nullptr;)
	{
		if (plat->m_Tag == tag && plat->m_Status == DPlat::in_stasis) plat->Reactivate();
	}
}

void EV_StopPlat(FLevelLocals* level, int tag, bool remove)
{
	TThinkerIterator<DPlat> it(level);
	for (DPlat* plat; (plat = it.Next()) != nullptr;)
	{
		if (plat->m_Tag != tag || plat->m_Status == DPlat::in_stasis) continue;
		if (remove) plat->Destroy();
		else plat->Stop();
	}
}

VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_Speed, m_Speed)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_Low, m_Low)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_High, m_High)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_Wait, m_Wait)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_Count, m_Count)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_Status, m_Status)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_OldStatus, m_OldStatus)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_Crush, m_Crush)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_Tag, m_Tag)
VELMOR_NATIVE_FIELD_AS(DPlat, DPlat, m_Type, m_Type)
