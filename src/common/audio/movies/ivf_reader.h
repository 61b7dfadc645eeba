#pragma once
// IVF, the plain container of VP8 and VP9 frames: a 32-byte header, then per
// frame its size, a time stamp and the compressed bytes.

#include <cstdint>
#include <vector>

#include "filesystem/files.h"

struct IvfHeader
{
	// "VP80" or "VP90".
	bool vp9 = false;
	uint16_t width = 0;
	uint16_t height = 0;
	uint32_t fpsNumerator = 0;
	uint32_t fpsDenominator = 0;
	uint32_t frameCount = 0;
};

// False for anything but a version-0, 32-byte header of a VP8 or VP9 movie
// with frames, of at most 4096 × 4096 pixels. A frame rate with a zero part
// becomes 30 / 1.
bool ReadIvfHeader(FileSys::FileReader& reader, IvfHeader& header);
// The next frame's bytes; false for a size of 0 or one past the file's end.
bool ReadIvfFrame(FileSys::FileReader& reader, std::vector<uint8_t>& frame);
