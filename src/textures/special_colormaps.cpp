#include "textures/special_colormaps.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "textures/palette.h"

TArray<FSpecialColormap> SpecialColormaps;

namespace
{

uint8_t desaturationMaps[31][256];
std::mutex desaturationLock;
PalEntry desaturationPalette[256];
std::atomic<bool> desaturationPending = false;

void BuildDesaturationMaps()
{
	std::lock_guard lock(desaturationLock);
	if (!desaturationPending.load(std::memory_order_relaxed)) return;
	const PalEntry* palette = desaturationPalette;
	for (int m = 0; m < 31; m++)
	{
		for (int c = 0; c < 256; c++)
		{
			const PalEntry color = palette[c];
			const int intensity = (color.r * 77 + color.g * 143 + color.b * 37) >> 8;
			const int r = (intensity * m + color.r * (31 - m)) / 31;
			const int g = (intensity * m + color.g * (31 - m)) / 31;
			const int b = (intensity * m + color.b * (31 - m)) / 31;
			desaturationMaps[m][c] = uint8_t(BestColor(palette, r, g, b, 1, 255));
		}
	}
	desaturationPending.store(false, std::memory_order_release);
}

}

const uint8_t* DesaturationMap(int m)
{
	if (desaturationPending.load(std::memory_order_acquire)) BuildDesaturationMaps();
	return desaturationMaps[std::clamp(m, 0, 30)];
}

TArray<ColormapLumpEntry> colormapLumps;

namespace
{
// Start and end colours of the built-in maps, in entry order.
constexpr float BuiltInColormaps[6][6] = {
	{ 1, 1, 1, 0, 0, 0 },
	{ 0, 0, 0, 1.5f, 0.75f, 0 },
	{ 0, 0, 0, 1.5f, 0, 0 },
	{ 0, 0, 0, 1.25f, 1.5f, 1.0f },
	{ 0, 0, 0, 0, 0, 1.5f },
	{ 1, 1, 1, 0, 0, 0 },
};

// Underwater sectors of old maps named "WATERMAP" and were drawn in this fog
// colour (alpha 128: a colour, not a colormap number).
constexpr uint32_t WaterFogColor = 0x80004FA5;

bool Near(float a, float b)
{
	return std::fabs(a - b) < FLT_EPSILON;
}
} // namespace

static void UpdateInvulnerabilityEntry();

CUSTOM_CVAR(Bool, cl_customizeinvulmap, false, Archived | GlobalSection)
{
	UpdateInvulnerabilityEntry();
}
CUSTOM_CVAR(Color, cl_custominvulmapcolor1, 0x00001a, Archived | GlobalSection)
{
	if (cl_customizeinvulmap) UpdateInvulnerabilityEntry();
}
CUSTOM_CVAR(Color, cl_custominvulmapcolor2, 0xa6a67a, Archived | GlobalSection)
{
	if (cl_customizeinvulmap) UpdateInvulnerabilityEntry();
}

static void UpdateInvulnerabilityEntry()
{
	// The built-in maps exist only once the palette is set up.
	if (SpecialColormaps.Size() <= REALINVERSECOLORMAP)
	{
		return;
	}
	if (cl_customizeinvulmap)
	{
		const PalEntry black{ uint32_t(int(cl_custominvulmapcolor1)) };
		const PalEntry white{ uint32_t(int(cl_custominvulmapcolor2)) };
		// Colours are stored against 128, so that a full channel reaches
		// twice the normal brightness.
		UpdateSpecialColormap(GPalette.GameColors, INVERSECOLORMAP, black.r / 128.f, black.g / 128.f, black.b / 128.f,
			white.r / 128.f, white.g / 128.f, white.b / 128.f);
	}
	else
	{
		SpecialColormaps[INVERSECOLORMAP] = SpecialColormaps[REALINVERSECOLORMAP];
	}
}

void R_UpdateInvulnerabilityColormap()
{
	UpdateInvulnerabilityEntry();
}

void UpdateSpecialColormap(PalEntry* palette, int index, float r1, float g1, float b1, float r2, float g2, float b2)
{
	if (index < 0 || unsigned(index) >= SpecialColormaps.Size())
	{
		return;
	}
	FSpecialColormap& map = SpecialColormaps[unsigned(index)];
	const float start[3] = { r1, g1, b1 };
	const float end[3] = { r2, g2, b2 };
	float scaledStart[3];
	float range[3];
	for (int c = 0; c < 3; c++)
	{
		map.ColorizeStart[c] = start[c];
		map.ColorizeEnd[c] = end[c];
		scaledStart[c] = start[c] * 255;
		range[c] = end[c] - start[c];
	}
	auto channel = [&](int c, float intensity) { return std::min(255, int(scaledStart[c] + intensity * range[c])); };
	if (palette != nullptr)
	{
		for (int i = 0; i < 256; i++)
		{
			const float intensity = (palette[i].r * 77 + palette[i].g * 143 + palette[i].b * 37) / 256.f;
			map.Colormap[i] = uint8_t(BestColor(palette, channel(0, intensity), channel(1, intensity), channel(2, intensity), 1, 255));
		}
	}
	for (int i = 0; i < 256; i++)
	{
		map.GrayscaleToColor[i] = PalEntry(0, uint8_t(channel(0, float(i))), uint8_t(channel(1, float(i))), uint8_t(channel(2, float(i))));
	}
}

int AddSpecialColormap(PalEntry* palette, float r1, float g1, float b1, float r2, float g2, float b2)
{
	float values[6] = { r1, g1, b1, r2, g2, b2 };
	for (float& value : values)
	{
		value = std::clamp(value, 0.f, 2.f);
	}
	// Entry 0 follows the player's invulnerability colours once the built-in
	// maps exist, so nothing else may share it then.
	const unsigned first = SpecialColormaps.Size() > REALINVERSECOLORMAP ? 1 : 0;
	for (unsigned i = first; i < SpecialColormaps.Size(); i++)
	{
		const FSpecialColormap& map = SpecialColormaps[i];
		if (Near(map.ColorizeStart[0], values[0]) && Near(map.ColorizeStart[1], values[1]) && Near(map.ColorizeStart[2], values[2]) &&
			Near(map.ColorizeEnd[0], values[3]) && Near(map.ColorizeEnd[1], values[4]) && Near(map.ColorizeEnd[2], values[5]))
		{
			return int(i);
		}
	}
	const int index = int(SpecialColormaps.Reserve(1));
	UpdateSpecialColormap(palette, index, values[0], values[1], values[2], values[3], values[4], values[5]);
	return index;
}

void InitSpecialColormaps(PalEntry* palette)
{
	for (const auto& colors : BuiltInColormaps)
	{
		const int index = int(SpecialColormaps.Reserve(1));
		UpdateSpecialColormap(palette, index, colors[0], colors[1], colors[2], colors[3], colors[4], colors[5]);
	}
	std::lock_guard lock(desaturationLock);
	std::copy(palette, palette + 256, desaturationPalette);
	desaturationPending.store(true, std::memory_order_release);
}

void R_DeinitColormaps()
{
	SpecialColormaps.Clear();
	colormapLumps.Clear();
}

void R_InitColormaps(bool /*allowCustomColormap*/)
{
	R_DeinitColormaps();
	colormapLumps.Push({ {}, 0, -1 });

	const int lumpCount = fileSystem.GetNumEntries();
	for (int lump = 0; lump < lumpCount; lump++)
	{
		if (fileSystem.GetFileNamespace(lump) != FileSys::ns_colormaps)
		{
			continue;
		}
		const char* name = fileSystem.GetFileShortName(lump);
		// Of several lumps with one name only the newest is a colormap.
		if (fileSystem.CheckNumForName(name, FileSys::ns_colormaps) != lump)
		{
			continue;
		}
		ColormapLumpEntry entry = { {}, 0, lump };
		// A lump name fills its eight bytes without a terminator.
		memcpy(entry.name, name, strnlen(name, sizeof(entry.name)));
		colormapLumps.Push(entry);
	}

	const PalEntry* palette = GPalette.GameColors;
	int averageR = 0, averageG = 0, averageB = 0;
	for (int i = 0; i < 256; i++)
	{
		averageR += palette[i].r;
		averageG += palette[i].g;
		averageB += palette[i].b;
	}
	averageR /= 256;
	averageG /= 256;
	averageB /= 256;
	const int brightness = (averageR * 77 + averageG * 143 + averageB * 35) / 255;

	for (unsigned j = 1; j < colormapLumps.Size(); j++)
	{
		ColormapLumpEntry& entry = colormapLumps[j];
		if (fileSystem.FileLength(entry.lump) < 256)
		{
			continue;
		}
		FileSys::FileData data = fileSystem.ReadFile(entry.lump);
		const uint8_t* firstLevel = data.bytes();
		int r = 0, g = 0, b = 0;
		for (int k = 0; k < 256; k++)
		{
			r += palette[firstLevel[k]].r;
			g += palette[firstLevel[k]].g;
			b += palette[firstLevel[k]].b;
		}
		r /= 256;
		g /= 256;
		b /= 256;
		const int most = std::max({ brightness, r, g, b });
		entry.blend = most == 0 ? PalEntry(255, 0, 0, 0) : PalEntry(255, uint8_t(r * 255 / most), uint8_t(g * 255 / most), uint8_t(b * 255 / most));
	}

	InitSpecialColormaps(GPalette.GameColors);
	UpdateInvulnerabilityEntry();
}

int R_ColormapNumForName(const char* name)
{
	if (name == nullptr || strncasecmp(name, "COLORMAP", 8) == 0)
	{
		return 0;
	}
	for (unsigned j = colormapLumps.Size(); j-- > 1;)
	{
		if (strncasecmp(name, colormapLumps[j].name, 8) == 0)
		{
			return int(j);
		}
	}
	if (strncasecmp(name, "WATERMAP", 8) == 0)
	{
		return int(WaterFogColor);
	}
	return 0;
}

uint32_t R_BlendForColormap(uint32_t index)
{
	if ((index & 0xFF000000) != 0)
	{
		return index;
	}
	return index < colormapLumps.Size() ? uint32_t(colormapLumps[index].blend) : 0;
}
