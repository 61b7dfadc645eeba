#pragma once
// Deluxe Paint "large page" animations (ANM files, signature "LPF "): a
// 320 x 200 picture with 256 colours, changed frame by frame by run-length
// coded delta records kept in 64 KiB pages. The decoder works on a file
// already in memory and keeps no file of its own.

#include <cstddef>
#include <cstdint>

constexpr int AnimWidth = 320;
constexpr int AnimHeight = 200;

// The decoder's working state: allocated zero-filled by the caller, filled by
// ANIM_LoadAnim, and kept together with the file data, which it does not own.
struct anim_t
{
	// The file's first byte; the record count is the 32-bit value at offset 8.
	const uint8_t* header;
	const uint8_t* pageDescriptors;
	uint16_t currentPage;
	const uint8_t* currentPageDescriptor;
	const uint8_t* currentSizeTable;
	uint8_t image[AnimWidth * AnimHeight];
	const uint8_t* fileData;
	size_t fileLength;
	// Red, green, blue per entry.
	uint8_t palette[768];
	// Frames are numbered from 1; -1 before the first is drawn.
	int32_t currentFrame;
};

// 0 on success; -1 for a wrong signature, fewer than 1024 bytes or no record;
// -2 when the data cannot hold the large-page table.
int ANIM_LoadAnim(anim_t* anim, const uint8_t* data, size_t length);
// Brings the picture to the frame (1-based: frame n is the picture after
// records 0 to n - 1) and returns its 320 x 200 palette indices, row by row.
uint8_t* ANIM_DrawFrame(anim_t* anim, int frame);
