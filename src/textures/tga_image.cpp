// TGA pictures: colour-mapped, true-colour and greyscale, raw or run-length
// coded, stored top-down or bottom-up.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/picture_reading.h"

namespace
{
constexpr int TGAHeaderSize = 18;

struct TGAHeader
{
	uint8_t IdLength = 0;
	uint8_t ColorMapType = 0;
	uint8_t ImageType = 0;
	uint16_t ColorMapStart = 0;
	uint16_t ColorMapLength = 0;
	uint8_t ColorMapEntrySize = 0;
	uint16_t Width = 0;
	uint16_t Height = 0;
	uint8_t BitsPerPixel = 0;
	uint8_t Descriptor = 0;

	TGAHeader() = default;
	explicit TGAHeader(const uint8_t* bytes)
	{
		IdLength = bytes[0];
		ColorMapType = bytes[1];
		ImageType = bytes[2];
		ColorMapStart = PictureU16(bytes + 3);
		ColorMapLength = PictureU16(bytes + 5);
		ColorMapEntrySize = bytes[7];
		Width = PictureU16(bytes + 12);
		Height = PictureU16(bytes + 14);
		BitsPerPixel = bytes[16];
		Descriptor = bytes[17];
	}
	int BytesPerPixel() const { return (BitsPerPixel + 1) / 8; }
	bool HasAlpha() const { return (Descriptor & 15) == 8; }
};

// A 15- or 16-bit value: red in bits 10-14, green 5-9, blue 0-4.
PalEntry Color16(const uint8_t* p)
{
	const int v = p[0] | (p[1] << 8);
	return PalEntry(255, uint8_t(((v >> 10) & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t((v & 31) << 3));
}

// The picture as the file holds it: the colour map and the pixels, top row
// first.
struct TGAPicture
{
	bool Valid = false;
	TGAHeader Header;
	PalEntry ColorMap[256] = {};
	// Some used entry of the colour map is partly transparent.
	bool MapTranslucent = false;
	std::vector<uint8_t> Pixels;
};

void ReadCompressed(const std::vector<uint8_t>& data, size_t position, uint8_t* out, size_t pixelCount, int bytesPerPixel)
{
	size_t done = 0;
	while (done < pixelCount && position < data.size())
	{
		const uint8_t packet = data[position++];
		const size_t count = std::min<size_t>(pixelCount - done, (packet & 127) + 1);
		if (packet < 128)
		{
			const size_t bytes = std::min<size_t>(count * size_t(bytesPerPixel), data.size() - position);
			memcpy(out + done * size_t(bytesPerPixel), data.data() + position, bytes);
			position += bytes;
			if (bytes < count * size_t(bytesPerPixel))
			{
				return;
			}
		}
		else
		{
			if (data.size() - position < size_t(bytesPerPixel))
			{
				return;
			}
			for (size_t i = 0; i < count; i++)
			{
				memcpy(out + (done + i) * size_t(bytesPerPixel), data.data() + position, size_t(bytesPerPixel));
			}
			position += size_t(bytesPerPixel);
		}
		done += count;
	}
}
} // namespace

class FTGATexture : public FImageSource
{
public:
	FTGATexture(int lump, const TGAHeader& header);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

private:
	TGAPicture Read();
};

FImageSource* TGAImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	if (reader.GetLength() < TGAHeaderSize)
	{
		return nullptr;
	}
	uint8_t bytes[TGAHeaderSize];
	reader.Seek(0, SEEK_SET);
	if (reader.Read(bytes, TGAHeaderSize) != TGAHeaderSize)
	{
		return nullptr;
	}
	const TGAHeader header(bytes);
	if (header.ColorMapType > 1 || header.Width < 1 || header.Width > 2048 || header.Height < 1 || header.Height > 2048)
	{
		return nullptr;
	}
	switch (header.BitsPerPixel)
	{
	case 8: case 15: case 16: case 24: case 32: break;
	default: return nullptr;
	}
	switch (header.ImageType)
	{
	case 1: case 2: case 3: case 9: case 10: case 11: break;
	default: return nullptr;
	}
	if ((header.Descriptor & 0x10) || !IsValidImageSize(header.Width, header.Height))
	{
		return nullptr;
	}
	return new FTGATexture(lump, header);
}

FTGATexture::FTGATexture(int lump, const TGAHeader& header) : FImageSource(lump)
{
	Width = header.Width;
	Height = header.Height;
	Masked = header.HasAlpha() && (header.BitsPerPixel == 32 || (header.ImageType == 1 && header.ColorMapEntrySize == 32));
	Translucency = -1;
	UsesGamePalette = false;
}

TGAPicture FTGATexture::Read()
{
	TGAPicture picture;
	FileSys::FileReader reader = fileSystem.OpenFileReader(LumpNumber, FileSys::READERKIND_WINDOW, 0);
	const std::vector<uint8_t> data = ReadWholePicture(reader);
	if (data.size() < size_t(TGAHeaderSize))
	{
		return picture;
	}
	picture.Header = TGAHeader(data.data());
	const TGAHeader& header = picture.Header;
	size_t position = size_t(TGAHeaderSize) + header.IdLength;
	if (header.ColorMapType != 0)
	{
		const int entryBytes = (header.ColorMapEntrySize + 7) / 8;
		if (header.ColorMapStart <= 255 && header.ColorMapLength > 0)
		{
			const int last = std::min(header.ColorMapStart + header.ColorMapLength - 1, 255);
			for (int index = header.ColorMapStart; index <= last; index++)
			{
				const size_t at = position + size_t(index - header.ColorMapStart) * size_t(entryBytes);
				if (at + size_t(entryBytes) > data.size())
				{
					break;
				}
				const uint8_t* entry = data.data() + at;
				PalEntry& color = picture.ColorMap[index];
				switch (header.ColorMapEntrySize)
				{
				case 15:
				case 16: color = Color16(entry); break;
				case 24: color = PalEntry(255, entry[2], entry[1], entry[0]); break;
				case 32: color = PalEntry(header.HasAlpha() ? entry[3] : 255, entry[2], entry[1], entry[0]); break;
				default: break;
				}
				if (color.a > 0 && color.a < 255)
				{
					picture.MapTranslucent = true;
				}
			}
		}
		// The pixels follow the whole colour map, however much of it is used.
		position += size_t(header.ColorMapLength) * size_t(entryBytes);
	}
	const int bytesPerPixel = header.BytesPerPixel();
	const size_t rowBytes = size_t(Width) * size_t(bytesPerPixel);
	std::vector<uint8_t> stored(rowBytes * size_t(Height), 0);
	if (position < data.size())
	{
		if (header.ImageType & 8)
		{
			ReadCompressed(data, position, stored.data(), size_t(Width) * size_t(Height), bytesPerPixel);
		}
		else
		{
			memcpy(stored.data(), data.data() + position, std::min(stored.size(), data.size() - position));
		}
	}
	if (header.Descriptor & 0x20)
	{
		picture.Pixels = std::move(stored);
	}
	else
	{
		picture.Pixels.resize(stored.size());
		for (int y = 0; y < Height; y++)
		{
			memcpy(picture.Pixels.data() + size_t(y) * rowBytes, stored.data() + size_t(Height - 1 - y) * rowBytes, rowBytes);
		}
	}
	picture.Valid = true;
	return picture;
}

PalettedPixelBuffer FTGATexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	const TGAPicture picture = Read();
	if (!picture.Valid)
	{
		return result;
	}
	const TGAHeader& header = picture.Header;
	const bool luminance = conversion == Conv_Luminance;
	const int bytesPerPixel = header.BytesPerPixel();
	uint8_t mapValues[256];
	for (int i = 0; i < 256; i++)
	{
		const PalEntry& color = picture.ColorMap[i];
		mapValues[i] = uint8_t(luminance ? PictureLuminance(color.r, color.g, color.b) * color.a / 255
										 : paletteMatcher.PickColor(color));
	}
	const uint8_t* greyMap = SelectPaletteRemap(luminance, true);
	uint8_t* out = result.Data();
	for (int y = 0; y < Height; y++)
	{
		for (int x = 0; x < Width; x++)
		{
			const uint8_t* p = picture.Pixels.data() + (size_t(y) * size_t(Width) + size_t(x)) * size_t(bytesPerPixel);
			uint8_t value = 0;
			switch (header.ImageType & 7)
			{
			case 1:
				value = mapValues[p[0]];
				break;
			case 2:
				if (bytesPerPixel == 2)
				{
					const PalEntry color = Color16(p);
					value = uint8_t(RGBToPaletteIndex(color.r, color.g, color.b, 255, luminance));
				}
				else if (bytesPerPixel >= 3)
				{
					const int alpha = bytesPerPixel == 4 && header.HasAlpha() ? p[3] : 255;
					value = uint8_t(RGBToPaletteIndex(p[2], p[1], p[0], alpha, luminance));
				}
				break;
			case 3:
				if (bytesPerPixel == 1)
				{
					value = greyMap[p[0]];
				}
				else if (bytesPerPixel == 2)
				{
					value = greyMap[p[1]];
				}
				break;
			}
			out[size_t(x) * size_t(Height) + size_t(y)] = value;
		}
	}
	return result;
}

int FTGATexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	const TGAPicture picture = Read();
	if (!picture.Valid)
	{
		return 0;
	}
	const TGAHeader& header = picture.Header;
	const int bytesPerPixel = header.BytesPerPixel();
	const uint8_t* pixels = picture.Pixels.data();
	const int rowStep = Width * bytesPerPixel;
	switch (header.ImageType & 7)
	{
	case 1:
		bmp->CopyPixelData(0, 0, pixels, Width, Height, bytesPerPixel, rowStep, 0, picture.ColorMap);
		return picture.MapTranslucent ? 1 : 0;
	case 2:
		if (bytesPerPixel == 2)
		{
			// Widened here with the same channel order as the colour map, so
			// that both paths give one picture the same colours.
			std::vector<uint8_t> bgra(size_t(Width) * size_t(Height) * 4);
			for (size_t i = 0; i < size_t(Width) * size_t(Height); i++)
			{
				const PalEntry color = Color16(pixels + i * 2);
				bgra[i * 4] = color.b;
				bgra[i * 4 + 1] = color.g;
				bgra[i * 4 + 2] = color.r;
				bgra[i * 4 + 3] = 255;
			}
			bmp->CopyPixelDataRGB(0, 0, bgra.data(), Width, Height, 4, Width * 4, 0, cBGR);
		}
		else if (bytesPerPixel == 4 && header.HasAlpha())
		{
			bmp->CopyPixelDataRGB(0, 0, pixels, Width, Height, 4, rowStep, 0, cBGRA);
			return -1;
		}
		else if (bytesPerPixel >= 3)
		{
			bmp->CopyPixelDataRGB(0, 0, pixels, Width, Height, bytesPerPixel, rowStep, 0, cBGR);
		}
		return 0;
	case 3:
		if (bytesPerPixel == 2)
		{
			bmp->CopyPixelDataRGB(0, 0, pixels, Width, Height, 2, rowStep, 0, cI16);
		}
		else if (bytesPerPixel == 1)
		{
			PalEntry grey[256];
			for (int i = 0; i < 256; i++)
			{
				grey[i] = PalEntry(255, uint8_t(i), uint8_t(i), uint8_t(i));
			}
			bmp->CopyPixelData(0, 0, pixels, Width, Height, 1, rowStep, 0, grey);
		}
		return 0;
	}
	return 0;
}
