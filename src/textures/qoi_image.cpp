// QOI pictures ("Quite OK Image"): lossless true colour, decoded here.

#include <cstdio>
#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/picture_reading.h"
#include "utility/printf.h"

namespace
{
constexpr int QOIHeaderSize = 14;
// Header and end marker: a lump this short holds no pixel.
constexpr int64_t QOIMinimumLength = 22;
constexpr size_t QOIEndMarkerSize = 8;

uint32_t BE32(const uint8_t* p)
{
	return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
} // namespace

class FQOITexture : public FImageSource
{
public:
	FQOITexture(int lump, int width, int height, int channels);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
};

FImageSource* QOIImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	if (reader.GetLength() < QOIMinimumLength)
	{
		return nullptr;
	}
	uint8_t header[QOIHeaderSize];
	reader.Seek(0, SEEK_SET);
	if (reader.Read(header, QOIHeaderSize) != QOIHeaderSize || memcmp(header, "qoif", 4) != 0)
	{
		return nullptr;
	}
	const uint32_t width = BE32(header + 4);
	const uint32_t height = BE32(header + 8);
	if (width == 0 || height == 0 || (header[12] != 3 && header[12] != 4) || header[13] > 1)
	{
		return nullptr;
	}
	if (!IsValidImageSize(width, height))
	{
		Printf(PRINT_HIGH, "QOI image %s has an unsupported size (%u x %u)\n", fileSystem.GetFileFullName(lump),
			unsigned(width), unsigned(height));
		return nullptr;
	}
	return new FQOITexture(lump, int(width), int(height), header[12]);
}

FQOITexture::FQOITexture(int lump, int width, int height, int channels) : FImageSource(lump)
{
	Width = width;
	Height = height;
	UsesGamePalette = false;
	Masked = channels == 4;
	Translucency = channels == 4 ? -1 : 0;
}

int FQOITexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	const int result = Masked ? -1 : 0;
	if (bmp->GetPixels() == nullptr || bmp->GetWidth() < Width || bmp->GetHeight() < Height)
	{
		return result;
	}
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	const uint8_t* data = lumpData.bytes();
	const size_t size = size_t(lumpData.size());
	if (size < size_t(QOIMinimumLength))
	{
		return result;
	}
	const size_t end = size - QOIEndMarkerSize;
	uint8_t index[64][4] = {};
	uint8_t r = 0, g = 0, b = 0, a = 255;
	int run = 0;
	size_t position = QOIHeaderSize;
	for (int y = 0; y < Height; y++)
	{
		uint8_t* row = bmp->GetPixels() + size_t(y) * size_t(bmp->GetPitch());
		for (int x = 0; x < Width; x++)
		{
			if (run > 0)
			{
				run--;
			}
			else if (position < end)
			{
				const uint8_t op = data[position++];
				// Every op's operands lie before the end marker or are read
				// as the marker's zero bytes, never past the lump.
				auto next = [&]() -> uint8_t { return position < size ? data[position++] : 0; };
				if (op == 0xFF)
				{
					r = next(); g = next(); b = next(); a = next();
				}
				else if (op == 0xFE)
				{
					r = next(); g = next(); b = next();
				}
				else if (op >= 0xC0)
				{
					run = op & 63;
				}
				else if (op >= 0x80)
				{
					const int d = (op & 63) - 32;
					const uint8_t e = next();
					g = uint8_t(g + d);
					r = uint8_t(r + d - 8 + (e >> 4));
					b = uint8_t(b + d - 8 + (e & 15));
				}
				else if (op >= 0x40)
				{
					r = uint8_t(r + ((op >> 4) & 3) - 2);
					g = uint8_t(g + ((op >> 2) & 3) - 2);
					b = uint8_t(b + (op & 3) - 2);
				}
				else
				{
					r = index[op][0]; g = index[op][1]; b = index[op][2]; a = index[op][3];
				}
				uint8_t* slot = index[(r * 3 + g * 5 + b * 7 + a * 11) & 63];
				slot[0] = r; slot[1] = g; slot[2] = b; slot[3] = a;
			}
			uint8_t* pixel = row + size_t(x) * 4;
			pixel[0] = b;
			pixel[1] = g;
			pixel[2] = r;
			pixel[3] = a;
		}
	}
	return result;
}

PalettedPixelBuffer FQOITexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	return PalettedFromTrueColor(*this, conversion);
}
