#pragma once
// The light fader of FraggleScript's "fadelight": it moves one sector's light
// toward a level by a fixed step every tic, holding the sector's light slot
// until it gets there.

#include <cstdint>

#include "simulation/specials/effects/light_effects.h"

class DLightLevel : public DLighting
{
	DECLARE_CLASS(DLightLevel, DLighting)
public:
	void Construct(sector_t* sector, int destlevel, int speed);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	void Tick() override;

	uint8_t destlevel = 0;
	uint8_t speed = 0;
};
