#pragma once
// Colour maps of the running game: the special colormaps (full-screen and
// texture colourisations that map the grey level of each pixel onto a colour
// range: invulnerability and the like), the desaturation maps, and the
// custom colormap lumps between the colormap markers of the game data.

#include <cstdint>

#include "console/cvars.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"

struct FSpecialColormap
{
	// Components 0..2: the colour at black and the colour at white.
	float ColorizeStart[3] = {};
	float ColorizeEnd[3] = {};
	// For each palette index, the index that shows its colourised colour.
	uint8_t Colormap[256] = {};
	// For each grey level, the colourised colour (alpha 0).
	PalEntry GrayscaleToColor[256] = {};
};

// Entry 0 is the invulnerability map, 1 to 5 the built-in maps below; more
// are added on demand.
extern TArray<FSpecialColormap> SpecialColormaps;
inline TArray<FSpecialColormap>& colorizeMaps = SpecialColormaps;

enum
{
	INVERSECOLORMAP = 0,
	GOLDCOLORMAP = 1,
	REDCOLORMAP = 2,
	GREENCOLORMAP = 3,
	BLUECOLORMAP = 4,
	REALINVERSECOLORMAP = 5,
};

// Row m (0-30) maps each palette colour to the nearest index of the colour
// desaturated by m/31. The rows are built on the first call, from the
// palette the special colormaps were last made with: only textures that
// blend desaturated ask, and building them was a fiftieth of a start.
const uint8_t* DesaturationMap(int m);

// A colormap lump of the game data; entry 0 is the default colormap.
struct ColormapLumpEntry
{
	// Not terminated when the name has 8 characters.
	char name[8];
	PalEntry blend;
	int32_t lump;
};
extern TArray<ColormapLumpEntry> colormapLumps;

// Adds the map that runs from the start colour at black to the end colour at
// white (components clamped to 0..2), or finds an equal one from entry 1 on;
// returns its number. With a palette the entry's colormap is filled as well.
int AddSpecialColormap(PalEntry* palette, float r1, float g1, float b1, float r2, float g2, float b2);
void UpdateSpecialColormap(PalEntry* palette, int index, float r1, float g1, float b1, float r2, float g2, float b2);
// The six built-in maps, and the palette of the desaturation maps.
void InitSpecialColormaps(PalEntry* palette);

// Rebuilds the lists of colormap lumps and special colormaps from the game
// data and the game palette.
void R_InitColormaps(bool allowCustomColormap = false);
void R_DeinitColormaps();
// Entry 0 from the custom invulnerability colours, or as the inverse map.
void R_UpdateInvulnerabilityColormap();

// R_ColormapNumForName is declared with the palette.
// A value with an alpha byte is a colour already; a colormap number gives
// the lump's average colour; anything else 0.
uint32_t R_BlendForColormap(uint32_t index);

EXTERN_CVAR(Bool, cl_customizeinvulmap)
EXTERN_CVAR(Color, cl_custominvulmapcolor1)
EXTERN_CVAR(Color, cl_custominvulmapcolor2)
