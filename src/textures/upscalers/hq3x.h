#pragma once
// The hq3x scaler: every source pixel becomes a 3 × 3 block whose centre is
// the pixel itself and whose other outputs are the pixel or a fixed blend of
// it with one or two neighbours, chosen by which neighbours differ visibly
// from it and, for some patterns, whether two side neighbours differ from
// each other. Pixels are 0xAARRGGBB; all four channels are blended alike.
// YuvTable must be built (RequireYuvTable) before the first call.

#include <cstdint>

// Packed rows: hq3x_32_rb with pitches of 4 · width and 12 · width bytes.
void hq3x_32(const uint32_t* source, uint32_t* target, int width, int height);

// Row pitches in bytes, multiples of 4. Writes every pixel of the
// 3 · width × 3 · height output once and nothing else: bytes of a target row
// beyond its 3 · width pixels stay as they are. A width or height below 1
// writes nothing. The target must not overlap the source.
void hq3x_32_rb(const uint32_t* source, uint32_t sourcePitch, uint32_t* target, uint32_t targetPitch, int width,
	int height);
