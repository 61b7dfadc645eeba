#include <algorithm>

#include "filesystem/filesystem.h"
#include "textures/color_tables.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"

void InitPalette()
{
	const int playpal = fileSystem.CheckNumForName("PLAYPAL");
	if (playpal < 0)
	{
		I_Error("InitPalette: the game data has no PLAYPAL lump");
	}
	FileSys::FileData palette = fileSystem.ReadFile(playpal);
	if (palette.size() < 768)
	{
		I_Error("InitPalette: PLAYPAL holds %d bytes, fewer than the 768 of one palette", int(palette.size()));
	}
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(palette.bytes(), -1);

	const int colormap = fileSystem.CheckNumForName("COLORMAP");
	if (colormap >= 0)
	{
		FileSys::FileData levels = fileSystem.ReadFile(colormap);
		// Only whole rows of the 32 light levels count; a short lump gives
		// fewer levels rather than a read past its end.
		const int rows = int(std::min<uint64_t>(levels.size() / 256, 32));
		if (rows > 0)
		{
			GPalette.GenerateGlobalBrightmapFromColormap(levels.bytes(), rows);
		}
	}

	PalEntry colors[256];
	std::copy(std::begin(GPalette.GameColors), std::end(GPalette.GameColors), colors);
	colors[0] = 0;
	BuildTransTable(colors);
}
