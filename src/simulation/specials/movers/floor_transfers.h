#pragma once
// Floor transfers: a sector takes a floor texture and special from another
// sector without moving.

#include "level/level_locals.h"

enum class EChange
{
	// From the activating line's front sector.
	FromLine,
	// From the first neighbour whose floor is at this sector's centre floor
	// height.
	FromModel,
};

// Transfers to every sector of the tag; tag 0 means the sectors without a
// tag. True when the tag found a sector, whether or not it changed.
bool EV_DoChange(FLevelLocals* level, line_t* line, EChange changetype, int tag);
