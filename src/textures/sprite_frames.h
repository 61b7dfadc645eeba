#pragma once
// The sprite-frame records: one per frame of each sprite, from the sprite
// definition's first-frame index on, filled by the renderer's sprite set-up;
// before them, the rotation sets the texture loading made for Build tiles.
// They name texture ids, so they go with the texture table.

#include <cstdint>

#include "textures/textures.h"
#include "utility/tarray.h"

struct FVoxelDef;

struct SpriteFrameRecord
{
	// A voxel model drawn in place of the pictures; null for none.
	FVoxelDef* Voxel = nullptr;
	// One texture per rotation slot: the 8 classic rotations in the even
	// slots, the in-between directions in the odd ones; all alike for a
	// frame without rotations.
	FTextureID Texture[16];
	// Bit n: slot n is drawn mirrored.
	uint16_t Flip = 0;
};

extern TArray<SpriteFrameRecord> SpriteFrameRecords;
