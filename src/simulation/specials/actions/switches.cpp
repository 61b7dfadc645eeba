#include "simulation/specials/actions/switches.h"

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "utility/random.h"

IMPLEMENT_CLASS(DActiveButton, false, false)

namespace
{

FRandom pr_switchanim("AnimSwitch");

// Thinker list of the buttons.
constexpr int ButtonStatnum = 100;
// Channel flag of the switch sounds: the sound keeps playing when the side's
// line is out of hearing range.
constexpr int SwitchChannelFlags = 8;
constexpr float SwitchAttenuation = 3.f;

enum : int
{
	Teleport_NewMap = 74,
	Teleport_EndGame = 75,
	Exit_Normal = 243,
	Exit_Secret = 244,
};

uint32_t FrameTime(const FSwitchDef::frame& frame)
{
	uint32_t time = frame.TimeMin;
	if (frame.TimeRnd != 0) time += pr_switchanim.GenRand32() % frame.TimeRnd;
	return time;
}

void PlaySwitchSound(FLevelLocals* level, const DVector2& pos, FSoundID sound, const char* fallback)
{
	const FSoundID id = sound.isvalid() ? sound : GlobalSoundEngine->FindSound(fallback);
	S_Sound(level, TVector3<double>(pos.X, pos.Y, 0), CHAN_VOICE, SwitchChannelFlags, id, 1.f, SwitchAttenuation);
}

DVector2 LineMiddle(const line_t* line)
{
	return DVector2(line->v1->fX() + line->delta.X / 2, line->v1->fY() + line->delta.Y / 2);
}

}

bool P_IsSwitchTexture(FTextureID id)
{
	return texAnimator.FindSwitch(id) != nullptr;
}

bool P_ChangeSwitchTexture(side_t* side, int useAgain, uint8_t special, bool* quest)
{
	if (quest != nullptr) *quest = false;
	if (side == nullptr) return false;
	int part = -1;
	FSwitchDef* definition = nullptr;
	for (int candidate : { side_t::top, side_t::mid, side_t::bottom })
	{
		definition = texAnimator.FindSwitch(side->textures[candidate].texture);
		if (definition != nullptr)
		{
			part = candidate;
			break;
		}
	}
	if (definition == nullptr || definition->NumFrames == 0) return false;
	const bool exit = special == Teleport_NewMap || special == Teleport_EndGame || special == Exit_Normal ||
		special == Exit_Secret;
	side->textures[part].texture = definition->frames[0].Texture;
	line_t* line = side->linedef;
	FLevelLocals* level = line != nullptr && line->frontsector != nullptr ? line->frontsector->Level : ::Level;
	const DVector2 pos = line != nullptr ? LineMiddle(line) : DVector2(0, 0);
	bool pressedAgain = false;
	if ((useAgain || definition->NumFrames > 1) && level != nullptr)
	{
		TThinkerIterator<DActiveButton> it(level);
		for (DActiveButton* button; (button = it.Next()) != nullptr;)
		{
			if (button->m_Side == side)
			{
				button->m_Timer = 1;
				pressedAgain = true;
				break;
			}
		}
		if (!pressedAgain)
		{
			auto* button = Create<DActiveButton>();
			button->Flags |= FlagJustSpawned;
			button->Level = level;
			level->Thinkers.Link(button, ButtonStatnum);
			button->Construct(side, part, definition, pos, useAgain != 0);
		}
	}
	if (!pressedAgain && level != nullptr)
	{
		PlaySwitchSound(level, pos, definition->Sound, exit ? "switches/exitbutn" : "switches/normbutn");
	}
	if (quest != nullptr) *quest = definition->QuestPanel;
	return true;
}

void DActiveButton::Construct(side_t* side, int part, FSwitchDef* definition, const DVector2& pos, bool useAgain)
{
	m_Side = side;
	m_Part = int8_t(part);
	m_SwitchDef = definition;
	m_Pos = pos;
	bFlippable = useAgain;
	bReturning = false;
	m_Frame = 0;
	if (definition->NumFrames <= 1) m_Timer = useAgain ? 35 : 0;
	else m_Timer = FrameTime(definition->frames[0]);
}

bool DActiveButton::FrameMissing() const
{
	const FSwitchDef* current = Current();
	return current == nullptr || m_Frame < -1 || (m_Frame >= 0 && m_Frame >= int(current->NumFrames));
}

bool DActiveButton::AdvanceFrame()
{
	const FSwitchDef* current = Current();
	m_Frame++;
	if (m_Frame < int(current->NumFrames) - 1)
	{
		m_Timer = FrameTime(current->frames[unsigned(m_Frame)]);
		return false;
	}
	if (bFlippable)
	{
		m_Timer = 35;
		return false;
	}
	return true;
}

void DActiveButton::Tick()
{
	// A definition or frame that does not exist (a damaged savegame) ends
	// the button before anything is read past the frames.
	if (m_SwitchDef == nullptr || m_Side == nullptr || FrameMissing())
	{
		Destroy();
		return;
	}
	if (--m_Timer != 0) return;
	if (m_Frame == int(Current()->NumFrames) - 1)
	{
		bReturning = true;
		if (m_SwitchDef->PairDef == nullptr)
		{
			Destroy();
			return;
		}
		m_Frame = -1;
		PlaySwitchSound(Level, m_Pos, m_SwitchDef->PairDef->Sound, "switches/normbutn");
		bFlippable = false;
	}
	const bool finished = AdvanceFrame();
	const FSwitchDef* current = Current();
	if (m_Frame >= 0 && m_Frame < int(current->NumFrames)) m_Side->textures[m_Part].texture = current->frames[unsigned(m_Frame)].Texture;
	if (finished) Destroy();
}

void DActiveButton::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	FLevelLocals* level = Level != nullptr ? Level : ::Level;
	int side = m_Side != nullptr ? m_Side->Index() : -1;
	::Serialize(arc, "side", side, nullptr);
	int part = m_Part;
	::Serialize(arc, "part", part, nullptr);
	int texture = m_SwitchDef != nullptr ? m_SwitchDef->PreTexture.GetIndex() : -1;
	::Serialize(arc, "switchdef", texture, nullptr);
	::Serialize(arc, "frame", m_Frame, nullptr);
	::Serialize(arc, "timer", m_Timer, nullptr);
	::Serialize(arc, "fippable", bFlippable, nullptr);
	// Of a longer saved array only the first two numbers are taken.
	double pos[2] = { m_Pos.X, m_Pos.Y };
	if (arc.BeginArray("pos"))
	{
		const unsigned count = arc.isReading() ? arc.ArraySize() : 2;
		for (unsigned i = 0; i < count && i < 2; i++) ::Serialize(arc, nullptr, pos[i], nullptr);
		arc.EndArray();
	}
	::Serialize(arc, "returning", bReturning, nullptr);
	if (arc.isReading())
	{
		m_Side = level != nullptr && unsigned(side) < level->sides.Size() ? &level->sides[unsigned(side)] : nullptr;
		m_Part = int8_t(part >= 0 && part <= 2 ? part : 0);
		m_SwitchDef = texAnimator.FindSwitch(FTextureID(texture));
		m_Pos = DVector2(pos[0], pos[1]);
	}
}
