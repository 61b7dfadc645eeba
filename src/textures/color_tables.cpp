#include "textures/color_tables.h"

#include "textures/palette.h"

uint8_t RGB32k[32 * 32 * 32];
uint8_t RGB256k[64 * 64 * 64];
uint32_t AlphaColorPack[65][256];
uint32_t* AlphaColorPackCoarse[65];
uint32_t AlphaColorPackInverse[65][256];

namespace
{

uint32_t CoarseRows[63][256];

inline uint32_t PackColor(int level, int r, int g, int b)
{
	return uint32_t((level * r) >> 4) << 20 | uint32_t((level * b) >> 4) << 10 | uint32_t((level * g) >> 4);
}

}

void BuildTransTable(const PalEntry* palette)
{
	for (int r = 0; r < 32; r++)
	{
		for (int g = 0; g < 32; g++)
		{
			for (int b = 0; b < 32; b++)
			{
				RGB32k[r * 1024 + g * 32 + b] =
					uint8_t(paletteMatcher.PickColor(r * 8 + r / 4, g * 8 + g / 4, b * 8 + b / 4));
			}
		}
	}
	for (int r = 0; r < 64; r++)
	{
		for (int g = 0; g < 64; g++)
		{
			for (int b = 0; b < 64; b++)
			{
				RGB256k[r * 4096 + g * 64 + b] =
					uint8_t(paletteMatcher.PickColor(r * 4 + r / 16, g * 4 + g / 16, b * 4 + b / 16));
			}
		}
	}
	for (int level = 0; level <= 64; level++)
	{
		for (int c = 0; c < 256; c++)
		{
			const PalEntry color = palette[c];
			AlphaColorPack[level][c] = PackColor(level, color.r, color.g, color.b);
			AlphaColorPackInverse[level][c] =
				PackColor(level, 255 - color.r, 255 - color.g, 255 - color.b) & AlphaColorPackReduction;
		}
	}
	for (int level = 1; level < 64; level++)
	{
		for (int c = 0; c < 256; c++)
		{
			CoarseRows[level - 1][c] = AlphaColorPack[level][c] & AlphaColorPackReduction;
		}
		AlphaColorPackCoarse[level] = CoarseRows[level - 1];
	}
	AlphaColorPackCoarse[0] = AlphaColorPack[0];
	AlphaColorPackCoarse[64] = AlphaColorPack[64];
}
