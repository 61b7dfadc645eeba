// PCX pictures: 1-bit, 4-bit planar, 8-bit paletted and 24-bit, all run-length
// coded. Damaged run-length data decodes as far as it goes.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/picture_reading.h"
#include "utility/printf.h"

namespace
{
constexpr int PCXHeaderSize = 128;

struct PCXHeader
{
	uint8_t Manufacturer;
	uint8_t Version;
	uint8_t Encoding;
	uint8_t BitsPerPixel;
	uint16_t XMin, YMin, XMax, YMax;
	uint8_t Palette[48];
	uint8_t Planes;
	uint16_t BytesPerLine;

	explicit PCXHeader(const uint8_t* bytes)
	{
		Manufacturer = bytes[0];
		Version = bytes[1];
		Encoding = bytes[2];
		BitsPerPixel = bytes[3];
		XMin = PictureU16(bytes + 4);
		YMin = PictureU16(bytes + 6);
		XMax = PictureU16(bytes + 8);
		YMax = PictureU16(bytes + 10);
		memcpy(Palette, bytes + 16, 48);
		Planes = bytes[65];
		BytesPerLine = PictureU16(bytes + 66);
	}
	int Depth() const { return BitsPerPixel * Planes; }
};

// The run-length stream; its run state carries across rows and planes.
class PCXRunReader
{
public:
	PCXRunReader(const uint8_t* data, size_t size) : Data(data), Size(size) {}

	// False once the data is used up.
	bool Next(uint8_t& value)
	{
		while (RunCount == 0)
		{
			if (Position >= Size)
			{
				return false;
			}
			const uint8_t code = Data[Position++];
			if (code < 192)
			{
				value = code;
				return true;
			}
			if (Position >= Size)
			{
				return false;
			}
			// 0xC0 is a run of no bytes: the stream goes on after it.
			RunValue = Data[Position++];
			RunCount = code - 192;
		}
		RunCount--;
		value = RunValue;
		return true;
	}

	// Decodes one plane row of count values into line; false once the data
	// ends (the rest of the line is 0).
	bool ReadLine(uint8_t* line, int count)
	{
		for (int i = 0; i < count; i++)
		{
			if (!Next(line[i]))
			{
				memset(line + i, 0, size_t(count - i));
				return false;
			}
		}
		return true;
	}

private:
	const uint8_t* Data;
	size_t Size;
	size_t Position = PCXHeaderSize;
	int RunCount = 0;
	uint8_t RunValue = 0;
};
} // namespace

class FPCXTexture : public FImageSource
{
public:
	FPCXTexture(int lump, const PCXHeader& header);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

private:
	// Decoding into row-major values (one byte per pixel, three for 24-bit);
	// each stops at the end of the data.
	void ReadPCX1bit(uint8_t* dst, const std::vector<uint8_t>& data, const PCXHeader& header);
	void ReadPCX4bits(uint8_t* dst, const std::vector<uint8_t>& data, const PCXHeader& header);
	void ReadPCX8bits(uint8_t* dst, const std::vector<uint8_t>& data, const PCXHeader& header);
	void ReadPCX24bits(uint8_t* dst, const std::vector<uint8_t>& data, const PCXHeader& header, int planes);
	// Decodes the lump: values (row-major) and, for the paletted depths, the
	// colours they stand for. False for a depth that decodes nothing.
	bool Decode(std::vector<uint8_t>& values, PalEntry* colors, int& depth);
};

FImageSource* PCXImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	uint8_t bytes[PCXHeaderSize];
	reader.Seek(0, SEEK_SET);
	if (reader.Read(bytes, PCXHeaderSize) != PCXHeaderSize)
	{
		return nullptr;
	}
	const PCXHeader header(bytes);
	if (header.Manufacturer != 10 || header.Encoding != 1)
	{
		return nullptr;
	}
	if (header.Version != 0 && (header.Version < 2 || header.Version > 5))
	{
		return nullptr;
	}
	switch (header.BitsPerPixel)
	{
	case 8:
		if (header.BytesPerLine != ((header.XMax - header.XMin) & ~1) + 2)
		{
			return nullptr;
		}
		break;
	case 4:
		break;
	case 1:
		if (header.Planes != 1 && header.Planes != 4)
		{
			return nullptr;
		}
		break;
	default:
		return nullptr;
	}
	for (int i = 74; i < PCXHeaderSize; i++)
	{
		if (bytes[i] != 0)
		{
			return nullptr;
		}
	}
	const int64_t width = int64_t(header.XMax) - header.XMin + 1;
	const int64_t height = int64_t(header.YMax) - header.YMin + 1;
	if (!IsValidImageSize(width, height))
	{
		Printf(PRINT_HIGH, "PCX image %s has an unsupported size (%lld x %lld)\n", fileSystem.GetFileFullName(lump),
			(long long)width, (long long)height);
		return nullptr;
	}
	return new FPCXTexture(lump, header);
}

FPCXTexture::FPCXTexture(int lump, const PCXHeader& header) : FImageSource(lump)
{
	Width = header.XMax - header.XMin + 1;
	Height = header.YMax - header.YMin + 1;
	Masked = false;
	Translucency = -1;
	UsesGamePalette = false;
}

void FPCXTexture::ReadPCX1bit(uint8_t* dst, const std::vector<uint8_t>& data, const PCXHeader& header)
{
	PCXRunReader stream(data.data(), data.size());
	std::vector<uint8_t> line(header.BytesPerLine);
	for (int y = 0; y < Height; y++)
	{
		const bool more = stream.ReadLine(line.data(), header.BytesPerLine);
		uint8_t* row = dst + size_t(y) * size_t(Width);
		for (int i = 0; i < header.BytesPerLine; i++)
		{
			for (int bit = 0; bit < 8; bit++)
			{
				const int x = i * 8 + bit;
				if (x < Width)
				{
					row[x] = (line[size_t(i)] >> (7 - bit)) & 1;
				}
			}
		}
		if (!more)
		{
			return;
		}
	}
}

void FPCXTexture::ReadPCX4bits(uint8_t* dst, const std::vector<uint8_t>& data, const PCXHeader& header)
{
	PCXRunReader stream(data.data(), data.size());
	std::vector<uint8_t> line(header.BytesPerLine);
	const int lineBits = header.BytesPerLine * 8;
	for (int y = 0; y < Height; y++)
	{
		uint8_t* row = dst + size_t(y) * size_t(Width);
		memset(row, 0, size_t(Width));
		for (int plane = 0; plane < 4; plane++)
		{
			const bool more = stream.ReadLine(line.data(), header.BytesPerLine);
			for (int x = 0; x < Width && x < lineBits; x++)
			{
				if ((line[size_t(x >> 3)] >> (7 - (x & 7))) & 1)
				{
					row[x] = uint8_t(row[x] + (1 << plane));
				}
			}
			if (!more)
			{
				return;
			}
		}
	}
}

void FPCXTexture::ReadPCX8bits(uint8_t* dst, const std::vector<uint8_t>& data, const PCXHeader& header)
{
	PCXRunReader stream(data.data(), data.size());
	std::vector<uint8_t> line(header.BytesPerLine);
	for (int y = 0; y < Height; y++)
	{
		const bool more = stream.ReadLine(line.data(), header.BytesPerLine);
		// Values past the width pad odd rows; they are read and dropped.
		memcpy(dst + size_t(y) * size_t(Width), line.data(), size_t(std::min<int>(Width, header.BytesPerLine)));
		if (!more)
		{
			return;
		}
	}
}

void FPCXTexture::ReadPCX24bits(uint8_t* dst, const std::vector<uint8_t>& data, const PCXHeader& header, int planes)
{
	PCXRunReader stream(data.data(), data.size());
	std::vector<uint8_t> line(header.BytesPerLine);
	for (int y = 0; y < Height; y++)
	{
		uint8_t* row = dst + size_t(y) * size_t(Width) * 3;
		for (int plane = 0; plane < planes; plane++)
		{
			const bool more = stream.ReadLine(line.data(), header.BytesPerLine);
			if (plane < 3)
			{
				for (int x = 0; x < Width && x < header.BytesPerLine; x++)
				{
					row[size_t(x) * 3 + size_t(plane)] = line[size_t(x)];
				}
			}
			if (!more)
			{
				return;
			}
		}
	}
}

bool FPCXTexture::Decode(std::vector<uint8_t>& values, PalEntry* colors, int& depth)
{
	FileSys::FileReader reader = fileSystem.OpenFileReader(LumpNumber, FileSys::READERKIND_WINDOW, 0);
	const std::vector<uint8_t> data = ReadWholePicture(reader);
	if (data.size() < size_t(PCXHeaderSize))
	{
		return false;
	}
	const PCXHeader header(data.data());
	depth = header.Depth();
	const size_t count = size_t(Width) * size_t(Height);
	if (depth == 1)
	{
		values.assign(count, 0);
		ReadPCX1bit(values.data(), data, header);
		colors[0] = PalEntry(255, 0, 0, 0);
		colors[1] = PalEntry(255, 255, 255, 255);
		return true;
	}
	if (depth == 4)
	{
		values.assign(count, 0);
		ReadPCX4bits(values.data(), data, header);
		for (int i = 0; i < 16; i++)
		{
			colors[i] = PalEntry(255, header.Palette[i * 3], header.Palette[i * 3 + 1], header.Palette[i * 3 + 2]);
		}
		return true;
	}
	if (depth == 8)
	{
		values.assign(count, 0);
		ReadPCX8bits(values.data(), data, header);
		// The 256 colours close the lump; a lump too short for them leaves
		// the missing ones black.
		uint8_t palette[768] = {};
		const size_t available = data.size() - PCXHeaderSize < 768 ? data.size() - PCXHeaderSize : 768;
		memcpy(palette + (768 - available), data.data() + data.size() - available, available);
		for (int i = 0; i < 256; i++)
		{
			colors[i] = PalEntry(255, palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
		}
		return true;
	}
	if (depth >= 24)
	{
		values.assign(count * 3, 0);
		ReadPCX24bits(values.data(), data, header, header.Planes);
		return true;
	}
	return false;
}

PalettedPixelBuffer FPCXTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	const bool luminance = conversion == Conv_Luminance;
	std::vector<uint8_t> values;
	PalEntry colors[256] = {};
	int depth = 0;
	if (!Decode(values, colors, depth))
	{
		return result;
	}
	uint8_t* out = result.Data();
	if (depth >= 24)
	{
		for (int y = 0; y < Height; y++)
		{
			for (int x = 0; x < Width; x++)
			{
				const uint8_t* rgb = values.data() + (size_t(y) * size_t(Width) + size_t(x)) * 3;
				out[size_t(x) * size_t(Height) + size_t(y)] = uint8_t(RGBToPaletteIndex(rgb[0], rgb[1], rgb[2], 255, luminance));
			}
		}
		return result;
	}
	uint8_t map[256] = {};
	if (depth == 1)
	{
		map[0] = luminance ? 0 : GPalette.GrayToIndex[0];
		map[1] = luminance ? 255 : GPalette.GrayToIndex[255];
	}
	else
	{
		for (int i = 0; i < (depth == 4 ? 16 : 256); i++)
		{
			map[i] = uint8_t(luminance ? PictureLuminance(colors[i].r, colors[i].g, colors[i].b)
									   : paletteMatcher.PickColor(colors[i]));
		}
	}
	for (int y = 0; y < Height; y++)
	{
		for (int x = 0; x < Width; x++)
		{
			out[size_t(x) * size_t(Height) + size_t(y)] = map[values[size_t(y) * size_t(Width) + size_t(x)]];
		}
	}
	return result;
}

int FPCXTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	std::vector<uint8_t> values;
	PalEntry colors[256] = {};
	int depth = 0;
	if (!Decode(values, colors, depth))
	{
		return 0;
	}
	if (depth >= 24)
	{
		bmp->CopyPixelDataRGB(0, 0, values.data(), Width, Height, 3, Width * 3, 0, cRGB);
	}
	else
	{
		bmp->CopyPixelData(0, 0, values.data(), Width, Height, 1, Width, 0, colors);
	}
	return 0;
}
