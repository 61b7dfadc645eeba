#pragma once
// The players' translation table: one table per player slot that recolours
// the palette range a player class draws in the player's colour.

#include <cstdint>

// One run of palette indices that a colour set moves onto other indices.
struct FPlayerColorRange
{
	int RangeStart = 0;
	int RangeEnd = 0;
	int FirstColor = 0;
	int LastColor = 0;
};

// Builds translation (TTABLE_Players, player): with colour-set ranges, each
// run is mapped onto its colours; without, the class's range
// rangeStart..rangeEnd takes on the colour (0xRRGGBB) with the shading of
// the palette. Nothing before the translation tables exist.
void R_BuildPlayerTranslation(int player, uint32_t color, int rangeStart, int rangeEnd,
	const FPlayerColorRange* setRanges = nullptr, int setRangeCount = 0);
