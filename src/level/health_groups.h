#pragma once
// The shared pools of health of destructible geometry: lines and sector
// planes with one group number take damage together.

#include "utility/tarray.h"

struct line_t;
struct sector_t;

struct FHealthGroup
{
	// Sectors with a floor or ceiling in the group, each once.
	TArray<sector_t*> sectors;
	TArray<line_t*> lines;
	int health = 0;
	int id = 0;
};
