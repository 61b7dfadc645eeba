#pragma once
// Special colormaps: full-screen colour effects (invulnerability and the
// like) that map the gray level of each pixel to a colour. The table is empty
// until the game's colormap set-up fills it.

#include "utility/palette_entry.h"
#include "utility/tarray.h"

struct FSpecialColormap
{
	PalEntry GrayscaleToColor[256];
};

extern TArray<FSpecialColormap> SpecialColormaps;
