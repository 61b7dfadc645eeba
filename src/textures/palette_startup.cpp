#include <algorithm>
#include <cstring>

#include "filesystem/filesystem.h"
#include "textures/color_tables.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/special_colormaps.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace
{
// 32 light levels of 256 entries.
constexpr int ColormapLevels = 32;
constexpr int ColormapSize = ColormapLevels * 256;
} // namespace

void InitPalette()
{
	const int playpal = fileSystem.CheckNumForName("PLAYPAL");
	if (playpal < 0)
	{
		I_Error("InitPalette: the game data has no PLAYPAL lump");
	}
	{
		// A PNG or a JASC text palette carries its own size; raw palette
		// bytes must hold all 256 colours.
		FileSys::FileData palette = fileSystem.ReadFile(playpal);
		static const uint8_t pngSignature[4] = { 0x89, 'P', 'N', 'G' };
		const bool tagged = palette.size() >= 8 &&
			(memcmp(palette.bytes(), pngSignature, 4) == 0 || memcmp(palette.bytes(), "JASC-PAL", 8) == 0);
		if (!tagged && palette.size() < 768)
		{
			I_Error("InitPalette: PLAYPAL holds %d bytes, fewer than the 768 of one palette", int(palette.size()));
		}
	}
	uint8_t paletteBytes[768];
	ReadPalette(playpal, paletteBytes);
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(paletteBytes, -1);

	PalEntry colors[256];
	std::copy(std::begin(GPalette.SourceColors), std::end(GPalette.SourceColors), colors);
	uint32_t* colorWords = reinterpret_cast<uint32_t*>(colors);

	int colormap = fileSystem.CheckNumForName("COLORMAP");
	if (colormap < 0)
	{
		colormap = fileSystem.CheckNumForName("COLORMAP", FileSys::ns_colormaps);
	}
	FileSys::FileData levels;
	if (colormap >= 0)
	{
		levels = fileSystem.ReadFile(colormap);
		// The fullbright test and the remap read all 32 light levels; a
		// shorter lump would be read past its end, so it counts as missing.
		if (levels.size() < uint64_t(ColormapSize))
		{
			Printf("COLORMAP lump is too short (%d bytes) and is ignored\n", int(levels.size()));
			colormap = -1;
		}
	}
	if (colormap >= 0)
	{
		GPalette.GenerateGlobalBrightmapFromColormap(levels.bytes(), ColormapLevels);
		MakeGoodRemap(colorWords, GPalette.IndexRemap, levels.bytes() + (ColormapLevels - 1) * 256);
	}
	else
	{
		MakeGoodRemap(colorWords, GPalette.IndexRemap);
	}
	if (GPalette.IndexRemap[0] == 0)
	{
		// Pixels of colour 0 need another index once 0 means transparent.
		GPalette.IndexRemap[0] = uint8_t(BestColor(colors, colors[0].r, colors[0].g, colors[0].b, 1, 255));
	}
	// Index 0 is the transparent one in the palette every conversion reads,
	// not only in the tables built here.
	colors[0] = 0;
	GPalette.GameColors[0] = 0;
	R_InitColormaps();
	DeferTransTable(colors);
}
