#pragma once
// The two simplest scalers of the upscaling front end: the Scale2x family
// (Scale2x, Scale3x, Scale4x), which enlarges pixel art by copying a
// neighbour's colour into the corner of a block where two equal neighbours
// meet and so never makes a colour the source lacked, and pixel replication.
//
// Pixels are 32-bit words 0xAARRGGBB, compared whole (alpha included), in
// rows without gaps. An image enlarged by F is F times as wide and as high;
// source pixel (row j, column i) owns the F × F block of output rows F·j to
// F·j + F − 1 and columns F·i to F·i + F − 1. The Scale2x family reads a
// pixel's eight neighbours with the image's edge rows and columns repeated
// beyond it.

#include <cstdint>

// Writes every pixel of an output of (F·width) × (F·height) pixels, F being
// the kernel's own factor; a width or height below 1 writes nothing.
using SimpleScalerKernel = void (*)(const uint32_t* source, uint32_t* output, int width, int height);

void edgeScale2x(const uint32_t* source, uint32_t* output, int width, int height);
void edgeScale3x(const uint32_t* source, uint32_t* output, int width, int height);
// Scale2x twice, through an intermediate image of 2·width × 2·height pixels.
void edgeScale4x(const uint32_t* source, uint32_t* output, int width, int height);

// Allocates the output for the kernel of the given factor, fills it and
// returns it: an array of F·width × F·height × 4 bytes made with new[], as
// texture buffers hold their pixels. Only once the kernel has returned are
// F·width and F·height stored in the two places, so a failed allocation
// (std::bad_alloc, also for a size beyond the address space) leaves them as
// they were. Negative sizes are the caller's to refuse.
uint8_t* runSimpleScaler(SimpleScalerKernel kernel, int factor, const uint32_t* source, int width, int height,
	int& enlargedWidth, int& enlargedHeight);

// Fills an output of (factor·width) × (factor·height) pixels with a block of
// each source pixel's colour: the first row of each block row pixel by pixel,
// the other factor − 1 rows each with one block move of that row. A factor,
// width or height below 1 writes nothing.
void replicatePixels(const uint32_t* source, uint32_t* output, int width, int height, int factor);
