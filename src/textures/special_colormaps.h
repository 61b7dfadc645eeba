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

// Adds the map that runs from the start colour at black to the end colour at
// white (components 0..2), or finds an equal one; returns its index.
int AddSpecialColormap(PalEntry* palette, float r1, float g1, float b1, float r2, float g2, float b2);
