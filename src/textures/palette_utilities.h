#pragma once
// Work on 256-colour palettes: the perceptual nearest-colour search, blending,
// remaps between palettes, freeing index 0 for transparency, and the average
// colour of a block of pixels.

#include <cstdint>

#include "utility/palette_entry.h"

// Nearest entry of first .. end - 1 by the sum of (|delta| / 255)^exponent
// over the channels; with reverse the last of equally near entries wins.
int PTM_BestColor(const uint32_t* palette, int r, int g, int b, bool reverse, float exponent, int first, int end);

// amount 0 copies, 256 fills with (r, g, b) and alpha 0; anything between
// mixes each channel, leaving the destination's alpha bytes alone.
void DoBlending(const PalEntry* from, PalEntry* to, int count, int r, int g, int b, int amount);

// remap[i] = the game palette index of the same or nearest colour of each
// foreign colour; indices whose usable flag is 0 map to 0. Index 0 of the game
// palette is never a target.
void MakeRemap(const uint32_t* basePalette, const uint32_t* colors, uint8_t* remap, const uint8_t* usable, int count);

// An identity remap that frees index 0 for transparency: a twin of entry 0's
// colour takes its pixels, or else two equal colours are merged and the freed
// one takes entry 0's colour (which changes the palette).
void MakeGoodRemap(uint32_t* palette, uint8_t* remap, const uint8_t* lastColormap = nullptr);

// The per-channel average of BGRA words; when maximum is not 0 the brightest
// channel is scaled up to it. No pixels give white with alpha 0.
PalEntry averageColor(const uint32_t* data, int size, int maxout);

// Reads up to 256 colours (768 bytes of red, green, blue) from a PNG's PLTE,
// a "JASC-PAL" text palette or raw PLAYPAL-style bytes; returns the number of
// colours read, 0 for a negative lump number (the buffer stays as it was).
int ReadPalette(int lumpnum, uint8_t* buffer);
