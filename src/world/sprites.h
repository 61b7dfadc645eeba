#pragma once
// The sprite definitions: sprite numbers index them, savegames store the
// names. The actor compiler fills the names as states use them; the
// renderer's sprite set-up gives each its frames and adds the skins'
// sprites after them.

#include <cstdint>

#include "utility/tarray.h"

class FTextureID;

struct spritedef_t
{
	// Four letters and a terminator.
	char name[5] = {};
	uint8_t numframes = 0;
	// Index of the first frame record (SpriteFrameRecords).
	uint16_t spriteframes = 0;

	// The texture of a frame seen from a rotation slot; rotation -1 picks
	// the slot from the angle (degrees) between the view and the sprite.
	// mirror, when given, receives whether the slot is drawn mirrored;
	// flipAgain mirrors the choice of slot. Texture 0 for a frame the sprite
	// does not have. Built with the frame records by the renderer.
	FTextureID GetSpriteFrame(int frame, int rotation, double angle, bool* mirror, bool flipAgain = false) const;
};

extern TArray<spritedef_t> SpriteDefinitions;

// Index of a sprite name (its first four characters, any case); with add, a
// name not yet known is appended. -1 for an unknown name without add.
int GetSpriteIndex(const char* name, bool add = true);
// Forgets GetSpriteIndex's remembered answer; every rename of a table entry
// calls it, since the answer may name the renamed entry.
void ClearSpriteIndexCache();
// Empties the table down to "TNT1", "----" and "####" (0, 1 and 2).
void ResetSpriteTable();
