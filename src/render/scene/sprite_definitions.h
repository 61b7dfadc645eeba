#pragma once
// The sprite definitions built from the game data at start-up: the frames
// of every sprite with a texture per rotation slot, the player skins, and
// the palette of the other game that skins made for that game are drawn
// with.

#include <cstdint>

#include "world/sprites.h"
#include "world/skins.h"
#include "textures/sprite_frames.h"

struct FVoxelDef;

// Frame letters "A" to "]".
constexpr int MAX_SPRITE_FRAMES = 29;

// One frame while a sprite's lumps are read.
struct spriteframewithrotate : SpriteFrameRecord
{
	// -1 no lump seen yet, 0 one picture for every rotation, 1 pictures per
	// rotation.
	int rotate = -1;
};

// The number of sprite definitions before the skins added theirs.
extern unsigned StandardSpriteCount;
// The other game's palette (0xRRGGBB) and its nearest colours in this
// game's palette, for skins marked othergame.
extern uint8_t ForeignSkinRemap[256];
extern uint32_t ForeignSkinPalette[256];

// Builds the sprite definitions, voxels and skins; run once at start-up,
// after the actor definitions and textures exist.
void R_InitSprites();
// Gives every sprite named so far its frames from the sprite textures and
// the voxel lumps.
void R_InitSpriteDefs();
// Appends a sprite's frames to the frame records; maxFrame is the highest
// frame seen, -1 for none.
void R_InstallSprite(int sprite, spriteframewithrotate* frames, int& maxFrame);
// Puts one sprite texture into the build records: frame and rotation from
// its fifth and sixth characters, and from the seventh and eighth a second
// frame drawn mirrored. A name with bad characters is reported and left out.
void R_AddSpriteTexture(FTextureID texture, const char* name, spriteframewithrotate* frames, int& maxFrame);
// Attaches a voxel to one frame of a sprite, giving the sprite that frame
// first when it has fewer.
void VOX_AddVoxel(int sprite, int frame, FVoxelDef* def);

class PClass;
// A skin entry with the colour range and scale of an actor class's
// defaults, as a skin made for that class starts out.
FPlayerSkin R_PlayerClassLook(const PClass* cls);

// Reads the S_SKIN lumps into PlayerSkins after the player classes' entries.
void R_InitSkins();
// Fills the player classes' own entries of PlayerSkins.
void R_InitPlayerClassSkins();

