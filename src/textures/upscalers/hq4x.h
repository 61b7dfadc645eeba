#pragma once
// The hq4x scaler: every source pixel becomes a 4 × 4 block of four 2 × 2
// quadrants, each ruled by the corner of the window it faces and the two
// side neighbours next to it: the pixel itself or a fixed blend of two or
// three pixels of its neighbourhood. Pixels are 0xAARRGGBB; all four
// channels are blended alike. YuvTable must be built (RequireYuvTable)
// before the first call.

#include <cstdint>

// Packed rows: hq4x_32_rb with pitches of 4 · width and 16 · width bytes.
void hq4x_32(const uint32_t* source, uint32_t* target, int width, int height);

// Row pitches in bytes, multiples of 4. Writes every pixel of the
// 4 · width × 4 · height output once and nothing else: bytes of a target row
// beyond its 4 · width pixels stay as they are. A width or height below 1
// writes nothing. The target must not overlap the source.
void hq4x_32_rb(const uint32_t* source, uint32_t sourcePitch, uint32_t* target, uint32_t targetPitch, int width,
	int height);
