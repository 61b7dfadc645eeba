#include "textures/picture_reading.h"

#include <cstdio>

#include "filesystem/files.h"
#include "textures/color_tables.h"

std::vector<uint8_t> ReadWholePicture(FileSys::FileReader& reader)
{
	const int64_t length = reader.GetLength();
	std::vector<uint8_t> data(size_t(length > 0 ? length : 0));
	reader.Seek(0, SEEK_SET);
	const int64_t got = data.empty() ? 0 : reader.Read(data.data(), int64_t(data.size()));
	data.resize(size_t(got > 0 ? got : 0));
	return data;
}

void BGRAToPaletted(const uint8_t* bgra, int width, int height, int pitch, uint8_t* out, bool luminance)
{
	for (int y = 0; y < height; y++)
	{
		const uint8_t* row = bgra + size_t(y) * size_t(pitch);
		for (int x = 0; x < width; x++)
		{
			const uint8_t* pixel = row + size_t(x) * 4;
			uint8_t value = 0;
			if (pixel[3] >= 128)
			{
				value = luminance ? uint8_t(PictureLuminance(pixel[2], pixel[1], pixel[0]))
								  : ColorCube256k()[(pixel[2] >> 2) * 4096 + (pixel[1] >> 2) * 64 + (pixel[0] >> 2)];
			}
			out[size_t(x) * size_t(height) + size_t(y)] = value;
		}
	}
}

PalettedPixelBuffer PalettedFromTrueColor(FImageSource& image, int conversion)
{
	const int width = image.GetWidth(), height = image.GetHeight();
	PalettedPixelBuffer result(size_t(width) * size_t(height));
	FBitmap bitmap;
	bitmap.Create(width, height);
	image.CopyPixels(&bitmap, Conv_Normal);
	BGRAToPaletted(bitmap.GetPixels(), width, height, bitmap.GetPitch(), result.Data(), conversion == Conv_Luminance);
	return result;
}
