#include "render/software/colormaps.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "console/colors.h"
#include "console/command_line.h"
#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/special_colormaps.h"
#include "utility/printf.h"

FSWColormap colormapTable;
FSWColormap fullbrightColormapTable;
FDynamicColormap normalColormap;
FDynamicColormap fullbrightColormap;
bool normalColormapHasFixedColors = false;
TArray<FSWColormap> swSpecialColormaps;

namespace
{

constexpr int ColormapRows = 32;
constexpr int ColormapBytes = ColormapRows * 256;
// A colormap lump of the game data carries a 33rd row (the invulnerability
// row of the original format) that the base colormap never had.
constexpr int FakeColormapLumpBytes = 33 * 256;

// Serialises the making of dynamic colormaps by the render threads.
std::mutex colormapMutex;

// Blocks in the full-bright copy, which is made once.
int fullbrightBlocks = 0;

// Colormap lumps index the palette of the data they came with; the remap
// brings their entries to the game palette and the inverse brings the game
// palette's indices back to theirs. The remap keeps the game palette's own
// index for the data's colour 0: index 0 is the transparent one, and the
// present pass shows a picture's index 0 as a hole through which the last
// frame's pixels show (a lump's darkest rows are mostly colour 0).
struct PaletteRemaps
{
	uint8_t remap[256];
	uint8_t unremap[256] = {};

	PaletteRemaps()
	{
		memcpy(remap, GPalette.IndexRemap, sizeof(remap));
		for (int i = 0; i < 256; i++)
		{
			unremap[remap[i]] = uint8_t(i);
		}
	}

	// A row of 256 entries from the lump's row, indexed by the game palette.
	void Row(uint8_t* entries, const uint8_t* source) const
	{
		for (int c = 0; c < 256; c++)
		{
			entries[c] = remap[source[unremap[c]]];
		}
	}
};

int FakeColormapCount()
{
	// Without the list of colormap lumps there is still the base colormap.
	return colormapLumps.Size() > 0 ? int(colormapLumps.Size()) : 1;
}

void BuildFromPalette(uint8_t* maps)
{
	FDynamicColormap palettemap;
	palettemap.maps = maps;
	palettemap.lightColor = 0x00FFFFFF;
	palettemap.fadeColor = 0;
	palettemap.desaturation = 0;
	palettemap.BuildLights();
}

bool Matches(const FDynamicColormap* colormap, PalEntry color, PalEntry fade, int desaturate)
{
	return colormap->lightColor == color && colormap->fadeColor == fade && colormap->desaturation == desaturate;
}

FDynamicColormap* FindSpecialLights(PalEntry color, PalEntry fade, int desaturate)
{
	for (FDynamicColormap* colormap = &normalColormap; colormap != nullptr;
		 colormap = colormap->next.load(std::memory_order_acquire))
	{
		if (Matches(colormap, color, fade, desaturate))
		{
			return colormap;
		}
	}
	return nullptr;
}

int ColorArgument(const char* text)
{
	const FString named = V_GetColorStringByName(text, nullptr);
	return V_GetColorFromString(named.IsNotEmpty() ? named.GetChars() : text, nullptr);
}

bool HasFixedColors(const uint8_t* maps)
{
	const uint8_t* darkest = maps + (ColormapRows - 1) * 256;
	// Byte counts, as the table was always kept: a colour that fills the
	// darkest row 256 times over counts as rare.
	uint8_t used[256] = {};
	for (int c = 0; c < 256; c++)
	{
		used[darkest[c]]++;
	}
	for (int c = 255; c >= 0; c--)
	{
		const uint8_t value = darkest[c];
		if (used[value] > 10)
		{
			continue;
		}
		bool constant = true;
		for (int row = 0; row < ColormapRows - 1 && constant; row++)
		{
			constant = maps[row * 256 + c] == value;
		}
		if (constant)
		{
			return true;
		}
	}
	return false;
}

} // namespace

int ColormapTableBlocks()
{
	return colormapTable.maps != nullptr ? FakeColormapCount() : 0;
}

void FDynamicColormap::BuildLights()
{
	if (maps == nullptr)
	{
		return;
	}
	// c × 256 / 255, so that 255 gives 256.
	auto widen = [](unsigned c) { return unsigned((uint64_t(c << 8) * 0x01010102u) >> 32); };
	const unsigned lightRed = widen(lightColor.r);
	const unsigned lightGreen = widen(lightColor.g);
	const unsigned lightBlue = widen(lightColor.b);

	PalEntry base[256];
	const int amount = desaturation * 256 / 255;
	for (int i = 0; i < 256; i++)
	{
		const PalEntry color = GPalette.GameColors[i];
		if (amount == 0)
		{
			base[i] = color;
			continue;
		}
		const int grey = (color.r * 77 + color.g * 143 + color.b * 37) >> 8;
		auto mix = [&](int channel) { return uint8_t((grey * amount + channel * (256 - amount)) >> 8); };
		base[i] = PalEntry(0, mix(color.r), mix(color.g), mix(color.b));
	}

	const bool white = uint32_t(lightColor) == 0x00FFFFFF;
	PalEntry faded[256];
	for (int row = 0; row < ColormapRows; row++)
	{
		DoBlending(base, faded, 256, fadeColor.r, fadeColor.g, fadeColor.b, row * 8);
		uint8_t* entries = maps + row * 256;
		for (int j = 0; j < 256; j++)
		{
			const PalEntry color = faded[j];
			entries[j] = white ? uint8_t(paletteMatcher.PickColor(color.r, color.g, color.b))
							   : uint8_t(paletteMatcher.PickColor(int((color.r * lightRed) >> 8),
									 int((color.g * lightGreen) >> 8), int((color.b * lightBlue) >> 8)));
		}
	}
}

void FDynamicColormap::ChangeColor(PalEntry color, int desaturate)
{
	if (color == lightColor && desaturate == desaturation)
	{
		return;
	}
	lightColor = color;
	desaturation = desaturate < 0 ? 0 : desaturate > 255 ? 255 : desaturate;
	if (maps != nullptr)
	{
		BuildLights();
	}
}

void FDynamicColormap::ChangeFade(PalEntry fade)
{
	if (fade == fadeColor)
	{
		return;
	}
	fadeColor = fade;
	if (maps != nullptr)
	{
		BuildLights();
	}
}

void FDynamicColormap::ChangeColorFade(PalEntry color, PalEntry fade)
{
	if (color == lightColor && fade == fadeColor)
	{
		return;
	}
	lightColor = color;
	fadeColor = fade;
	if (maps != nullptr)
	{
		BuildLights();
	}
}

void FDynamicColormap::RebuildAllLights()
{
	for (FDynamicColormap* colormap = &normalColormap; colormap != nullptr;
		 colormap = colormap->next.load(std::memory_order_acquire))
	{
		if (colormap->maps == nullptr)
		{
			colormap->maps = new uint8_t[ColormapBytes];
			colormap->BuildLights();
		}
	}
}

FDynamicColormap* GetSpecialLights(PalEntry color, PalEntry fade, int desaturate)
{
	if (FDynamicColormap* found = FindSpecialLights(color, fade, desaturate))
	{
		return found;
	}
	std::lock_guard<std::mutex> lock(colormapMutex);
	// Another thread may have made it while this one waited.
	if (FDynamicColormap* found = FindSpecialLights(color, fade, desaturate))
	{
		return found;
	}
	FDynamicColormap* colormap = new FDynamicColormap;
	colormap->maps = new uint8_t[ColormapBytes];
	colormap->lightColor = color;
	colormap->fadeColor = fade;
	colormap->desaturation = desaturate;
	colormap->next.store(normalColormap.next.load(std::memory_order_relaxed), std::memory_order_relaxed);
	colormap->BuildLights();
	normalColormap.next.store(colormap, std::memory_order_release);
	return colormap;
}

void SetDefaultColormap(const char* name)
{
	if (colormapTable.maps == nullptr)
	{
		return;
	}
	if (colormapLumps.Size() > 0 && strncasecmp(colormapLumps[0].name, name, 8) == 0)
	{
		return;
	}
	int lump = fileSystem.CheckNumForFullName(name, true, FileSys::ns_colormaps);
	if (lump < 0)
	{
		lump = fileSystem.CheckNumForName(name, FileSys::ns_global);
	}
	// A lump too short for 32 rows would be read past its end.
	if (lump >= 0 && fileSystem.FileLength(lump) < ColormapBytes)
	{
		lump = -1;
	}
	if (lump < 0 || fileSystem.CheckNumForFullName("palette.dat") >= 0 ||
		fileSystem.CheckNumForFullName("blood.pal") >= 0)
	{
		DPrintf(3, "Make colormap\n");
		BuildFromPalette(colormapTable.maps);
		return;
	}
	const PaletteRemaps remaps;
	const FileSys::FileData data = fileSystem.ReadFile(lump);
	const uint8_t* levels = data.bytes();
	for (int row = 0; row < ColormapRows; row++)
	{
		remaps.Row(colormapTable.maps + row * 256, levels + row * 256);
	}
}

void InitSWColorMaps()
{
	const int count = FakeColormapCount();
	delete[] colormapTable.maps;
	colormapTable.maps = new uint8_t[size_t(count) * ColormapBytes]();
	SetDefaultColormap("COLORMAP");

	if (count > 1)
	{
		const PaletteRemaps remaps;
		for (int n = 1; n < count; n++)
		{
			const int lump = colormapLumps[n].lump;
			if (lump < 0 || fileSystem.FileLength(lump) < FakeColormapLumpBytes)
			{
				continue;
			}
			const FileSys::FileData data = fileSystem.ReadFile(lump);
			uint8_t* block = colormapTable.maps + size_t(n) * ColormapBytes;
			for (int row = 0; row < ColormapRows; row++)
			{
				remaps.Row(block + row * 256, data.bytes() + row * 256);
			}
		}
	}

	// A tint left by "testcolor" would describe tables it no longer has.
	normalColormap.maps = colormapTable.maps;
	normalColormap.lightColor = 0x00FFFFFF;
	normalColormap.fadeColor = 0;
	normalColormap.desaturation = 0;
	normalColormapHasFixedColors = HasFixedColors(colormapTable.maps);

	// The copy keeps the colours of the first build; it is only made again
	// when later game data brings more colormap lumps than it holds.
	if (fullbrightColormapTable.maps == nullptr || fullbrightBlocks < count)
	{
		delete[] fullbrightColormapTable.maps;
		fullbrightColormapTable.maps = new uint8_t[size_t(count) * ColormapBytes];
		memcpy(fullbrightColormapTable.maps, colormapTable.maps, size_t(count) * ColormapBytes);
		fullbrightBlocks = count;
	}
	fullbrightColormap.maps = fullbrightColormapTable.maps;
	fullbrightColormap.lightColor = 0x00FFFFFF;
	fullbrightColormap.fadeColor = 0;
	fullbrightColormap.desaturation = 0;

	const unsigned oldCount = swSpecialColormaps.Size();
	swSpecialColormaps.Resize(SpecialColormaps.Size());
	for (unsigned i = oldCount; i < swSpecialColormaps.Size(); i++)
	{
		swSpecialColormaps[i] = FSWColormap{ nullptr, 0xFFFFFFFF, 0xFF000000, 0 };
	}
	for (unsigned i = 0; i < swSpecialColormaps.Size(); i++)
	{
		swSpecialColormaps[i].maps = SpecialColormaps[i].Colormap;
	}
}

void DeinitSWColorMaps()
{
	FDynamicColormap* colormap = normalColormap.next.exchange(nullptr);
	while (colormap != nullptr)
	{
		FDynamicColormap* next = colormap->next.load(std::memory_order_relaxed);
		delete[] colormap->maps;
		delete colormap;
		colormap = next;
	}
	delete[] colormapTable.maps;
	colormapTable.maps = nullptr;
	delete[] fullbrightColormapTable.maps;
	fullbrightColormapTable.maps = nullptr;
	fullbrightBlocks = 0;
	// They pointed into the tables just freed.
	normalColormap.maps = nullptr;
	fullbrightColormap.maps = nullptr;
}

CCMD(testfade)
{
	if (argv.argc() < 2)
	{
		Printf("testfade <color>\n");
		return;
	}
	const PalEntry color = uint32_t(ColorArgument(argv[1]));
	if (Level != nullptr)
	{
		Level->fadeto = color;
	}
	normalColormap.ChangeFade(color);
}

CCMD(testcolor)
{
	if (argv.argc() < 2)
	{
		Printf("testcolor <color> [desaturation]\n");
		return;
	}
	const PalEntry color = uint32_t(ColorArgument(argv[1]));
	const int desaturation = argv.argc() > 2 ? atoi(argv[2]) : normalColormap.desaturation;
	normalColormap.ChangeColor(color, desaturation);
}
