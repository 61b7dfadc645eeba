#pragma once
// What the readers of the stored picture formats share: little-endian
// fields of their headers, the whole lump as bytes, and the step from
// decoded true-colour pixels to the 8-bit column-major form.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "textures/image.h"

namespace FileSys { class FileReader; }

inline uint16_t PictureU16(const uint8_t* p)
{
	return uint16_t(p[0] | (p[1] << 8));
}

inline uint32_t PictureU32(const uint8_t* p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The reader's data from its first byte on, as far as it can be read.
std::vector<uint8_t> ReadWholePicture(FileSys::FileReader& reader);

// BGRA rows (pitch bytes apart) to 8-bit texels, column by column: alpha
// below 128 is transparent (0); otherwise the grey level for luminance (not
// scaled by alpha) or the inverse colour table's entry.
void BGRAToPaletted(const uint8_t* bgra, int width, int height, int pitch, uint8_t* out, bool luminance);

// The 8-bit form of an image whose readers decode true colour only: its
// CopyPixels into a transparent bitmap, then BGRAToPaletted.
PalettedPixelBuffer PalettedFromTrueColor(FImageSource& image, int conversion);

// The luminance of a colour, the grey level alpha textures are drawn with.
inline int PictureLuminance(int r, int g, int b)
{
	return (r * 77 + g * 143 + b * 37) >> 8;
}
