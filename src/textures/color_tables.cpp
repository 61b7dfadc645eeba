#include "textures/color_tables.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "textures/palette.h"

uint8_t RGB32k[32 * 32 * 32];
uint8_t RGB256k[64 * 64 * 64];
uint32_t AlphaColorPack[65][256];
uint32_t* AlphaColorPackCoarse[65];
uint32_t AlphaColorPackInverse[65][256];

namespace
{

uint32_t CoarseRows[63][256];

// paletteMatcher.PickColor for whole rows of a colour cube. The cubes make
// 294 912 picks, so the distances of one row are computed for all palette
// positions in straight loops the compiler can vectorise, and the answer is
// the first position of the smallest distance: the same entry PickColor
// returns, whose first exact match is also the first smallest distance.
class CubePicker
{
public:
	CubePicker()
	{
		const FPaletteMatcher& matcher = paletteMatcher;
		// Padding positions lie so far from every colour that they never win,
		// and every loop runs over all 256 positions.
		std::fill(std::begin(red), std::end(red), 10000);
		std::fill(std::begin(green), std::end(green), 10000);
		std::fill(std::begin(blue), std::end(blue), 10000);
		if (matcher.Palette == nullptr)
		{
			return;
		}
		for (int i = matcher.FirstIndex; i < 255; i++)
		{
			const int j = matcher.IndexMap != nullptr ? matcher.IndexMap[i] : i;
			const PalEntry color = matcher.Palette[j];
			index[count] = uint8_t(j);
			red[count] = color.r;
			green[count] = color.g;
			blue[count] = color.b;
			count++;
		}
	}

	bool Usable() const { return count > 0; }

	void SetRedGreen(int r, int g)
	{
		for (int i = 0; i < Positions; i++)
		{
			const int dr = r - red[i];
			const int dg = g - green[i];
			partial[i] = dr * dr + dg * dg;
		}
	}

	uint8_t Pick(int b)
	{
		int best = INT_MAX;
		for (int i = 0; i < Positions; i++)
		{
			const int db = b - blue[i];
			distance[i] = partial[i] + db * db;
			best = std::min(best, distance[i]);
		}
		int position = 0;
		while (distance[position] != best)
		{
			position++;
		}
		return index[position];
	}

private:
	static constexpr int Positions = 256;
	int red[Positions];
	int green[Positions];
	int blue[Positions];
	int partial[Positions] = {};
	int distance[Positions] = {};
	uint8_t index[Positions] = {};
	int count = 0;
};

template<int Bits>
void FillCube(uint8_t* cube)
{
	constexpr int size = 1 << Bits;
	// Expands a channel of Bits bits to 8 bits, 0 to 0 and the top to 255.
	auto expand = [](int c) { return (c << (8 - Bits)) + (c >> (2 * Bits - 8)); };
	CubePicker picker;
	for (int r = 0; r < size; r++)
	{
		for (int g = 0; g < size; g++)
		{
			uint8_t* row = cube + (r * size + g) * size;
			if (!picker.Usable())
			{
				for (int b = 0; b < size; b++) row[b] = uint8_t(paletteMatcher.PickColor(expand(r), expand(g), expand(b)));
				continue;
			}
			picker.SetRedGreen(expand(r), expand(g));
			for (int b = 0; b < size; b++) row[b] = picker.Pick(expand(b));
		}
	}
}

inline uint32_t PackColor(int level, int r, int g, int b)
{
	return uint32_t((level * r) >> 4) << 20 | uint32_t((level * b) >> 4) << 10 | uint32_t((level * g) >> 4);
}

}

void BuildTransTable(const PalEntry* palette)
{
	FillCube<5>(RGB32k);
	FillCube<6>(RGB256k);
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
