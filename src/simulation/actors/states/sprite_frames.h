#pragma once
// The sprite-frame records: one per frame of each sprite, from the sprite
// table's first-frame index on. The renderer's sprite set-up fills them.

#include <cstdint>

#include "textures/textures.h"
#include "utility/tarray.h"

struct spriteframe_t
{
	// One texture per rotation; all alike for a sprite without rotations.
	FTextureID Texture[16];
	// Bit n: rotation n is drawn mirrored.
	uint16_t Flip = 0;
};

extern TArray<spriteframe_t> SpriteFrames;
