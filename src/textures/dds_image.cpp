// DirectDraw Surface pictures: uncompressed pixels with any channel masks,
// and the block-compressed DXT1 to DXT5 forms. Only the top mip level is
// read.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/picture_reading.h"
#include "utility/printf.h"

namespace
{
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
		(uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t ID_DDS = MakeFourCC('D', 'D', 'S', ' ');
constexpr uint32_t ID_DXT1 = MakeFourCC('D', 'X', 'T', '1');
constexpr uint32_t ID_DXT2 = MakeFourCC('D', 'X', 'T', '2');
constexpr uint32_t ID_DXT3 = MakeFourCC('D', 'X', 'T', '3');
constexpr uint32_t ID_DXT4 = MakeFourCC('D', 'X', 'T', '4');
constexpr uint32_t ID_DXT5 = MakeFourCC('D', 'X', 'T', '5');

constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;

constexpr int DDSHeaderSize = 128;
constexpr int PIX_Palette = 0;
constexpr int PIX_Luminance = 1;
constexpr int PIX_BGRA = 2;

// The header fields the reader uses, from the 128 bytes at the start.
struct DDSHeader
{
	uint32_t Flags;
	uint32_t Height;
	uint32_t Width;
	uint32_t Pitch;
	uint32_t FormatFlags;
	uint32_t FourCC;
	uint32_t BitCount;
	uint32_t Masks[4];

	explicit DDSHeader(const uint8_t* bytes)
	{
		Flags = PictureU32(bytes + 8);
		Height = PictureU32(bytes + 12);
		Width = PictureU32(bytes + 16);
		Pitch = PictureU32(bytes + 20);
		FormatFlags = PictureU32(bytes + 80);
		FourCC = PictureU32(bytes + 84);
		BitCount = PictureU32(bytes + 88);
		for (int i = 0; i < 4; i++)
		{
			Masks[i] = PictureU32(bytes + 92 + 4 * i);
		}
	}
};

// Where decoded pixels go: 8-bit texels column by column, or BGRA rows.
struct DDSOutput
{
	uint8_t* Pixels;
	int Pitch;
	int Mode;
};

void ExpandColor(uint16_t color, uint8_t* rgb)
{
	const int r = (color >> 11) & 31, g = (color >> 5) & 63, b = color & 31;
	rgb[0] = uint8_t((r << 3) | (r >> 2));
	rgb[1] = uint8_t((g << 2) | (g >> 4));
	rgb[2] = uint8_t((b << 3) | (b >> 2));
}

// The four colours of a colour block as red, green, blue, alpha.
void BlockColors(const uint8_t* block, bool allowTransparent, uint8_t colors[4][4])
{
	const uint16_t c0 = PictureU16(block), c1 = PictureU16(block + 2);
	ExpandColor(c0, colors[0]);
	ExpandColor(c1, colors[1]);
	for (int i = 0; i < 4; i++) colors[i][3] = 255;
	if (c0 > c1 || !allowTransparent)
	{
		for (int c = 0; c < 3; c++)
		{
			colors[2][c] = uint8_t((2 * colors[0][c] + colors[1][c] + 1) / 3);
			colors[3][c] = uint8_t((colors[0][c] + 2 * colors[1][c] + 1) / 3);
		}
	}
	else
	{
		for (int c = 0; c < 3; c++)
		{
			colors[2][c] = uint8_t((colors[0][c] + colors[1][c]) / 2);
		}
		memset(colors[3], 0, 4);
	}
}

// Walks the blocks of 4 x 4 pixels a row of blocks at a time, each row read
// whole (a short read leaves the rest zero); body gets each block with the
// position of its top left pixel.
template <class Body>
void ForEachBlock(FileSys::FileReader& reader, int width, int height, size_t blockSize, Body body)
{
	const int blocksWide = (width + 3) / 4;
	std::vector<uint8_t> blockRow(size_t(blocksWide) * blockSize);
	for (int by = 0; by < height; by += 4)
	{
		std::fill(blockRow.begin(), blockRow.end(), 0);
		reader.Read(blockRow.data(), int64_t(blockRow.size()));
		for (int bx = 0; bx < width; bx += 4)
		{
			body(blockRow.data() + size_t(bx / 4) * blockSize, bx, by);
		}
	}
}
} // namespace

class FDDSTexture : public FImageSource
{
public:
	FDDSTexture(int lump, const DDSHeader& header);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

	static void CalcBitShift(uint32_t mask, uint8_t* lshift, uint8_t* rshift);

private:
	void Decode(const DDSOutput& out);
	void ReadRGB(FileSys::FileReader& reader, const DDSOutput& out);
	void DecompressDXT1(FileSys::FileReader& reader, const DDSOutput& out);
	void DecompressDXT3(FileSys::FileReader& reader, bool premultiplied, const DDSOutput& out);
	void DecompressDXT5(FileSys::FileReader& reader, bool premultiplied, const DDSOutput& out);
	// Stores one decoded pixel of a block, or drops it outside the image.
	void PutPixel(const DDSOutput& out, int x, int y, const uint8_t* rgba, uint8_t palettedValue);
	// A pixel of a block with its own alpha: the colour at that alpha,
	// the given grey level for luminance, and in the paletted form the
	// colour when opaque enough, else transparent.
	void PutAlphaPixel(const DDSOutput& out, int x, int y, const uint8_t* color, int alpha, int luminance, bool opaque);
	uint8_t Channel(uint32_t pixel, int channel) const;

	uint32_t Format;
	uint32_t Masks[4];
	uint8_t LShift[4];
	uint8_t RShift[4];
	int64_t Pitch = 0;
};

FImageSource* DDSImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	uint8_t bytes[DDSHeaderSize];
	reader.Seek(0, SEEK_SET);
	if (reader.Read(bytes, DDSHeaderSize) != DDSHeaderSize || PictureU32(bytes) != ID_DDS)
	{
		return nullptr;
	}
	const uint32_t headerSize = PictureU32(bytes + 4);
	const DDSHeader header(bytes);
	const uint32_t required = DDSD_CAPS | DDSD_PIXELFORMAT | DDSD_WIDTH | DDSD_HEIGHT;
	if ((headerSize != 124 && headerSize != ID_DDS) || PictureU32(bytes + 76) != 32 ||
		(header.Flags & required) != required || header.Width == 0 || header.Height == 0)
	{
		return nullptr;
	}
	if (header.FormatFlags & DDPF_FOURCC)
	{
		if ((header.FourCC != ID_DXT1 && header.FourCC != ID_DXT2 && header.FourCC != ID_DXT3 &&
				header.FourCC != ID_DXT4 && header.FourCC != ID_DXT5) ||
			!(header.Flags & DDSD_LINEARSIZE))
		{
			return nullptr;
		}
	}
	else
	{
		if (!(header.FormatFlags & DDPF_RGB) || header.BitCount < 8 || header.BitCount > 39)
		{
			return nullptr;
		}
		// The row walk reads width x bytes per pixel from each row: a pitch
		// below that would run past the row.
		if ((header.Flags & DDSD_PITCH) && uint64_t(header.Pitch) < uint64_t(header.Width) * (header.BitCount / 8))
		{
			return nullptr;
		}
	}
	if (!IsValidImageSize(header.Width, header.Height))
	{
		Printf(PRINT_HIGH, "DDS image %s has an unsupported size (%u x %u)\n", fileSystem.GetFileFullName(lump),
			unsigned(header.Width), unsigned(header.Height));
		return nullptr;
	}
	return new FDDSTexture(lump, header);
}

FDDSTexture::FDDSTexture(int lump, const DDSHeader& header) : FImageSource(lump)
{
	Width = int(header.Width);
	Height = int(header.Height);
	Masked = false;
	Translucency = -1;
	UsesGamePalette = false;
	memset(Masks, 0, sizeof(Masks));
	if (header.FormatFlags & DDPF_FOURCC)
	{
		Format = header.FourCC;
	}
	else
	{
		Format = header.BitCount / 8;
		for (int i = 0; i < 3; i++) Masks[i] = header.Masks[i];
		Masks[3] = (header.FormatFlags & DDPF_ALPHAPIXELS) ? header.Masks[3] : 0;
		Pitch = (header.Flags & DDSD_PITCH) ? int64_t(header.Pitch) : int64_t((uint32_t(Width) * Format + 3) & ~3u);
	}
	for (int i = 0; i < 4; i++)
	{
		CalcBitShift(Masks[i], &LShift[i], &RShift[i]);
	}
}

void FDDSTexture::CalcBitShift(uint32_t mask, uint8_t* lshift, uint8_t* rshift)
{
	*lshift = 0;
	*rshift = 0;
	if (mask == 0)
	{
		return;
	}
	uint8_t shift = 0;
	while (!(mask & 0x80000000u))
	{
		mask <<= 1;
		shift++;
	}
	*lshift = shift;
	uint8_t width = 0;
	while (mask & 0x80000000u)
	{
		mask <<= 1;
		width++;
	}
	*rshift = width;
}

uint8_t FDDSTexture::Channel(uint32_t pixel, int channel) const
{
	uint32_t value = (pixel & Masks[channel]) << LShift[channel];
	// The channel's bits repeated once below itself fill 8 bits for every
	// width from 4 up.
	if (RShift[channel] < 32)
	{
		value |= value >> RShift[channel];
	}
	return uint8_t(value >> 24);
}

void FDDSTexture::PutPixel(const DDSOutput& out, int x, int y, const uint8_t* rgba, uint8_t palettedValue)
{
	if (x >= Width || y >= Height)
	{
		return;
	}
	if (out.Mode == PIX_BGRA)
	{
		uint8_t* pixel = out.Pixels + size_t(y) * size_t(out.Pitch) + size_t(x) * 4;
		pixel[0] = rgba[2];
		pixel[1] = rgba[1];
		pixel[2] = rgba[0];
		pixel[3] = rgba[3];
	}
	else
	{
		out.Pixels[size_t(x) * size_t(Height) + size_t(y)] = palettedValue;
	}
}

void FDDSTexture::PutAlphaPixel(const DDSOutput& out, int x, int y, const uint8_t* color, int alpha, int luminance,
	bool opaque)
{
	const uint8_t rgba[4] = { color[0], color[1], color[2], uint8_t(alpha) };
	uint8_t value = 0;
	if (out.Mode == PIX_Luminance)
	{
		value = uint8_t(luminance);
	}
	else if (out.Mode == PIX_Palette)
	{
		if (opaque)
		{
			value = uint8_t(RGBToPaletteIndex(color[0], color[1], color[2], 255, false));
		}
		else if (x < Width && y < Height)
		{
			Masked = true;
		}
	}
	PutPixel(out, x, y, rgba, value);
}

void FDDSTexture::ReadRGB(FileSys::FileReader& reader, const DDSOutput& out)
{
	// Only the pixels of a row are kept; a header may give a pitch of
	// gigabytes, whose rest is skipped rather than read.
	const int64_t rowBytes = int64_t(Width) * Format;
	std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
	const uint32_t alphaGate = Masks[3] == 0 ? 0 : 0x80000000u >> LShift[3];
	for (int y = Height - 1; y >= 0; y--)
	{
		std::fill(row.begin(), row.end(), 0);
		const int64_t rowStart = reader.Tell();
		reader.Read(row.data(), rowBytes);
		if (reader.Seek(rowStart + Pitch, SEEK_SET) != 0)
		{
			// Past the end: the rows that follow have no data.
			reader.Seek(0, SEEK_END);
		}
		const uint8_t* source = row.data();
		for (int x = 0; x < Width; x++, source += Format)
		{
			uint32_t pixel = 0;
			for (uint32_t i = 0; i < Format; i++)
			{
				pixel |= uint32_t(source[i]) << (8 * i);
			}
			const uint8_t rgba[4] = { Channel(pixel, 0), Channel(pixel, 1), Channel(pixel, 2),
				Masks[3] != 0 ? Channel(pixel, 3) : uint8_t(255) };
			uint8_t value = 0;
			if (out.Mode != PIX_BGRA)
			{
				if (alphaGate == 0 || (pixel & alphaGate))
				{
					value = uint8_t(RGBToPaletteIndex(rgba[0], rgba[1], rgba[2], rgba[3], out.Mode == PIX_Luminance));
				}
				else
				{
					Masked = true;
				}
			}
			PutPixel(out, x, y, rgba, value);
		}
	}
}

void FDDSTexture::DecompressDXT1(FileSys::FileReader& reader, const DDSOutput& out)
{
	ForEachBlock(reader, Width, Height, 8, [&](const uint8_t* block, int bx, int by) {
		uint8_t colors[4][4];
		BlockColors(block, true, colors);
		if (colors[3][3] == 0)
		{
			Masked = true;
		}
		uint8_t paletted[4] = {};
		if (out.Mode != PIX_BGRA)
		{
			for (int i = 0; i < 4; i++)
			{
				paletted[i] = uint8_t(RGBToPaletteIndex(colors[i][0], colors[i][1], colors[i][2], colors[i][3],
					out.Mode == PIX_Luminance));
			}
		}
		for (int y = 0; y < 4; y++)
		{
			const uint8_t codes = block[4 + y];
			for (int x = 0; x < 4; x++)
			{
				const int code = (codes >> (2 * x)) & 3;
				PutPixel(out, bx + x, by + y, colors[code], paletted[code]);
			}
		}
	});
}

void FDDSTexture::DecompressDXT3(FileSys::FileReader& reader, bool /*premultiplied*/, const DDSOutput& out)
{
	ForEachBlock(reader, Width, Height, 16, [&](const uint8_t* block, int bx, int by) {
		uint8_t colors[4][4];
		BlockColors(block + 8, false, colors);
		for (int y = 0; y < 4; y++)
		{
			const uint16_t alphaRow = PictureU16(block + 2 * y);
			const uint8_t codes = block[12 + y];
			for (int x = 0; x < 4; x++)
			{
				const int nibble = (alphaRow >> (4 * x)) & 15;
				const uint8_t* color = colors[(codes >> (2 * x)) & 3];
				PutAlphaPixel(out, bx + x, by + y, color, nibble * 17,
					nibble * PictureLuminance(color[0], color[1], color[2]) / 15, nibble >= 8);
			}
		}
	});
}

void FDDSTexture::DecompressDXT5(FileSys::FileReader& reader, bool /*premultiplied*/, const DDSOutput& out)
{
	ForEachBlock(reader, Width, Height, 16, [&](const uint8_t* block, int bx, int by) {
		int alphas[8];
		alphas[0] = block[0];
		alphas[1] = block[1];
		// The eight-value table belongs to alpha 0 > alpha 1 only; equal
		// endpoints use the six-value one with its fixed 0 and 255.
		if (alphas[0] > alphas[1])
		{
			for (int i = 2; i < 8; i++)
			{
				alphas[i] = ((8 - i) * alphas[0] + (i - 1) * alphas[1] + 3) / 7;
			}
		}
		else
		{
			for (int i = 2; i < 6; i++)
			{
				alphas[i] = ((6 - i) * alphas[0] + (i - 1) * alphas[1] + 2) / 5;
			}
			alphas[6] = 0;
			alphas[7] = 255;
		}
		const uint32_t upperRows = uint32_t(block[2]) | (uint32_t(block[3]) << 8) | (uint32_t(block[4]) << 16);
		const uint32_t lowerRows = uint32_t(block[5]) | (uint32_t(block[6]) << 8) | (uint32_t(block[7]) << 16);
		uint8_t colors[4][4];
		BlockColors(block + 8, false, colors);
		for (int y = 0; y < 4; y++)
		{
			const uint32_t alphaBits = (y < 2 ? upperRows : lowerRows) >> (12 * (y & 1));
			const uint8_t codes = block[12 + y];
			for (int x = 0; x < 4; x++)
			{
				const int alpha = alphas[(alphaBits >> (3 * x)) & 7];
				const uint8_t* color = colors[(codes >> (2 * x)) & 3];
				PutAlphaPixel(out, bx + x, by + y, color, alpha,
					alpha * PictureLuminance(color[0], color[1], color[2]) / 255, alpha >= 128);
			}
		}
	});
}

void FDDSTexture::Decode(const DDSOutput& out)
{
	FileSys::FileReader reader = fileSystem.OpenFileReader(LumpNumber, FileSys::READERKIND_WINDOW, 0);
	if (!reader.isOpen())
	{
		return;
	}
	reader.Seek(DDSHeaderSize, SEEK_SET);
	if (Format >= 1 && Format <= 4)
	{
		ReadRGB(reader, out);
	}
	else if (Format == ID_DXT1)
	{
		DecompressDXT1(reader, out);
	}
	else if (Format == ID_DXT2 || Format == ID_DXT3)
	{
		DecompressDXT3(reader, false, out);
	}
	else if (Format == ID_DXT4 || Format == ID_DXT5)
	{
		DecompressDXT5(reader, false, out);
	}
}

PalettedPixelBuffer FDDSTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	Decode({ result.Data(), 0, conversion == Conv_Luminance ? PIX_Luminance : PIX_Palette });
	return result;
}

int FDDSTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	if (bmp->GetPixels() == nullptr || bmp->GetWidth() < Width || bmp->GetHeight() < Height)
	{
		return -1;
	}
	Decode({ bmp->GetPixels(), bmp->GetPitch(), PIX_BGRA });
	return -1;
}
