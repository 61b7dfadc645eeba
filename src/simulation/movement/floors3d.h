#pragma once
// 3D floors as the map loader declares them: the records of each target
// sector and the control sectors they come from.

#include <cstdint>

#include "level/level_locals.h"

// Bits of F3DFloor::flags.
enum : uint32_t
{
	FF_EXISTS = 0x1,
	FF_BLOCKPLAYERS = 0x2,
	FF_BLOCKMONSTERS = 0x4,
	FF_SOLID = 0x6,
	FF_RENDERSIDES = 0x8,
	FF_RENDERPLANES = 0x200 | 0x400,
	FF_TRANSLUCENT = 0x800,
	FF_FOG = 0x1000,
	FF_SWIMMABLE = 0x20,
	FF_DOUBLESHADOW = 0x10000,
	FF_THISINSIDE = 0x80000000,
};

// Adds a 3D floor with the control sector's planes to the target sector.
void P_Add3DFloor(sector_t* target, sector_t* control, line_t* master, uint32_t flags, int alpha);
// Orders the sector's 3D floors from the highest top down.
void P_Recalculate3DFloors(sector_t* sector);
// Attaches the 3D-middle-texture lines with the line id, or those of the
// sectors with the tag, to the sector's floor (ceiling false) or ceiling.
void P_Attach3dMidtexLinesToSector(sector_t* sector, int lineId, int tag, bool ceiling);
