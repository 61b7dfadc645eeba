#pragma once
// The small tables several drawers share: the fuzz (spectre) offsets with
// the running fuzz position, and the alpha textures of particles.

#include <atomic>
#include <cstdint>

#include "console/cvars.h"

EXTERN_CVAR(Bool, r_fuzzscale)

namespace swrenderer
{

// Colormap rows 0..31 the fuzz drawers darken by.
extern int32_t fuzzoffset[50];
// The index into fuzzoffset where the next unscaled fuzz column starts;
// render threads drawing fuzz at once advance it each by its own rows.
extern std::atomic<int32_t> fuzzpos;
// The last row the fuzz drawers may read: the view height less 2.
extern int32_t fuzzviewheight;
// A permutation of 1..100 that staggers the scaled fuzz between columns.
extern const int32_t fuzz_random_x_offset[100];

// Three 64 × 64 coverage textures, 0..128: a square, a hard-edged circle
// and a soft-edged circle. Both circles are symmetric, so a row-major and a
// column-major read agree.
extern uint32_t particle_texture[3][64 * 64];

// Fills fuzzoffset; the pitch does not matter to the table.
void R_InitFuzzTable(int pitch);
// Once per view: with r_fuzzscale the fuzz starts at another place.
void R_UpdateFuzzPosFrameStart();
void R_InitParticleTexture();

}
