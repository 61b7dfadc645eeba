#include "simulation/specials/effects/light_effects.h"

#include <algorithm>
#include <vector>

#include "objects/serializer.h"
#include "simulation/specials/movers/sector_queries.h"
#include "utility/random.h"

IMPLEMENT_CLASS(DLighting, true, false)
IMPLEMENT_CLASS(DFireFlicker, false, false)
IMPLEMENT_CLASS(DFlicker, false, false)
IMPLEMENT_CLASS(DLightFlash, false, false)
IMPLEMENT_CLASS(DStrobe, false, false)
IMPLEMENT_CLASS(DGlow, false, false)
IMPLEMENT_CLASS(DGlow2, false, false)
IMPLEMENT_CLASS(DPhased, false, false)

// The light effects draw on the client's own generators: what they do is
// seen, never fed back into play, so their state is not saved.
static FRandom pr_flicker("Flicker", true);
static FRandom pr_lightflash("LightFlash", true);
static FRandom pr_strobeflash("StrobeFlash", true);
static FRandom pr_fireflicker("FireFlicker", true);

int ClampLight(int64_t light)
{
	return int(std::clamp<int64_t>(light, -32768, 32767));
}

void SetSectorLight(sector_t* sector, int64_t light)
{
	sector->lightlevel = int16_t(ClampLight(light));
}

namespace
{

// A light effect read from a damaged savegame may have no sector; it ends.
bool LostSector(DLighting* effect)
{
	if (effect->m_Sector != nullptr) return false;
	effect->Destroy();
	return true;
}

}

//==========================================================================
// Fire flicker: the light drops by 0 to 48 in steps of 16 every 4 tics,
// never below the darkest neighbour's level plus 16.
//==========================================================================

void DFireFlicker::Construct(sector_t* sector)
{
	DSectorEffect::Construct(sector);
	m_MaxLight = sector->lightlevel;
	m_MinLight = ClampLight(sector->FindMinSurroundingLight(sector->lightlevel) + 16);
	m_Count = 4;
}

void DFireFlicker::Construct(sector_t* sector, int upper, int lower)
{
	DSectorEffect::Construct(sector);
	m_MaxLight = ClampLight(upper);
	m_MinLight = ClampLight(lower);
	m_Count = 4;
}

void DFireFlicker::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "count", m_Count, nullptr);
	::Serialize(arc, "maxlight", m_MaxLight, nullptr);
	::Serialize(arc, "minlight", m_MinLight, nullptr);
}

void DFireFlicker::Tick()
{
	if (LostSector(this)) return;
	if (!CountDown(m_Count)) return;
	const int amount = (pr_fireflicker() & 3) << 4;
	// Compared in int: the light minus the drop may leave the 16-bit range.
	const int light = m_Sector->lightlevel;
	SetSectorLight(m_Sector, light - amount < m_MinLight ? m_MinLight : m_MaxLight - amount);
	m_Count = 4;
}

//==========================================================================
// Flicker: long bright spells, short dark ones.
//==========================================================================

void DFlicker::Construct(sector_t* sector, int upper, int lower)
{
	DSectorEffect::Construct(sector);
	m_MaxLight = ClampLight(upper);
	m_MinLight = ClampLight(lower);
	SetSectorLight(sector, m_MaxLight);
	m_Count = (pr_flicker() & 64) + 1;
}

void DFlicker::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "count", m_Count, nullptr);
	::Serialize(arc, "maxlight", m_MaxLight, nullptr);
	::Serialize(arc, "minlight", m_MinLight, nullptr);
}

void DFlicker::Tick()
{
	if (LostSector(this)) return;
	if (m_Count != 0)
	{
		CountDown(m_Count);
		return;
	}
	if (m_Sector->lightlevel == m_MaxLight)
	{
		SetSectorLight(m_Sector, m_MinLight);
		m_Count = (pr_flicker() & 7) + 1;
	}
	else
	{
		SetSectorLight(m_Sector, m_MaxLight);
		m_Count = (pr_flicker() & 31) + 1;
	}
}

//==========================================================================
// Light flash: random bright and dark times.
//==========================================================================

void DLightFlash::Construct(sector_t* sector)
{
	DSectorEffect::Construct(sector);
	m_MaxLight = sector->lightlevel;
	m_MinLight = sector->FindMinSurroundingLight(sector->lightlevel);
	m_Count = (pr_lightflash() & m_MaxTime) + 1;
}

void DLightFlash::Construct(sector_t* sector, int min, int max)
{
	DSectorEffect::Construct(sector);
	m_MaxLight = ClampLight(max);
	m_MinLight = ClampLight(min);
	m_Count = (pr_lightflash() & m_MaxTime) + 1;
}

void DLightFlash::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "count", m_Count, nullptr);
	::Serialize(arc, "maxlight", m_MaxLight, nullptr);
	::Serialize(arc, "minlight", m_MinLight, nullptr);
	::Serialize(arc, "maxtime", m_MaxTime, nullptr);
	::Serialize(arc, "mintime", m_MinTime, nullptr);
}

void DLightFlash::Tick()
{
	if (LostSector(this)) return;
	if (!CountDown(m_Count)) return;
	// Only the low 8 bits of the times take part in the mask.
	if (m_Sector->lightlevel == m_MaxLight)
	{
		SetSectorLight(m_Sector, m_MinLight);
		m_Count = (pr_lightflash() & (m_MinTime & 255)) + 1;
	}
	else
	{
		SetSectorLight(m_Sector, m_MaxLight);
		m_Count = (pr_lightflash() & (m_MaxTime & 255)) + 1;
	}
}

//==========================================================================
// Strobe: fixed bright and dark times.
//==========================================================================

void DStrobe::Construct(sector_t* sector, int upper, int lower, int upperTics, int lowerTics)
{
	DSectorEffect::Construct(sector);
	m_MaxLight = ClampLight(upper);
	m_MinLight = ClampLight(lower);
	m_BrightTime = upperTics;
	m_DarkTime = lowerTics;
	m_Count = 1;
}

void DStrobe::Construct(sector_t* sector, int upperTics, int lowerTics, bool inSync)
{
	DSectorEffect::Construct(sector);
	m_MaxLight = sector->lightlevel;
	m_MinLight = sector->FindMinSurroundingLight(sector->lightlevel);
	if (m_MinLight == m_MaxLight) m_MinLight = 0;
	m_BrightTime = upperTics;
	m_DarkTime = lowerTics;
	m_Count = inSync ? 1 : (pr_strobeflash() & 7) + 1;
}

void DStrobe::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "count", m_Count, nullptr);
	::Serialize(arc, "minlight", m_MinLight, nullptr);
	::Serialize(arc, "maxlight", m_MaxLight, nullptr);
	::Serialize(arc, "darktime", m_DarkTime, nullptr);
	::Serialize(arc, "brighttime", m_BrightTime, nullptr);
}

void DStrobe::Tick()
{
	if (LostSector(this)) return;
	if (!CountDown(m_Count)) return;
	if (m_Sector->lightlevel == m_MinLight)
	{
		SetSectorLight(m_Sector, m_MaxLight);
		m_Count = m_BrightTime;
	}
	else
	{
		SetSectorLight(m_Sector, m_MinLight);
		m_Count = m_DarkTime;
	}
}

//==========================================================================
// Glow: up and down by 8 a tic between the darkest neighbour and the
// sector's own light.
//==========================================================================

void DGlow::Construct(sector_t* sector)
{
	DSectorEffect::Construct(sector);
	m_MinLight = sector->FindMinSurroundingLight(sector->lightlevel);
	m_MaxLight = sector->lightlevel;
	m_Direction = -1;
}

void DGlow::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "minlight", m_MinLight, nullptr);
	::Serialize(arc, "maxlight", m_MaxLight, nullptr);
	::Serialize(arc, "direction", m_Direction, nullptr);
}

void DGlow::Tick()
{
	if (LostSector(this)) return;
	const int light = m_Sector->lightlevel;
	if (m_Direction == 1)
	{
		if (light + 8 >= m_MaxLight) m_Direction = -1;
		else SetSectorLight(m_Sector, light + 8);
	}
	else
	{
		if (light - 8 <= m_MinLight) m_Direction = 1;
		else SetSectorLight(m_Sector, light - 8);
	}
}

//==========================================================================
// Glow2 and fades.
//==========================================================================

void DGlow2::Construct(sector_t* sector, int start, int end, int tics, bool oneShot)
{
	DSectorEffect::Construct(sector);
	m_Start = ClampLight(start);
	m_End = ClampLight(end);
	m_MaxTics = tics;
	m_Tics = -1;
	m_OneShot = oneShot;
}

void DGlow2::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "start", m_Start, nullptr);
	::Serialize(arc, "end", m_End, nullptr);
	::Serialize(arc, "maxtics", m_MaxTics, nullptr);
	::Serialize(arc, "tics", m_Tics, nullptr);
	::Serialize(arc, "oneshot", m_OneShot, nullptr);
	// The starters never make a glow of no length; one read so from a
	// damaged savegame would divide by zero.
	if (arc.isReading() && m_MaxTics <= 0) m_MaxTics = 1;
}

void DGlow2::Tick()
{
	if (LostSector(this)) return;
	// Wide: a glow as long as an int of tics counts one past it before it
	// turns.
	int64_t tics = int64_t(m_Tics) + 1;
	if (m_Tics >= m_MaxTics)
	{
		if (m_OneShot)
		{
			SetSectorLight(m_Sector, m_End);
			Destroy();
			return;
		}
		std::swap(m_Start, m_End);
		tics -= m_MaxTics;
	}
	m_Tics = int(tics);
	SetSectorLight(m_Sector, m_Start + int64_t(m_End - m_Start) * m_Tics / m_MaxTics);
}

//==========================================================================
// Phased lights and light sequences.
//==========================================================================

void DPhased::Construct(sector_t* sector, int baseLevel, int phase)
{
	DSectorEffect::Construct(sector);
	m_BaseLevel = uint8_t(baseLevel);
	m_Phase = uint8_t(phase);
}

void DPhased::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "baselevel", m_BaseLevel, nullptr);
	::Serialize(arc, "phase", m_Phase, nullptr);
}

void DPhased::Tick()
{
	if (LostSector(this)) return;
	const int base = m_BaseLevel;
	if (m_Phase < 12)
	{
		SetSectorLight(m_Sector, base + (255 - base) * m_Phase / 12);
	}
	else if (m_Phase < 24)
	{
		SetSectorLight(m_Sector, base + (255 - base) * (23 - m_Phase) / 12);
	}
	else
	{
		SetSectorLight(m_Sector, base);
	}
	m_Phase = m_Phase == 0 ? 63 : m_Phase - 1;
}

// The sequence is walked in a loop rather than by recursion: a map may chain
// thousands of sectors, and each step of a recursive walk costs stack.
void DPhased::Propagate()
{
	constexpr int LightSequence = 3;
	constexpr int LightSequenceAlt = 4;
	struct Step
	{
		sector_t* sector;
		DPhased* effect;
	};
	std::vector<Step> steps;
	validcount++;
	sector_t* sector = m_Sector;
	sector_t* previous = nullptr;
	int handedBase = 0;
	while (sector != nullptr && sector->validcount != validcount)
	{
		sector->validcount = validcount;
		const int base = (sector->lightlevel != 0 ? sector->lightlevel : handedBase) & 255;
		DPhased* effect = this;
		if (steps.empty())
		{
			m_BaseLevel = uint8_t(base);
		}
		else
		{
			effect = SpawnLevelThinker<DPhased>(Level, STAT_LIGHT, sector, base, 0);
		}
		steps.push_back({ sector, effect });
		const int wanted = sector->special == LightSequence ? LightSequenceAlt : LightSequence;
		sector_t* next = P_NextSpecialSector(sector, wanted, previous);
		previous = sector;
		handedBase = base;
		sector = next;
	}
	// As the walk's unwinding did: the last step first.
	const int count = int(steps.size());
	for (int index = count - 1; index >= 0; index--)
	{
		const Step& step = steps[size_t(index)];
		if (step.effect != nullptr) step.effect->m_Phase = uint8_t((count - index - 1) * 64 / count);
		step.sector->special = 0;
	}
}
