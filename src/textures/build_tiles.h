#pragma once
// Pictures of the Build engine's game data: numbered tile archives
// ("tiles000.art" ...) next to a "palette.dat", loaded as textures named by
// folder and tile number, with their animations and rotation sets.

#include <cstddef>
#include <cstdint>

#include "textures/image.h"
#include "utility/tarray.h"

struct FRemapTable;

// One tile; its pixels (column by column) and translation belong to the tile
// loader and outlive the image.
class FBuildTexture : public FImageSource
{
public:
	FBuildTexture(const char* name, int tileNumber, const uint8_t* pixels, FRemapTable* translation, int width,
		int height, int left, int top);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

private:
	const uint8_t* RawPixels;
	FRemapTable* Translation;
};

// The texture manager's custom-texture step: every newest "palette.dat" of
// the game data with the tile archives of its folder in the same file.
void InitBuildTiles();

// The textures of one archive, named "<prefix>BTILnnnn"; the archive must
// outlive them. Nothing is added for an archive of another version, an
// inverted tile range, or one whose header promises more bytes than it
// holds. Returns the number of textures added.
int AddTiles(const char* prefix, const TArray<uint8_t>& archive, FRemapTable* translation);
