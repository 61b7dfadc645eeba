#include "textures/color_tables.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "textures/palette.h"

uint8_t RGB32k[32 * 32 * 32];
uint8_t RGB256k[64 * 64 * 64];
uint32_t AlphaColorPack[65][256];
uint32_t* AlphaColorPackCoarse[65];
uint32_t AlphaColorPackInverse[65][256];
std::atomic<bool> TransTablePending = false;

namespace
{

uint32_t CoarseRows[63][256];

std::mutex pendingLock;
PalEntry pendingPalette[256];

// paletteMatcher.PickColor for every cell of a colour cube: the nearest
// palette position by squared distance, the first one of several equally
// near. The cubes hold 294 912 cells and PickColor tries 254 positions for
// each, which was a fifth of a start-up; here a box of cells is tested
// against the positions that can still win in it. A position whose nearest
// point of the box is farther than some position's farthest point loses in
// every cell, so it is dropped for the box and its parts; the box is halved
// until one position is left, which fills it, or it is small enough to try
// the few left per cell. The positions kept stay in palette order, so a tie
// goes to the same position as PickColor's.
template<int Bits>
class CubeFiller
{
public:
	explicit CubeFiller(uint8_t* cube) : cube(cube)
	{
		const FPaletteMatcher& matcher = paletteMatcher;
		if (matcher.Palette == nullptr) return;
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

	void Fill()
	{
		if (count == 0)
		{
			for (int r = 0; r < Size; r++)
				for (int g = 0; g < Size; g++)
					for (int b = 0; b < Size; b++)
						cube[(r * Size + g) * Size + b] = uint8_t(paletteMatcher.PickColor(Expand(r), Expand(g), Expand(b)));
			return;
		}
		uint8_t all[256];
		for (int i = 0; i < count; i++) all[i] = uint8_t(i);
		FillBox(0, 0, 0, Size, all, count);
	}

private:
	static constexpr int Size = 1 << Bits;

	// A channel of Bits bits widened to 8 bits, 0 to 0 and the top to 255.
	static int Expand(int c) { return (c << (8 - Bits)) + (c >> (2 * Bits - 8)); }

	// The squared distances along one channel from v to the nearest and to
	// the farthest point of [low, high].
	static void AddAxis(int v, int low, int high, int& nearest, int& farthest)
	{
		const int inside = v < low ? low - v : (v > high ? v - high : 0);
		const int outside = std::max(v - low, high - v);
		nearest += inside * inside;
		farthest += outside * outside;
	}

	void FillBox(int r0, int g0, int b0, int span, const uint8_t* candidates, int candidateCount)
	{
		const int redLow = Expand(r0), redHigh = Expand(r0 + span - 1);
		const int greenLow = Expand(g0), greenHigh = Expand(g0 + span - 1);
		const int blueLow = Expand(b0), blueHigh = Expand(b0 + span - 1);
		int nearest[256];
		int bound = INT_MAX;
		for (int k = 0; k < candidateCount; k++)
		{
			const int i = candidates[k];
			int nearDistance = 0, farDistance = 0;
			AddAxis(red[i], redLow, redHigh, nearDistance, farDistance);
			AddAxis(green[i], greenLow, greenHigh, nearDistance, farDistance);
			AddAxis(blue[i], blueLow, blueHigh, nearDistance, farDistance);
			nearest[k] = nearDistance;
			bound = std::min(bound, farDistance);
		}
		uint8_t kept[256];
		int keptCount = 0;
		for (int k = 0; k < candidateCount; k++)
		{
			if (nearest[k] <= bound) kept[keptCount++] = candidates[k];
		}

		if (keptCount == 1)
		{
			for (int r = r0; r < r0 + span; r++)
				for (int g = g0; g < g0 + span; g++) memset(cube + (r * Size + g) * Size + b0, index[kept[0]], size_t(span));
			return;
		}
		if (span <= 2 || keptCount <= 4)
		{
			for (int r = r0; r < r0 + span; r++)
			{
				for (int g = g0; g < g0 + span; g++)
				{
					uint8_t* row = cube + (r * Size + g) * Size;
					for (int b = b0; b < b0 + span; b++) row[b] = Pick(Expand(r), Expand(g), Expand(b), kept, keptCount);
				}
			}
			return;
		}
		const int half = span / 2;
		for (int r = 0; r < 2; r++)
			for (int g = 0; g < 2; g++)
				for (int b = 0; b < 2; b++) FillBox(r0 + r * half, g0 + g * half, b0 + b * half, half, kept, keptCount);
	}

	uint8_t Pick(int r, int g, int b, const uint8_t* candidates, int candidateCount) const
	{
		int best = INT_MAX;
		int position = candidates[0];
		for (int k = 0; k < candidateCount; k++)
		{
			const int i = candidates[k];
			const int dr = r - red[i], dg = g - green[i], db = b - blue[i];
			const int distance = dr * dr + dg * dg + db * db;
			if (distance < best)
			{
				best = distance;
				position = i;
			}
		}
		return index[position];
	}

	uint8_t* cube;
	int red[256] = {};
	int green[256] = {};
	int blue[256] = {};
	uint8_t index[256] = {};
	int count = 0;
};

inline uint32_t PackColor(int level, int r, int g, int b)
{
	return uint32_t((level * r) >> 4) << 20 | uint32_t((level * b) >> 4) << 10 | uint32_t((level * g) >> 4);
}

}

void BuildTransTable(const PalEntry* palette)
{
	CubeFiller<5>(RGB32k).Fill();
	CubeFiller<6>(RGB256k).Fill();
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

void DeferTransTable(const PalEntry* palette)
{
	std::lock_guard lock(pendingLock);
	std::copy(palette, palette + 256, pendingPalette);
	TransTablePending.store(true, std::memory_order_release);
}

void BuildPendingTransTable()
{
	std::lock_guard lock(pendingLock);
	if (!TransTablePending.load(std::memory_order_relaxed)) return;
	BuildTransTable(pendingPalette);
	TransTablePending.store(false, std::memory_order_release);
}
