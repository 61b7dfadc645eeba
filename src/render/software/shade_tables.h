#pragma once
// Fixed tables of the software drawers: the 16 shade colormaps of the shaded
// render styles, whose entries are alphas 0..64 rather than palette
// indices, and the identity colormap.

#include <cstdint>

#include "render/software/colormaps.h"

namespace swrenderer
{

// 16 tables of 32 rows of 256 entries.
extern uint8_t shadetables[16 * 32 * 256];
// Record i has table i as its maps.
extern FDynamicColormap ShadeFakeColormap[16];
extern uint8_t identitymap[256];
extern FSWColormap identitycolormap;

// Fills the shade tables, their records and the identity map.
void R_InitShadeMaps();

}
