#include "simulation/specials/movers/doors.h"

#include <algorithm>

#include "common/audio/sound/sound_engine.h"
#include "level/sound_sequences.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/key_locks.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/player.h"
#include "level/game_serializer.h"
#include "level/tag_iterators.h"
#include "textures/texture_animator.h"
#include "textures/textures.h"
#include "simulation/specials/movers/platforms.h"
#include "simulation/specials/movers/sector_queries.h"

IMPLEMENT_CLASS(DDoor, false, false)
IMPLEMENT_CLASS(DAnimatedDoor, false, false)

namespace
{

// Level compatibility bit of compat_nodoorlight.
constexpr uint32_t COMPATF_NODOORLIGHT = 0x200;
// Activation bits of a push.
constexpr uint32_t PushActivation = 0x210;

// The ceiling's plane distance for a height at a vertex.
double CeilingDistance(const sector_t* sector, double height, const vertex_t* spot)
{
	const secplane_t& plane = sector->ceilingplane;
	const double x = spot != nullptr ? spot->fX() : 0, y = spot != nullptr ? spot->fY() : 0;
	return -(plane.normal.X * x + plane.normal.Y * y + plane.normal.Z * height);
}

// A lift lowers the floor under a door without the door following it.
bool UnderLift(sector_t* sector)
{
	DThinker* mover = LiveSlot(sector->floordata);
	return mover != nullptr && mover->IsKindOf(RUNTIME_CLASS(DPlat)) && static_cast<DPlat*>(mover)->IsLift();
}

bool ActsAsPlayer(AActor* thing)
{
	return thing != nullptr && thing->player != nullptr && thing->player->Bot == nullptr;
}

}

void DDoor::Construct(sector_t* sector, int type, double speed, int delay, int lightTag, int topcountdown)
{
	DMovingCeiling::Construct(sector, true);
	m_Type = EVlDoor(type);
	m_Speed = speed;
	m_TopWait = delay;
	m_TopCountdown = topcountdown;
	m_LightTag = Level != nullptr && (Level->i_compatflags & COMPATF_NODOORLIGHT) ? 0 : lightTag;
	vertex_t* spot = nullptr;
	const auto belowLowest = [&]() {
		const double lowest = sector->FindLowestCeilingSurrounding(&spot);
		return CeilingDistance(sector, lowest - 4, spot);
	};
	switch (m_Type)
	{
	case doorClose:
		m_Direction = -1;
		m_TopDist = belowLowest();
		DoorSound(false);
		break;
	case doorOpen:
	case doorRaise:
		m_Direction = 1;
		m_TopDist = belowLowest();
		if (m_TopDist != sector->ceilingplane.D) DoorSound(true);
		break;
	case doorWaitRaise:
		m_Direction = 2;
		m_TopDist = belowLowest();
		break;
	case doorCloseWaitOpen:
		m_TopDist = sector->ceilingplane.D;
		m_Direction = -1;
		DoorSound(false);
		break;
	case doorWaitClose:
		m_Direction = 0;
		m_Type = doorRaise;
		m_TopDist = sector->ceilingplane.D;
		break;
	}
	SetBottom(UnderLift(sector));
}

void DDoor::SetBottom(bool underLift)
{
	sector_t* sector = m_Sector;
	vertex_t* spot = nullptr;
	const double height = underLift ? sector->FindLowestCeilingPoint(&spot) : sector->FindHighestFloorPoint(&spot);
	m_BotSpot = spot;
	m_BotDist = CeilingDistance(sector, height, spot);
	m_OldFloorDist = sector->floorplane.D;
}

void DDoor::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int type = m_Type;
	::Serialize(arc, "type", type, nullptr);
	m_Type = EVlDoor(type);
	::Serialize(arc, "topdist", m_TopDist, nullptr);
	FLevelLocals* level = Level != nullptr ? Level : ::Level;
	int spot = m_BotSpot != nullptr ? m_BotSpot->index : -1;
	::Serialize(arc, "botspot", spot, nullptr);
	if (arc.isReading())
	{
		m_BotSpot = level != nullptr && unsigned(spot) < level->vertexes.Size() ? &level->vertexes[unsigned(spot)] : nullptr;
	}
	::Serialize(arc, "botdist", m_BotDist, nullptr);
	::Serialize(arc, "oldfloordist", m_OldFloorDist, nullptr);
	::Serialize(arc, "speed", m_Speed, nullptr);
	::Serialize(arc, "direction", m_Direction, nullptr);
	::Serialize(arc, "topwait", m_TopWait, nullptr);
	::Serialize(arc, "topcountdown", m_TopCountdown, nullptr);
	::Serialize(arc, "lighttag", m_LightTag, nullptr);
}

void DDoor::DoorSound(bool raise, bool curseqPlaying) const
{
	sector_t* sector = m_Sector;
	if (sector->Flags & SECF_SILENTMOVE) return;
	const int mode = m_Speed >= 8 ? (raise ? 2 : 3) : (raise ? 0 : 1);
	if (curseqPlaying) return;
	if (sector->seqType >= 0)
	{
		SN_StartSequence(sector, 2, sector->seqType, 1, mode);
		return;
	}
	if (sector->SeqName != NAME_None)
	{
		SN_StartSequence(sector, 2, sector->SeqName.GetChars(), mode);
		return;
	}
	const char* name = "DoorNormal";
	if (gameinfo.gametype & GAME_Heretic) name = "HereticDoor";
	else if (gameinfo.gametype & GAME_Strife)
	{
		name = "DoorSmallMetal";
		for (int i = 0; i < sector->LinesCount; i++)
		{
			const line_t* line = sector->Lines[i];
			if (line->backsector == nullptr || line->sidedef[0] == nullptr) continue;
			const FGameTexture* texture = TexMan.GetGameTexture(line->sidedef[0]->textures[side_t::top].texture);
			const char* upper = texture != nullptr ? texture->GetName().GetChars() : "";
			if (strncasecmp(upper, "DOR", 3) != 0) continue;
			const char kind = char(toupper(upper[3]));
			if (kind == 'S') name = "DoorStone";
			else if (kind == 'M' && toupper(upper[4]) == 'L') name = "DoorLargeMetal";
			else if (kind == 'W') name = toupper(upper[4]) == 'L' ? "DoorLargeWood" : "DoorSmallWood";
		}
	}
	SN_StartSequence(sector, 2, name, mode);
}

void DDoor::FollowLight() const
{
	const double floorD = m_Sector->floorplane.D;
	if (m_LightTag == 0 || m_TopDist == -floorD) return;
	Level->EV_LightTurnOnPartway(m_LightTag, (floorD + m_Sector->ceilingplane.D) / (m_TopDist + floorD));
}

void DDoor::Tick()
{
	sector_t* sector = m_Sector;
	if (sector->floorplane.D != m_OldFloorDist && !UnderLift(sector))
	{
		m_OldFloorDist = sector->floorplane.D;
		m_BotDist = CeilingDistance(sector, sector->floorplane.ZatPoint(m_BotSpot != nullptr ? m_BotSpot->fX() : 0,
			m_BotSpot != nullptr ? m_BotSpot->fY() : 0), m_BotSpot);
	}
	switch (m_Direction)
	{
	case 0:
		if (CountDown(m_TopCountdown))
		{
			if (m_Type == doorRaise)
			{
				m_Direction = -1;
				DoorSound(false);
			}
			else if (m_Type == doorCloseWaitOpen)
			{
				m_Direction = 1;
				DoorSound(true);
			}
		}
		break;
	case 2:
		if (CountDown(m_TopCountdown) && m_Type == doorWaitRaise)
		{
			m_Direction = 1;
			m_Type = doorRaise;
			DoorSound(true);
		}
		break;
	case -1:
	{
		const EMoveOutcome outcome = sector->MoveCeiling(m_Speed, m_BotDist, -1, -1, false);
		FollowLight();
		if (outcome == EMoveOutcome::Arrived)
		{
			SN_StopSequence(sector, 2);
			if (m_Type == doorClose || m_Type == doorRaise)
			{
				sector->ceilingdata = nullptr;
				Destroy();
			}
			else if (m_Type == doorCloseWaitOpen)
			{
				m_Direction = 0;
				m_TopCountdown = m_TopWait;
			}
		}
		else if (outcome == EMoveOutcome::Blocked && m_Type != doorClose)
		{
			m_Direction = 1;
			DoorSound(true);
		}
		break;
	}
	case 1:
	{
		const EMoveOutcome outcome = sector->MoveCeiling(m_Speed, m_TopDist, -1, 1, false);
		FollowLight();
		if (outcome == EMoveOutcome::Arrived)
		{
			SN_StopSequence(sector, 2);
			if (m_Type == doorRaise)
			{
				m_Direction = 0;
				m_TopCountdown = m_TopWait;
			}
			else if (m_Type == doorOpen || m_Type == doorCloseWaitOpen)
			{
				sector->ceilingdata = nullptr;
				Destroy();
			}
		}
		else if (outcome == EMoveOutcome::Blocked && (m_Type == doorRaise || m_Type == doorWaitRaise))
		{
			m_Direction = -1;
			DoorSound(false);
		}
		break;
	}
	default: break;
	}
}

bool EV_DoDoor(FLevelLocals* level, DDoor::EVlDoor type, line_t* line, AActor* thing, int tag, double speed,
	int delay, int lock, int lightTag, bool boomgen, int topcountdown)
{
	if (lock != 0 && !P_CheckKeys(thing, lock, tag != 0)) return false;
	if (tag != 0)
	{
		bool started = false;
		FSectorTagIterator it(level->tagManager, tag);
		for (int index; (index = it.Next()) >= 0;)
		{
			sector_t* sector = &level->sectors[unsigned(index)];
			if (PlaneMoving(sector, sector_t::ceiling)) continue;
			started |= CreateMover<DDoor>(sector, type, speed, delay, lightTag, topcountdown) != nullptr;
		}
		return started;
	}
	if (line == nullptr) return false;
	if (line->sidedef[1] == nullptr || line->backsector == nullptr)
	{
		if (thing != nullptr) S_ActorSoundByName(thing, CHAN_VOICE, 0, "*usefail", 1, 1);
		return false;
	}
	sector_t* sector = line->backsector;
	DThinker* busy = LiveSlot(sector->ceilingdata);
	if (busy == nullptr && !(sector->planes[sector_t::ceiling].Flags & 2))
	{
		return CreateMover<DDoor>(sector, type, speed, delay, lightTag, topcountdown) != nullptr;
	}
	if (busy == nullptr || boomgen || !busy->IsKindOf(RUNTIME_CLASS(DDoor))) return false;
	auto* door = static_cast<DDoor*>(busy);
	if (type != DDoor::doorRaise || door->m_Type != DDoor::doorRaise) return false;
	if (door->m_Direction == -1)
	{
		door->m_Direction = 1;
		door->DoorSound(true);
		return false;
	}
	// A player opening a door that is open sends it back down, unless the
	// door was walked into rather than used.
	if ((line->activation & PushActivation) || !ActsAsPlayer(thing)) return false;
	door->m_Direction = -1;
	door->DoorSound(false, true);
	return true;
}

namespace
{

// The middle part of a door line's front side takes what the upper part
// shows, where the middle has nothing of its own.
void PrepareDoorSide(side_t* side)
{
	side_t::part& upper = side->textures[side_t::top];
	side_t::part& middle = side->textures[side_t::mid];
	if (!middle.texture.isValid()) middle.texture = upper.texture;
	if (middle.xOffset == 0) middle.xOffset = upper.xOffset;
	if (middle.yOffset == 0) middle.yOffset = upper.yOffset;
	if (middle.xScale == 1 && upper.xScale != 0) middle.xScale = upper.xScale;
	if (middle.yScale == 1 && upper.yScale != 0) middle.yScale = upper.yScale;
}

// The front upper texture of a line, invalid without a front side.
FTextureID FrontUpper(const line_t* line)
{
	return line->sidedef[0] != nullptr ? line->sidedef[0]->textures[side_t::top].texture : FTextureID();
}

}

void DAnimatedDoor::Construct(sector_t* sector, line_t* line, int speed, int delay, FDoorAnimation* anim, EADType type)
{
	DMovingCeiling::Construct(sector, false);
	m_DoorAnim = anim;
	m_Line1 = m_Line2 = line;
	const FTextureID upper = FrontUpper(line);
	for (int i = 0; i < sector->LinesCount; i++)
	{
		line_t* other = sector->Lines[i];
		if (other != line && FrontUpper(other) == upper)
		{
			m_Line2 = other;
			break;
		}
	}
	if (m_Line1->sidedef[0] != nullptr) PrepareDoorSide(m_Line1->sidedef[0]);
	if (m_Line2->sidedef[0] != nullptr) PrepareDoorSide(m_Line2->sidedef[0]);

	FGameTexture* texture = upper.isValid() ? TexMan.GetGameTexture(upper) : nullptr;
	const double height = texture != nullptr ? texture->GetDisplayHeight() : 64;
	const double openDist = sector->ceilingplane.D - height * sector->ceilingplane.normal.Z;

	m_Type = type;
	m_Status = type == adClose ? HeldOpen : Opening;
	m_Timer = m_Speed = speed;
	m_Delay = delay;
	m_Frame = 0;
	m_SetBlock1 = (m_Line1->flags & ML_BLOCKING) != 0;
	m_SetBlock2 = (m_Line2->flags & ML_BLOCKING) != 0;
	m_Line1->flags |= ML_BLOCKING;
	m_Line2->flags |= ML_BLOCKING;
	m_BotDist = sector->ceilingplane.D;
	sector->MoveCeiling(2048, openDist, -1, 1, false);
	if (type == adOpenClose && anim != nullptr && anim->OpenSound != NAME_None)
	{
		SN_StartSequence(sector, 4, anim->OpenSound, 1);
	}
}

bool DAnimatedDoor::StartClosing()
{
	sector_t* sector = m_Sector;
	if (sector->touching_thinglist != nullptr)
	{
		return false;
	}
	const double openDist = sector->ceilingplane.D;
	if (sector->MoveCeiling(2048, m_BotDist, 0, -1, false) == EMoveOutcome::Blocked)
	{
		return false;
	}
	// The trial close showed nothing is in the way; the frames close it.
	sector->MoveCeiling(2048, openDist, -1, 1, false);
	m_Line1->flags |= ML_BLOCKING;
	m_Line2->flags |= ML_BLOCKING;
	if (m_DoorAnim->CloseSound != NAME_None)
	{
		SN_StartSequence(sector, 2, m_DoorAnim->CloseSound, 1);
	}
	m_Status = Closing;
	m_Timer = m_Speed;
	return true;
}

void DAnimatedDoor::ShowFrame(int frame)
{
	const FTextureID texture = m_DoorAnim->TextureFrames[frame];
	for (line_t* line : { m_Line1, m_Line2 })
	{
		for (side_t* side : line->sidedef)
		{
			if (side != nullptr) side->textures[side_t::mid].texture = texture;
		}
	}
}

void DAnimatedDoor::Tick()
{
	sector_t* sector = m_Sector;
	if (m_DoorAnim == nullptr || m_Line1 == nullptr || m_Line2 == nullptr)
	{
		Destroy();
		return;
	}
	const auto finish = [&] {
		sector->ceilingdata = nullptr;
		Destroy();
	};
	switch (m_Status)
	{
	case Opening:
		if (!TimerRanOut()) break;
		if (++m_Frame < m_DoorAnim->NumTextureFrames)
		{
			m_Timer = m_Speed;
			ShowFrame(m_Frame);
			break;
		}
		m_Line1->flags &= ~ML_BLOCKING;
		m_Line2->flags &= ~ML_BLOCKING;
		if (m_Delay == 0)
		{
			finish();
			break;
		}
		m_Timer = m_Delay;
		m_Status = HeldOpen;
		break;
	case HeldOpen:
		if ((m_Type == adClose || TimerRanOut()) && !StartClosing())
		{
			m_Timer = m_Delay;
		}
		break;
	case Closing:
		if (!TimerRanOut()) break;
		if (m_Frame > 0)
		{
			m_Frame--;
			m_Timer = m_Speed;
			ShowFrame(m_Frame);
			break;
		}
		sector->MoveCeiling(2048, m_BotDist, -1, -1, false);
		if (!m_SetBlock1) m_Line1->flags &= ~ML_BLOCKING;
		if (!m_SetBlock2) m_Line2->flags &= ~ML_BLOCKING;
		finish();
		break;
	default:
		finish();
		break;
	}
}

void DAnimatedDoor::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "line1", m_Line1, nullptr);
	::Serialize(arc, "line2", m_Line2, nullptr);
	::Serialize(arc, "frame", m_Frame, nullptr);
	::Serialize(arc, "timer", m_Timer, nullptr);
	::Serialize(arc, "botdist", m_BotDist, nullptr);
	::Serialize(arc, "status", m_Status, nullptr);
	::Serialize(arc, "speed", m_Speed, nullptr);
	::Serialize(arc, "delay", m_Delay, nullptr);
	::Serialize(arc, "dooranim", m_DoorAnim, nullptr);
	::Serialize(arc, "setblock1", m_SetBlock1, nullptr);
	::Serialize(arc, "setblock2", m_SetBlock2, nullptr);
	::Serialize(arc, "type", m_Type, nullptr);
	// A damaged savegame: a frame the definition does not have, or no
	// definition at all, ends the door at its next tic.
	// (A door held open stands one past its last frame.)
	if (arc.isReading() && m_DoorAnim != nullptr && (m_Frame < 0 || m_Frame > m_DoorAnim->NumTextureFrames))
	{
		m_DoorAnim = nullptr;
	}
}

bool EV_SlidingDoor(FLevelLocals* level, line_t* line, AActor* actor, int tag, int speed, int delay,
	DAnimatedDoor::EADType type)
{
	if (tag == 0)
	{
		// A manual door is worked from a two-sided line only.
		if (line == nullptr || line->sidedef[1] == nullptr || line->backsector == nullptr)
		{
			return false;
		}
		sector_t* sector = line->backsector;
		if (DThinker* busy = LiveSlot(sector->ceilingdata))
		{
			if (actor == nullptr || actor->player == nullptr) return false;
			if (busy->GetClass() == RUNTIME_CLASS(DAnimatedDoor) &&
				static_cast<DAnimatedDoor*>(busy)->m_Status == DAnimatedDoor::HeldOpen)
			{
				return static_cast<DAnimatedDoor*>(busy)->StartClosing();
			}
			return false;
		}
		if (type == DAnimatedDoor::adClose) return false;
		FDoorAnimation* anim = texAnimator.FindAnimatedDoor(FrontUpper(line));
		if (anim == nullptr) return false;
		CreateMover<DAnimatedDoor>(sector, line, speed, delay, anim, type);
		return true;
	}
	bool started = false;
	FSectorTagIterator it(level->tagManager, tag);
	for (int index; (index = it.Next()) >= 0;)
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		if (DThinker* busy = LiveSlot(sector->ceilingdata))
		{
			if (busy->GetClass() == RUNTIME_CLASS(DAnimatedDoor) &&
				static_cast<DAnimatedDoor*>(busy)->m_Status == DAnimatedDoor::HeldOpen)
			{
				static_cast<DAnimatedDoor*>(busy)->StartClosing();
			}
			continue;
		}
		if (type == DAnimatedDoor::adClose) continue;
		for (int i = 0; i < sector->LinesCount; i++)
		{
			line_t* doorLine = sector->Lines[i];
			if (doorLine->backsector == nullptr) continue;
			FDoorAnimation* anim = texAnimator.FindAnimatedDoor(FrontUpper(doorLine));
			if (anim == nullptr) continue;
			CreateMover<DAnimatedDoor>(sector, doorLine, speed, delay, anim, type);
			started = true;
			break;
		}
	}
	return started;
}

VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_Type, m_Type)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_TopDist, m_TopDist)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_BotDist, m_BotDist)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_OldFloorDist, m_OldFloorDist)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_BotSpot, m_BotSpot)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_Speed, m_Speed)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_Direction, m_Direction)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_TopWait, m_TopWait)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_TopCountdown, m_TopCountdown)
VELMOR_NATIVE_FIELD_AS(DDoor, DDoor, m_LightTag, m_LightTag)
