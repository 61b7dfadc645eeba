#pragma once
// Sector light effects: thinkers that change one sector's light every tic
// (flicker, fire flicker, flashes, strobes, glows, fades and phased light
// sequences), all in thinker list 38. The starters that make them, or change
// lights at once, are the level's EV_ light methods (light_starters.cpp).

#include <cstdint>

#include "simulation/specials/movers/sector_effect.h"

// Every light write goes through here: a sector's light is a signed 16-bit
// value. Wide, so that a light and a script's change of it add without
// overflow before the clamp.
int ClampLight(int64_t light);
void SetSectorLight(sector_t* sector, int64_t light);

class DLighting : public DSectorEffect
{
	DECLARE_CLASS(DLighting, DSectorEffect)
};

class DFireFlicker : public DLighting
{
	DECLARE_CLASS(DFireFlicker, DLighting)
public:
	void Construct(sector_t* sector);
	void Construct(sector_t* sector, int upper, int lower);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	int m_Count = 0;
	int m_MaxLight = 0;
	int m_MinLight = 0;
};

class DFlicker : public DLighting
{
	DECLARE_CLASS(DFlicker, DLighting)
public:
	void Construct(sector_t* sector, int upper, int lower);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	int m_Count = 0;
	int m_MaxLight = 0;
	int m_MinLight = 0;
};

class DLightFlash : public DLighting
{
	DECLARE_CLASS(DLightFlash, DLighting)
public:
	void Construct(sector_t* sector);
	void Construct(sector_t* sector, int min, int max);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	int m_Count = 0;
	int m_MaxLight = 0;
	int m_MinLight = 0;
	int m_MaxTime = 64;
	int m_MinTime = 7;
};

class DStrobe : public DLighting
{
	DECLARE_CLASS(DStrobe, DLighting)
public:
	void Construct(sector_t* sector, int upper, int lower, int upperTics, int lowerTics);
	// The dark level is the darkest neighbour's, or 0 when none is darker.
	void Construct(sector_t* sector, int upperTics, int lowerTics, bool inSync);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	int m_Count = 0;
	int m_MinLight = 0;
	int m_MaxLight = 0;
	int m_DarkTime = 0;
	int m_BrightTime = 0;
};

class DGlow : public DLighting
{
	DECLARE_CLASS(DGlow, DLighting)
public:
	void Construct(sector_t* sector);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	int m_MinLight = 0;
	int m_MaxLight = 0;
	// 1 rising, -1 falling.
	int m_Direction = -1;
};

// A glow between two levels over a number of tics; a one-shot glow is a fade
// that ends at its end level.
class DGlow2 : public DLighting
{
	DECLARE_CLASS(DGlow2, DLighting)
public:
	void Construct(sector_t* sector, int start, int end, int tics, bool oneShot);
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	int m_Start = 0;
	int m_End = 0;
	int m_MaxTics = 0;
	int m_Tics = -1;
	bool m_OneShot = false;
};

class DPhased : public DLighting
{
	DECLARE_CLASS(DPhased, DLighting)
public:
	void Construct(sector_t* sector, int baseLevel, int phase);
	// Gives the light sequence that starts at this sector (special 2, then
	// neighbours alternating between 3 and 4) phased lights, each a share
	// of the 64-tic cycle further on, and clears the sequence's specials.
	void Propagate();
	void Serialize(FSerializer& arc) override;
	void Tick() override;

	uint8_t m_BaseLevel = 0;
	uint8_t m_Phase = 0;
};
