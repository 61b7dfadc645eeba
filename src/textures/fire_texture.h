#pragma once
// A 64 x 128 texture whose pixels come from a small flame simulation: heat
// rises from a fully hot bottom row, drifts sideways at random and cools as
// it rises; each heat value is shown through a palette of up to 256 colours.

#include <cstdint>

#include "textures/textures.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"

class FireTexture : public FTexture
{
public:
	FireTexture();

	// The colours of heat values 0 .. count - 1; the bottom row becomes the
	// hottest. An empty list leaves every texel cold (0) and shows nothing.
	void SetPalette(const TArray<PalEntry>& colors);
	// One step of the simulation.
	void Update();

	FBitmap GetBgraBitmap(const PalEntry* remap, int* trans = nullptr) override;
	TArray<uint8_t> Get8BitPixels(bool alphatex) override;

	// Heat values row by row (x + y × width).
	const TArray<uint8_t>& GetHeat() const { return Image; }

private:
	TArray<uint8_t> Image;
	TArray<PalEntry> Palette;
};
