#pragma once
// Re-fitting the actors of a sector after one of its planes moved.

#include "level/level_locals.h"

// floorOrCeiling: 0 floor, 1 ceiling, 2 both (a solid middle texture moved).
// True when an actor blocked the move.
bool P_ChangeSector(sector_t* sector, int crunch, double amount, int floorOrCeiling, bool isReset, bool instant = false);

// Until the sector change pass exists no actor is moved and none blocks a
// plane; tests that need a blocked plane answer through this hook.
extern bool (*ChangeSectorHook)(sector_t* sector, int crunch, double amount, int floorOrCeiling, bool isReset,
	bool instant);
