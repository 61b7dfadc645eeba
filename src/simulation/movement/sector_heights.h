#pragma once
// Heights of the floors and ceilings around a point, looked up through
// sector portals and solid 3D floors, and the friction of a sector's planes.

#include "console/cvars.h"
#include "level/level_locals.h"

struct F3DFloor;

// The nearest floor at or below z + steph at (x, y): a solid 3D floor's top,
// else the sector's floor, followed down through floor portals unless flags
// has 0x10. outsec and outffloor may be null.
double NextLowestFloorAt(sector_t* sector, double x, double y, double z, int flags, double steph, sector_t** outsec,
	F3DFloor** outffloor);
// The nearest ceiling above bottomz, found the same way upward.
double NextHighestCeilingAt(sector_t* sector, double x, double y, double bottomz, double topz, int flags,
	sector_t** outsec, F3DFloor** outffloor);
// The floor (ceiling) reached by following every floor (ceiling) portal.
double LowestFloorAt(sector_t* sector, double x, double y, sector_t** outsec);
double HighestCeilingAt(sector_t* sector, double x, double y, sector_t** outsec);

// The friction of the sector's plane (0 floor, 1 ceiling); movefactor may be
// null.
double GetFriction(const sector_t* sector, int plane, double* movefactor);
// The move factor that goes with a friction. Kept in the header so that the
// cross-built arithmetic check compiles the very code the game runs.
inline double FrictionToMoveFactor(double friction)
{
	// In 16.16 units. The two lines meet at the normal floor, friction
	// 0xE800 with move factor 0x800, which the upper one gives exactly.
	const double fixedFriction = friction * 65536;
	double factor;
	if (fixedFriction < 0xE800) factor = ((fixedFriction - 0xDB34) * 0xA / 0x80) / 65536.;
	else factor = ((0x10092 - fixedFriction) * 0x400 / 0x1100 + 0x238) / 65536.;
	return factor > 1 / 2048. ? factor : 1 / 2048.;
}
