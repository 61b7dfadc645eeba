#pragma once
// The sprite table: sprite numbers index it, savegames store the names.

#include "utility/tarray.h"

struct spritedef_t
{
	// Four letters and a terminator.
	char name[5] = {};
};

extern TArray<spritedef_t> sprites;
