#include "simulation/specials/sector_effects.h"

#include <algorithm>
#include <cstdint>

#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/sector_heights.h"

void P_SetSectorFriction(FLevelLocals* level, int tag, int amount, bool alterFlag)
{
	// An amount of 100 gives the normal floor's friction; the slope of the
	// line is the one mappers have tuned their ice and mud to.
	// In 64 bits: scripts may pass amounts whose product leaves the int range,
	// which would wrap to a negative friction.
	double friction = double((int64_t(0x1EB8) * amount) / 0x80 + 0xD001) / 65536.;
	friction = std::clamp(friction, 0., 1.);
	const double moveFactor = FrictionToMoveFactor(friction);
	for (int index : SectorsTagged(level, tag))
	{
		sector_t& sector = level->sectors[unsigned(index)];
		sector.friction = friction;
		sector.movefactor = moveFactor;
		if (!alterFlag || friction != 0.90625) sector.Flags |= SECF_FRICTION;
		else sector.Flags &= ~uint32_t(SECF_FRICTION);
	}
}
