#pragma once
// Colour lookup tables built from the game palette: colour cubes that turn
// a quantised true colour into the nearest palette index, and the palette
// colours pre-scaled at 65 opacity levels and packed so that two of them mix
// with one addition.

#include <atomic>
#include <cstdint>

#include "utility/palette_entry.h"

// Index r × 1024 + g × 32 + b, five bits per channel.
extern uint8_t RGB32k[32 * 32 * 32];
// Index r × 4096 + g × 64 + b, six bits per channel.
extern uint8_t RGB256k[64 * 64 * 64];

// Red in bits 20-29, blue in bits 10-19, green in bits 0-9, each the channel
// times the level (0-64) over 16. Levels i and 64 − i add up to the mix of
// two colours without a carry between the fields.
extern uint32_t AlphaColorPack[65][256];
// Rows 1-63 have the lowest bit of the red and blue fields cleared, which
// leaves room for the carry of a three-way sum.
extern uint32_t* AlphaColorPackCoarse[65];
// The inverted colours (255 − channel), reduced the same way.
extern uint32_t AlphaColorPackInverse[65][256];

constexpr uint32_t AlphaColorPackReduction = 0x3FEFFBFF;

// Fills all five tables; the cubes pick through paletteMatcher, the packed
// tables take the colours of the palette given.
void BuildTransTable(const PalEntry* palette);

// The tables are built when something first needs them, from the palette
// given here: a run that draws nothing (-nodraw) never does, and building
// them was a tenth of its start-up. A run that draws builds them at once
// (EnsureTransTables after the palette), so that the software drawers read
// ready tables; the texture conversions call it themselves.
void DeferTransTable(const PalEntry* palette);
extern std::atomic<bool> TransTablePending;
void BuildPendingTransTable();
inline void EnsureTransTables()
{
	if (TransTablePending.load(std::memory_order_acquire)) BuildPendingTransTable();
}
// RGB256k, built first if it is still pending.
inline const uint8_t* ColorCube256k()
{
	EnsureTransTables();
	return RGB256k;
}
