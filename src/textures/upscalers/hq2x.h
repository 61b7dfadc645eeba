#pragma once
// The hq2x scaler: every source pixel becomes a 2 × 2 block, each output a
// fixed blend of the pixel with one or two of its neighbours, or the pixel
// itself, chosen by which neighbours differ visibly from it and, for some
// patterns, whether two of those neighbours differ from each other.
// Pixels are 0xAARRGGBB; all four channels are blended alike. YuvTable must
// be built (RequireYuvTable) before the first call.

#include <cstdint>

// Packed rows: hq2x_32_rb with pitches of 4 · width and 8 · width bytes.
void hq2x_32(const uint32_t* source, uint32_t* target, int width, int height);

// Row pitches in bytes, multiples of 4. Writes every pixel of the
// 2 · width × 2 · height output once and nothing else: bytes of a target row
// beyond its 2 · width pixels stay as they are. A width or height below 1
// writes nothing. The target must not overlap the source.
void hq2x_32_rb(const uint32_t* source, uint32_t sourcePitch, uint32_t* target, uint32_t targetPitch, int width,
	int height);
