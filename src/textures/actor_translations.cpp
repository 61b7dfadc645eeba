// Colour tables that actor definitions create: blood tints and the special
// colour maps of powerups.

#include <algorithm>
#include <cstring>

#include "textures/palette.h"
#include "textures/special_colormaps.h"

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

int AddSpecialColormap(PalEntry*, float r1, float g1, float b1, float r2, float g2, float b2)
{
	auto component = [](float value) { return uint8_t(std::clamp(value, 0.f, 2.f) * 127.5f); };
	FSpecialColormap map;
	for (int i = 0; i < 256; i++)
	{
		const float level = i / 255.f;
		map.GrayscaleToColor[i] = PalEntry(255, component(r1 + (r2 - r1) * level), component(g1 + (g2 - g1) * level),
			component(b1 + (b2 - b1) * level));
	}
	for (unsigned i = 0; i < SpecialColormaps.Size(); i++)
	{
		if (memcmp(SpecialColormaps[i].GrayscaleToColor, map.GrayscaleToColor, sizeof(map.GrayscaleToColor)) == 0)
		{
			return int(i);
		}
	}
	SpecialColormaps.Push(map);
	return int(SpecialColormaps.Size() - 1);
}
