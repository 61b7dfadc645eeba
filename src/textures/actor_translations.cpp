// Colour tables that actor definitions create: blood tints.

#include <algorithm>
#include <cstring>

#include "textures/palette.h"

FTranslationID CreateBloodTranslation(PalEntry color)
{
	if (GPalette.NumTranslationTables() <= unsigned(TTABLE_Blood))
	{
		return FTranslationID();
	}
	// Blood sprites are red ramps; each entry keeps its brightness and takes
	// the hue of the colour.
	FRemapTable remap;
	remap.MakeIdentity();
	for (int i = 1; i < 256; i++)
	{
		const PalEntry source = GPalette.GameColors[i];
		const int gray = (source.r * 77 + source.g * 143 + source.b * 37) >> 8;
		const int r = color.r * gray / 255;
		const int g = color.g * gray / 255;
		const int b = color.b * gray / 255;
		remap.IndexMap[i] = uint8_t(BestColor(GPalette.GameColors, r, g, b));
		remap.TargetColors[i] = PalEntry(255, uint8_t(r), uint8_t(g), uint8_t(b));
	}
	return GPalette.StoreTranslation(TTABLE_Blood, &remap);
}
