#pragma once
// The software renderer's colormaps: tables of 32 light rows of 256 palette
// indices (row 0 the brightest) that every 8-bit pixel goes through, and
// whose colour, fade and desaturation values the 32-bit drawers read.
// - the colormap table: the level's base colormap (block 0) and every
//   colormap lump of the game data behind it, 8192 bytes each;
// - the dynamic colormaps: one per combination of light colour, fade colour
//   and desaturation, made on demand and shared by the render threads; the
//   first is the normal colormap of the level's plain white light;
// - the software form of the special colormaps (invulnerability and the
//   like).

#include <atomic>
#include <cstdint>

#include "utility/palette_entry.h"
#include "utility/tarray.h"

struct FSWColormap
{
	// 32 rows of 256 entries; row r at maps + 256 × r.
	uint8_t* maps = nullptr;
	PalEntry lightColor = 0xFFFFFFFF;
	PalEntry fadeColor = 0xFF000000;
	// 0..255 (the shade tables carry -1).
	int32_t desaturation = 0;
};

struct FDynamicColormap : FSWColormap
{
	FDynamicColormap() = default;
	FDynamicColormap(const FDynamicColormap&) = delete;
	FDynamicColormap& operator=(const FDynamicColormap&) = delete;

	// Each change rebuilds the table (when it has one) only when a value
	// really changed.
	void ChangeColor(PalEntry color, int desaturate);
	void ChangeFade(PalEntry fade);
	void ChangeColorFade(PalEntry color, PalEntry fade);
	// Computes the 32 rows from the game palette and the three values.
	void BuildLights();
	// Gives every colormap of the list without a table one, built.
	static void RebuildAllLights();

	// The list of all dynamic colormaps, from the normal colormap. Render
	// threads search it without a lock: a record is linked (release) only
	// after all of it is written, and only ever right after the head.
	std::atomic<FDynamicColormap*> next{nullptr};
};

extern FSWColormap colormapTable;
// A copy of the colormap table's bytes as first built, for views that
// ignore the sector colours.
extern FSWColormap fullbrightColormapTable;
extern FDynamicColormap normalColormap;
extern FDynamicColormap fullbrightColormap;
// The base colormap keeps some colours unchanged at every light row.
extern bool normalColormapHasFixedColors;
// One per special colormap; entry 5 serves the inverse-light view.
extern TArray<FSWColormap> swSpecialColormaps;

// Builds the colormap table from COLORMAP (or the palette) and the colormap
// lumps, the normal and full-bright colormaps and the special colormaps.
void InitSWColorMaps();
// The blocks of 32 rows in the colormap table (the base colormap and one per
// colormap lump); 0 before the table is built.
int ColormapTableBlocks();
// Frees every dynamic colormap but the normal one and both tables.
void DeinitSWColorMaps();
// Rebuilds block 0 of the colormap table from the named colormap lump, or
// from the palette when there is none (or it holds fewer than 32 rows, or
// the game data is of the kind that ships "palette.dat" or "blood.pal").
void SetDefaultColormap(const char* name);
// Finds or makes the dynamic colormap of that combination; safe to call
// from every render thread at once.
FDynamicColormap* GetSpecialLights(PalEntry color, PalEntry fade, int desaturate);
