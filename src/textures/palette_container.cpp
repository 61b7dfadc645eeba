#include "textures/palette_container.h"

#include <cstring>

#include "filesystem/filesystem.h"

using namespace FileSys;

PaletteContainer GPalette;
FTextureID skyflatnum;

PaletteContainer::PaletteContainer()
{
	// A grey ramp until the game's palette is loaded.
	for (int i = 0; i < 256; i++)
	{
		BaseColors[i][0] = BaseColors[i][1] = BaseColors[i][2] = uint8_t(i);
	}
}

void PaletteContainer::SetPalette(const uint8_t* rgb)
{
	memcpy(BaseColors, rgb, sizeof(BaseColors));
}

namespace
{
int Brightness(const uint8_t* colour)
{
	return colour[0] * 77 + colour[1] * 143 + colour[2] * 36;
}
}

int PaletteContainer::DetermineTranslucency(FileSys::FileReader& reader) const
{
	uint8_t table[65536];
	reader.Seek(0, SEEK_SET);
	if (reader.Read(table, sizeof(table)) != int64_t(sizeof(table))) return 255;

	int white = 0, black = 0;
	for (int i = 1; i < 256; i++)
	{
		if (Brightness(BaseColors[i]) > Brightness(BaseColors[white])) white = i;
		if (Brightness(BaseColors[i]) < Brightness(BaseColors[black])) black = i;
	}
	const int range = Brightness(BaseColors[white]) - Brightness(BaseColors[black]);
	if (range <= 0) return 255;
	// The table is indexed foreground * 256 + background. White drawn over
	// black shows how much of the foreground a blend keeps; black drawn over
	// white shows whether the background is dimmed (a blend) or kept whole
	// (an additive table, which only ever brightens).
	const int overBlack = Brightness(BaseColors[table[white * 256 + black]]) - Brightness(BaseColors[black]);
	const int overWhite = Brightness(BaseColors[table[black * 256 + white]]) - Brightness(BaseColors[black]);
	int alpha = (overBlack * 255 + range / 2) / range;
	if (alpha < 0) alpha = 0;
	if (alpha > 255) alpha = 255;
	const bool additive = overWhite * 16 >= range * 15 && alpha > 0;
	return additive ? -alpha : alpha;
}

int R_ColormapNumForName(const char* name)
{
	if (name == nullptr || name[0] == 0) return 0;
	char shortName[9] = {};
	strncpy(shortName, name, 8);
	const int lump = fileSystem.CheckNumForName(shortName, ns_colormaps);
	if (lump < 0) return 0;
	int number = 0;
	for (int i = 0; i <= lump; i++)
	{
		if (fileSystem.GetFileNamespace(i) == ns_colormaps) number++;
	}
	return number;
}
