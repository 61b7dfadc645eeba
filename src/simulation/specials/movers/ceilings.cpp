#include "simulation/specials/movers/ceilings.h"

#include "level/sound_sequences.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/natives.h"
#include "simulation/specials/movers/sector_queries.h"
#include "textures/texture_serializer.h"

IMPLEMENT_CLASS(DCeiling, false, false)

namespace
{

// A manual ceiling's tag: its sector's number with this bit.
constexpr int ManualCeilingTag = 0x1000000;

// Every ceiling of the level, whatever list holds it.
template <class Visit>
void EachCeiling(FLevelLocals* level, Visit&& visit)
{
	TThinkerIterator<DCeiling> it(level);
	for (DCeiling* ceiling = it.Next(); ceiling != nullptr; ceiling = it.Next()) visit(ceiling);
}

}

void DCeiling::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int type = m_Type, crushMode = m_CrushMode;
	::Serialize(arc, "type", type, nullptr);
	::Serialize(arc, "bottomheight", m_BottomHeight, nullptr);
	::Serialize(arc, "topheight", m_TopHeight, nullptr);
	::Serialize(arc, "speed", m_Speed, nullptr);
	::Serialize(arc, "speed1", m_Speed1, nullptr);
	::Serialize(arc, "speed2", m_Speed2, nullptr);
	::Serialize(arc, "crush", m_Crush, nullptr);
	::Serialize(arc, "silent", m_Silent, nullptr);
	::Serialize(arc, "direction", m_Direction, nullptr);
	::Serialize(arc, "texture", m_Texture, nullptr);
	SerializeSpecial(arc, "newspecial", m_NewSpecial);
	::Serialize(arc, "tag", m_Tag, nullptr);
	// The key's spelling is the savegames'.
	::Serialize(arc, "olddirecton", m_OldDirection, nullptr);
	::Serialize(arc, "crushmode", crushMode, nullptr);
	if (arc.isReading())
	{
		// A damaged savegame's kind or mode outside the tables: a ceiling
		// that never moves, a Doom crusher.
		m_Type = type >= DownByValue && type <= ChangeTextureOnly ? ECeiling(type) : NoTarget;
		m_CrushMode = crushMode >= DoomCrush && crushMode <= SlowCrush ? ECrushMode(crushMode) : DoomCrush;
	}
}

void DCeiling::PlayCeilingSound()
{
	const char* name = m_Silent == 1 ? "CeilingSemiSilent" : m_Silent == 2 ? "Silence" : "CeilingNormal";
	MoverStartSequence(m_Sector, 2, 0, name);
}

void DCeiling::Tick()
{
	sector_t* sector = m_Sector;
	auto finish = [&]() {
		if (m_Type == ChangeZeroSpecial || m_Type == ChangeCopySpecial) sector->SetSpecial(&m_NewSpecial);
		if (m_Type == ChangeZeroSpecial || m_Type == ChangeCopySpecial || m_Type == ChangeTextureOnly)
		{
			sector->SetTexture(sector_t::ceiling, m_Texture);
		}
		SN_StopSequence(sector, 2);
		Destroy();
	};
	auto turn = [&](int direction, double speed) {
		m_Direction = direction;
		m_Speed = speed;
		if (!SN_IsMakingLoopingSound(sector)) PlayCeilingSound();
	};
	switch (m_Direction)
	{
	case 1:
		// Never crushes going up.
		if (sector->MoveCeiling(m_Speed, m_TopHeight, -1, 1, false) != EMoveOutcome::Arrived) return;
		if (m_Type == CrushAndRaise) turn(-1, m_Speed1);
		else finish();
		break;
	case -1:
	{
		const EMoveOutcome outcome = sector->MoveCeiling(m_Speed, m_BottomHeight, m_Crush, -1, m_CrushMode == HexenCrush);
		if (outcome == EMoveOutcome::Blocked)
		{
			if ((m_Type == CrushAndRaise || m_Type == DownAndCrush) && m_CrushMode == SlowCrush) m_Speed = 0.125;
			return;
		}
		if (outcome != EMoveOutcome::Arrived) return;
		if (m_Type == CrushAndRaise || m_Type == CrushRaiseAndStay) turn(1, m_Speed2);
		else finish();
		break;
	}
	default:
		break;
	}
}

bool CreateCeiling(FLevelLocals* level, sector_t* sector, DCeiling::ECeiling type, line_t* line, int tag, double speed,
	double speed2, double height, int crush, int silent, int change, DCeiling::ECrushMode crushmode)
{
	if (PlaneMoving(sector, sector_t::ceiling)) return false;
	DCeiling* ceiling = CreateMover<DCeiling>(sector);
	if (ceiling == nullptr) return false;
	ceiling->m_Speed = ceiling->m_Speed1 = speed;
	ceiling->m_Speed2 = speed2;
	ceiling->m_Silent = silent & ~4;
	ceiling->m_Direction = 0;

	vertex_t* spot = sector->LinesCount > 0 ? sector->Lines[0]->v1 : nullptr;
	const double ceilingZ = spot != nullptr ? sector->ceilingplane.ZatPoint(spot->fX(), spot->fY())
		: sector->ceilingplane.ZatPoint(0., 0.);
	const auto at = [&](double target) { return CeilingDistanceAt(sector, target, SpotOf(spot)); };
	double target = 0;
	auto down = [&](double height) {
		target = height;
		ceiling->m_BottomHeight = at(height);
		ceiling->m_Direction = -1;
	};
	auto up = [&](double height) {
		target = height;
		ceiling->m_TopHeight = at(height);
		ceiling->m_Direction = 1;
	};
	switch (type)
	{
	case DCeiling::CrushAndRaise:
	case DCeiling::CrushRaiseAndStay:
		ceiling->m_TopHeight = sector->ceilingplane.D;
		[[fallthrough]];
	case DCeiling::DownAndCrush:
	case DCeiling::DownToFloor:
		down(sector->FindHighestFloorPoint(&spot) + height);
		break;
	case DCeiling::DownByValue:
		down(ceilingZ - height);
		break;
	case DCeiling::UpByValue:
		up(ceilingZ + height);
		break;
	case DCeiling::ToValue:
		if (height < ceilingZ) down(height);
		else up(height);
		break;
	case DCeiling::DownToHighestNeighbourFloor:
		down(sector->FindHighestFloorSurrounding(&spot) + height);
		break;
	case DCeiling::DownInstant:
		ceiling->m_Speed = height;
		down(ceilingZ - height);
		break;
	case DCeiling::UpInstant:
		ceiling->m_Speed = height;
		up(ceilingZ + height);
		break;
	case DCeiling::UpToNextCeiling:
		up(sector->FindNextHighestCeiling(&spot));
		break;
	case DCeiling::DownToLowestNeighbourCeiling:
		down(sector->FindLowestCeilingSurrounding(&spot));
		break;
	case DCeiling::UpToHighestNeighbourCeiling:
		up(sector->FindHighestCeilingSurrounding(&spot));
		break;
	case DCeiling::DownToHighestNeighbourCeiling:
		down(sector->FindHighestCeilingSurrounding(&spot));
		break;
	case DCeiling::UpToLowestNeighbourCeiling:
		up(sector->FindLowestCeilingSurrounding(&spot));
		break;
	case DCeiling::DownToNextCeiling:
		down(sector->FindNextLowestCeiling(&spot));
		break;
	case DCeiling::UpToHighestNeighbourFloor:
		up(sector->FindHighestFloorSurrounding(&spot));
		break;
	case DCeiling::UpToFloor:
		up(sector->FindHighestFloorPoint(&spot) + height);
		break;
	case DCeiling::UpByShortestUpper:
		up(ceilingZ + sector->FindShortestUpperAround());
		break;
	case DCeiling::DownByShortestUpper:
		down(ceilingZ - sector->FindShortestUpperAround());
		break;
	default:
		// NoTarget and the change kinds given directly: a ceiling that
		// holds its plane until it is stopped.
		break;
	}
	ceiling->m_Tag = tag;
	ceiling->m_Type = type;
	ceiling->m_Crush = crush;
	ceiling->m_CrushMode = crushmode;

	const double distance = ceiling->m_Direction < 0 ? sector->ceilingplane.D - ceiling->m_BottomHeight
		: ceiling->m_TopHeight - sector->ceilingplane.D;
	if (ceiling->m_Speed >= distance)
	{
		ceiling->StopInterpolation(true);
		if (silent & 4) ceiling->m_Silent = 2;
	}

	if (change & 3)
	{
		sector_t* model = nullptr;
		if (change & 4)
		{
			model = type == DCeiling::DownToFloor || type == DCeiling::UpToFloor ? sector->FindModelFloorSector(target)
				: sector->FindModelCeilingSector(target);
		}
		else if (line != nullptr)
		{
			model = line->frontsector;
		}
		if (model != nullptr)
		{
			ceiling->m_Texture = model->GetTexture(sector_t::ceiling);
			switch (change & 3)
			{
			case 1:
				ceiling->m_NewSpecial.Clear();
				ceiling->m_Type = DCeiling::ChangeZeroSpecial;
				break;
			case 2:
				model->GetSpecial(&ceiling->m_NewSpecial);
				ceiling->m_Type = DCeiling::ChangeCopySpecial;
				break;
			default:
				ceiling->m_Type = DCeiling::ChangeTextureOnly;
				break;
			}
		}
	}
	ceiling->PlayCeilingSound();
	return true;
}

bool EV_DoCeiling(FLevelLocals* level, DCeiling::ECeiling type, line_t* line, int tag, double speed, double speed2,
	double height, int crush, int silent, int change, DCeiling::ECrushMode crushmode)
{
	if (tag == 0)
	{
		if (line == nullptr || line->backsector == nullptr) return false;
		sector_t* sector = line->backsector;
		const int manualTag = sector->sectornum | ManualCeilingTag;
		// A manual crusher starts again where it rested.
		ActivateInStasisCeiling(level, manualTag);
		return CreateCeiling(level, sector, type, line, manualTag, speed, speed2, height, crush, silent, change,
			crushmode);
	}
	if (type == DCeiling::CrushAndRaise) ActivateInStasisCeiling(level, tag);
	bool started = false;
	FSectorTagIterator it(level->tagManager, tag);
	for (int index = it.Next(); index >= 0; index = it.Next())
	{
		started |= CreateCeiling(level, &level->sectors[unsigned(index)], type, line, tag, speed, speed2, height, crush,
			silent, change, crushmode);
	}
	return started;
}

void ActivateInStasisCeiling(FLevelLocals* level, int tag)
{
	EachCeiling(level, [&](DCeiling* ceiling) {
		if (ceiling->m_Tag != tag || ceiling->m_Direction != 0) return;
		ceiling->m_Direction = ceiling->m_OldDirection;
		ceiling->PlayCeilingSound();
	});
}

bool EV_CeilingCrushStop(FLevelLocals* level, int tag, bool remove)
{
	bool found = false;
	EachCeiling(level, [&](DCeiling* ceiling) {
		if (ceiling->m_Tag != tag || ceiling->m_Direction == 0) return;
		found = true;
		if (remove)
		{
			ceiling->Destroy();
			return;
		}
		SN_StopSequence(ceiling->m_Sector, 2);
		ceiling->m_OldDirection = ceiling->m_Direction;
		ceiling->m_Direction = 0;
	});
	return found;
}

bool EV_StopCeiling(FLevelLocals* level, int tag, line_t* line)
{
	FSectorTagIterator it(level->tagManager, tag, line);
	for (int index = it.Next(); index >= 0; index = it.Next())
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		DThinker* mover = LiveSlot(sector->ceilingdata);
		if (mover == nullptr) continue;
		SN_StopSequence(sector, 2);
		mover->Destroy();
		sector->ceilingdata = nullptr;
	}
	return true;
}

VELMOR_NATIVE_FIELD_AS(DCeiling, DCeiling, m_Type, m_Type)
VELMOR_NATIVE_FIELD_AS(DCeiling, DCeiling, m_BottomHeight, m_BottomHeight)
VELMOR_NATIVE_FIELD_AS(DCeiling, DCeiling, m_TopHeight, m_TopHeight)
VELMOR_NATIVE_FIELD_AS(DCeiling, DCeiling, m_Speed, m_Speed)
VELMOR_NATIVE_FIELD_AS(DCeiling, DCeiling, m_Speed1, m_Speed1)
VELMOR_NATIVE_FIELD_AS(DCeiling, DCeiling, m_Speed2, m_Speed2)
VELMOR_NATIVE_FIELD_AS(DCeiling, DCeiling, m_CrushMode, m_CrushMode)
VELMOR_NATIVE_FIELD_AS(DCeiling, DCeiling, m_Silent, m_Silent)

VELMOR_NATIVE(DCeiling, getCrush)
{
	VELMOR_NATIVE_SELF(DCeiling);
	return NativeReturnInt(ret, returnCount, self->m_Crush);
}

VELMOR_NATIVE(DCeiling, getDirection)
{
	VELMOR_NATIVE_SELF(DCeiling);
	return NativeReturnInt(ret, returnCount, self->m_Direction);
}

VELMOR_NATIVE(DCeiling, getOldDirection)
{
	VELMOR_NATIVE_SELF(DCeiling);
	return NativeReturnInt(ret, returnCount, self->m_OldDirection);
}

VELMOR_NATIVE(FLevelLocals, CreateCeiling)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	if (paramCount < 11 || param[1].a == nullptr) NullParam("\"sec\"");
	const int type = param[2].i;
	const int crushMode = param[10].i;
	// Kinds and modes come from scripts: one outside the tables starts
	// nothing.
	if (type < DCeiling::DownByValue || type > DCeiling::ChangeTextureOnly || crushMode < DCeiling::DoomCrush ||
		crushMode > DCeiling::SlowCrush)
	{
		return NativeReturnInt(ret, returnCount, 0);
	}
	return NativeReturnInt(ret, returnCount,
		CreateCeiling(self, static_cast<sector_t*>(param[1].a), DCeiling::ECeiling(type), static_cast<line_t*>(param[3].a),
			0, param[4].f, param[5].f, param[6].f, param[7].i, param[8].i, param[9].i, DCeiling::ECrushMode(crushMode)));
}
