#pragma once
// The sprite table: sprite numbers index it, savegames store the names.

#include <cstdint>

#include "utility/tarray.h"

struct spritedef_t
{
	// Four letters and a terminator.
	char name[5] = {};
	uint8_t numframes = 0;
	// Index of the first frame record.
	uint16_t spriteframes = 0;
};

extern TArray<spritedef_t> sprites;

// Index of a sprite name (its first four characters, any case); with add, a
// name not yet known is appended. -1 for an unknown name without add.
int GetSpriteIndex(const char* name, bool add = true);
// Empties the table down to "TNT1", "----" and "####" (0, 1 and 2).
void ResetSpriteTable();
