#include "render/software/drawer_tables.h"

#include <algorithm>
#include <cmath>

CVAR(Bool, r_fuzzscale, true, Archived | GlobalSection)

namespace swrenderer
{

int32_t fuzzoffset[50];
std::atomic<int32_t> fuzzpos{0};
int32_t fuzzviewheight = 0;

const int32_t fuzz_random_x_offset[100] = {
	75, 76, 21, 91, 56, 33, 62, 99, 61, 79, 95, 54, 41, 18, 69, 43, 49, 59, 10, 84,
	94, 17, 57, 46, 9, 39, 55, 34, 100, 81, 73, 88, 92, 3, 63, 36, 7, 28, 13, 80,
	16, 96, 78, 29, 71, 58, 89, 24, 1, 35, 52, 82, 4, 14, 22, 53, 38, 66, 12, 72,
	90, 44, 77, 83, 6, 27, 48, 30, 42, 32, 65, 15, 97, 20, 67, 74, 98, 85, 60, 68,
	19, 26, 8, 87, 86, 64, 11, 37, 31, 47, 25, 5, 50, 51, 23, 2, 93, 70, 40, 45,
};

uint32_t particle_texture[3][64 * 64];

namespace
{

// The classic fuzz pattern as steps between neighbouring entries; entry 0 is
// not read.
const int8_t fuzzSteps[50] = {
	1, -1, 1, -1, 1, 1, -1, 1, 1, -1, 1, 1, 1, -1, 1, 1, 1, -1, -1, -1, -1, 1, -1, -1, 1,
	1, 1, 1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, -1, -1, -1, 1, 1, 1, 1, -1, 1, 1, -1, 1,
};

// Where the frame-start stagger reads next, 0..99.
int32_t fuzzRandomPosition = 0;

} // namespace

void R_InitFuzzTable(int /*pitch*/)
{
	// The distance of each entry from an anchor of the pattern; the entries
	// further from an anchor fade more.
	int distance[51] = {};
	distance[0] = 1;
	for (int i = 1; i < 50; i++)
	{
		distance[i] = distance[i + fuzzSteps[i]] + 1;
	}
	for (int i = 0; i < 50; i++)
	{
		const float darkness = distance[i] < 1 ? 32.0f : 26.0f * std::pow(0.8125f, float(distance[i] - 1));
		fuzzoffset[i] = std::clamp(int(32.5f - darkness), 0, 31);
	}
}

void R_UpdateFuzzPosFrameStart()
{
	if (!*r_fuzzscale)
	{
		return;
	}
	fuzzpos.store((fuzzpos.load() + fuzz_random_x_offset[fuzzRandomPosition] / 2) % 50);
	fuzzRandomPosition = (fuzzRandomPosition + 1) % 100;
}

void R_InitParticleTexture()
{
	for (int y = 0; y < 64; y++)
	{
		for (int x = 0; x < 64; x++)
		{
			const double dy = (31.5 - y) / 32.0;
			const double dx = (31.5 - x) / 32.0;
			const double radius = dx * dx + dy * dy;
			const int index = y * 64 + x;
			particle_texture[0][index] = 128;
			particle_texture[1][index] = uint32_t(std::clamp(double(1.7f) * (1.0 - radius), 0.0, 1.0) * 128.0 + 0.5);
			particle_texture[2][index] = uint32_t(std::clamp(double(1.1f) * (1.0 - radius), 0.0, 1.0) * 128.0 + 0.5);
		}
	}
}

}
