#include "textures/png_image.h"

#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/png_file.h"
#include "utility/printf.h"

namespace
{

// The warnings of the probe are coloured like every other load warning.
#define PNG_WARNING "\034K" "WARNING: failed to load PNG %s: "

constexpr uint32_t ID_PLTE = PNGChunkId('P', 'L', 'T', 'E');
constexpr uint32_t ID_tRNS = PNGChunkId('t', 'R', 'N', 'S');
constexpr uint32_t ID_grAb = PNGChunkId('g', 'r', 'A', 'b');

// The chunks after IHDR start here: signature, IHDR header, data and CRC.
constexpr int64_t FirstChunkAfterIHDR = 33;

struct ChunkHeader
{
	uint32_t Length;
	uint32_t ID;
};

// A header that cannot be read counts as IEND, so that every walk ends at the
// end of a damaged file.
ChunkHeader ReadChunkHeader(FileSys::FileReader& reader)
{
	uint8_t head[8];
	if (reader.Read(head, 8) != 8)
	{
		return {0, ID_IEND};
	}
	uint32_t length = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
	return {length, PNGChunkId(char(head[4]), char(head[5]), char(head[6]), char(head[7]))};
}

// Skips the rest of a chunk and its CRC; false when that leaves the file.
bool SkipChunk(FileSys::FileReader& reader, int64_t bytes)
{
	int64_t target = reader.Tell() + bytes + 4;
	if (target > reader.GetLength())
	{
		return false;
	}
	return reader.Seek(target, SEEK_SET) == 0;
}

int BytesPerPixel(uint8_t colorType)
{
	switch (colorType)
	{
	case 2: return 3;
	case 4: return 2;
	case 6: return 4;
	default: return 1;
	}
}

int CheckOffset(int32_t value, const char* axis, int lump)
{
	if (value < -32768 || value > 32767)
	{
		Printf("%s-Offset for PNG texture %s is bad: %d (0x%08x)\n", axis, fileSystem.GetFileFullName(lump), value,
			uint32_t(value));
		return 0;
	}
	return value;
}

// Reads the grAb offsets of a picture that another decoder took over.
void ScanForOffsets(FileSys::FileReader& data, FImageSource* image, int lump)
{
	data.Seek(FirstChunkAfterIHDR, SEEK_SET);
	for (;;)
	{
		ChunkHeader chunk = ReadChunkHeader(data);
		if (chunk.ID == ID_IDAT || chunk.ID == ID_IEND)
		{
			return;
		}
		if (chunk.ID == ID_grAb && chunk.Length >= 8)
		{
			image->DrawOffsetX = CheckOffset(data.ReadS32BE(), "X", lump);
			image->DrawOffsetY = CheckOffset(data.ReadS32BE(), "Y", lump);
			return;
		}
		if (!SkipChunk(data, chunk.Length))
		{
			return;
		}
	}
}

}

FImageSource* PNGImage_TryCreate(FileSys::FileReader& data, int lumpnum)
{
	static const uint8_t signature[16] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
	uint8_t first[16];
	data.Seek(0, SEEK_SET);
	if (data.Read(first, 16) != 16 || memcmp(first, signature, 16) != 0)
	{
		return nullptr;
	}
	const uint32_t width = data.ReadU32BE();
	const uint32_t height = data.ReadU32BE();
	const uint8_t bitDepth = data.ReadU8();
	const uint8_t colorType = data.ReadU8();
	const uint8_t compression = data.ReadU8();
	const uint8_t filter = data.ReadU8();
	const uint8_t interlace = data.ReadU8();
	const char* name = fileSystem.GetFileFullName(lumpnum);

	if (compression != 0 || filter != 0 || interlace > 1)
	{
		Printf(PRINT_HIGH, PNG_WARNING "the compression, filter, or interlace is not supported!\n", name);
		return nullptr;
	}
	if (colorType > 6 || !((1 << colorType) & 0x5D))
	{
		Printf(PRINT_HIGH, PNG_WARNING "the colortype (%u) is not supported!\n", name, unsigned(colorType));
		return nullptr;
	}
	// Texture sizes are 16-bit and pixel buffers are width x height x 4 bytes:
	// a hostile header must not ask for gigabytes.
	if (!IsValidImageSize(width, height))
	{
		Printf(PRINT_HIGH, PNG_WARNING "the image size (%u x %u) is not supported!\n", name, unsigned(width),
			unsigned(height));
		return nullptr;
	}

	switch (bitDepth)
	{
	case 1:
	case 2:
	case 4:
	case 8:
	{
		data.Seek(4, SEEK_CUR);
		uint8_t lengthBytes[4];
		bool haveLength = data.Read(lengthBytes, 4) == 4;
		if (!haveLength || (lengthBytes[0] | lengthBytes[1] | lengthBytes[2] | lengthBytes[3]) == 0)
		{
			uint8_t type[4];
			if (!haveLength || data.Read(type, 4) != 4 || memcmp(type, "IEND", 4) == 0)
			{
				Printf(PRINT_HIGH, PNG_WARNING "the file ends immediately after the IHDR.\n", name);
				return nullptr;
			}
		}
		return new FPNGTexture(data, lumpnum, int(width), int(height), bitDepth, colorType, interlace);
	}
	default:
		break;
	}

	if (FImageSource* image = StbImage_TryCreate(data, lumpnum))
	{
		ScanForOffsets(data, image, lumpnum);
		return image;
	}
	Printf(PRINT_HIGH, PNG_WARNING "the bit-depth (%u) is not supported!\n", name, unsigned(bitDepth));
	return nullptr;
}

FPNGTexture::FPNGTexture(FileSys::FileReader& lump, int lumpnum, int width, int height, uint8_t bitDepth,
	uint8_t colorType, uint8_t interlace)
	: FImageSource(lumpnum), BitDepth(bitDepth), ColorType(colorType), Interlace(interlace)
{
	Width = width;
	Height = height;
	Masked = false;
	Translucency = -1;
	UsesGamePalette = false;

	uint8_t trans[256];
	memset(trans, 255, sizeof(trans));
	int transCount = 0;

	lump.Seek(FirstChunkAfterIHDR, SEEK_SET);
	ChunkHeader chunk = ReadChunkHeader(lump);
	while (chunk.ID != ID_IEND && chunk.ID != ID_IDAT)
	{
		int64_t skip = chunk.Length;
		if (chunk.ID == ID_PLTE)
		{
			PaletteSize = int(std::min<uint32_t>(chunk.Length / 3, 256));
			StartOfPalette = uint32_t(lump.Tell());
		}
		else if (chunk.ID == ID_tRNS)
		{
			transCount = int(lump.Read(trans, std::min<uint32_t>(chunk.Length, 256)));
			if (transCount < 0) transCount = 0;
			skip -= transCount;
			HaveTrans = true;
			for (int i = 0; i < 3; ++i)
			{
				NonPaletteTrans[i] = uint16_t((trans[i * 2] << 8) | trans[i * 2 + 1]);
			}
			// Bytes the chunk did not hold are no transparency data.
			memset(trans + transCount, 255, size_t(256 - transCount));
		}
		else if (chunk.ID == ID_grAb && chunk.Length >= 8)
		{
			DrawOffsetX = CheckOffset(lump.ReadS32BE(), "X", lumpnum);
			DrawOffsetY = CheckOffset(lump.ReadS32BE(), "Y", lumpnum);
			skip -= 8;
		}
		if (!SkipChunk(lump, skip))
		{
			chunk = {0, ID_IEND};
			break;
		}
		chunk = ReadChunkHeader(lump);
	}
	if (chunk.ID == ID_IDAT)
	{
		StartOfIDAT = uint32_t(lump.Tell() - 8);
	}

	switch (ColorType)
	{
	case 0:
		if (HaveTrans && NonPaletteTrans[0] < 256)
		{
			Masked = true;
			PaletteSize = 256;
		}
		else
		{
			PaletteMap = GPalette.GrayToIndex;
		}
		break;
	case 2:
		Masked = HaveTrans;
		break;
	case 3:
		for (int i = 0; i < PaletteSize; ++i)
		{
			if (trans[i] == 0)
			{
				Masked = true;
				break;
			}
		}
		break;
	case 4:
		Masked = true;
		PaletteMap = GPalette.GrayToIndex;
		break;
	default:
		Masked = true;
		break;
	}
}

void FPNGTexture::SetupPalette(FileSys::FileReader& lump)
{
	const int64_t position = lump.Tell();
	uint32_t colors[256] = {};
	uint8_t trans[256];
	memset(trans, 255, sizeof(trans));

	lump.Seek(FirstChunkAfterIHDR, SEEK_SET);
	ChunkHeader chunk = ReadChunkHeader(lump);
	while (chunk.ID != ID_IEND && chunk.ID != ID_IDAT)
	{
		int64_t skip = chunk.Length;
		if (chunk.ID == ID_PLTE)
		{
			int count = std::min(PaletteSize, int(chunk.Length / 3));
			for (int i = 0; i < count; ++i)
			{
				uint8_t rgb[3] = {};
				lump.Read(rgb, 3);
				colors[i] = PalEntry(255, rgb[0], rgb[1], rgb[2]).d;
			}
			skip -= int64_t(count) * 3;
		}
		else if (chunk.ID == ID_tRNS)
		{
			int64_t got = lump.Read(trans, std::min<uint32_t>(chunk.Length, 256));
			skip -= got > 0 ? got : 0;
		}
		if (!SkipChunk(lump, skip))
		{
			break;
		}
		chunk = ReadChunkHeader(lump);
	}
	if (chunk.ID == ID_IDAT)
	{
		StartOfIDAT = uint32_t(lump.Tell() - 8);
	}

	// 256 entries, zero past the palette: a pixel value the palette does not
	// cover becomes transparent instead of reading past the map.
	PaletteMap = static_cast<uint8_t*>(ImageMemory.Alloc(256));
	memset(PaletteMap, 0, 256);
	if (ColorType == 3)
	{
		uint32_t base[256];
		for (int i = 0; i < 256; ++i) base[i] = GPalette.GameColors[i].d;
		MakeRemap(base, colors, PaletteMap, trans, PaletteSize);
		for (int i = 0; i < PaletteSize; ++i)
		{
			if (trans[i] == 0)
			{
				PaletteMap[i] = 0;
			}
		}
	}
	else
	{
		memcpy(PaletteMap, GPalette.GrayToIndex, 256);
		PaletteMap[NonPaletteTrans[0] & 255] = 0;
	}
	lump.Seek(position, SEEK_SET);
}

void FPNGTexture::ReadAlphaRemap(FileSys::FileReader& lump, uint8_t* alphaRemap)
{
	const int64_t position = lump.Tell();
	memset(alphaRemap, 0, 256);
	lump.Seek(StartOfPalette, SEEK_SET);
	for (int i = 0; i < PaletteSize; ++i)
	{
		uint8_t rgb[3] = {};
		lump.Read(rgb, 3);
		bool transparent = PaletteMap != nullptr ? PaletteMap[i] == 0 : i == 0;
		alphaRemap[i] = transparent ? 0 : uint8_t((rgb[0] * 77 + rgb[1] * 143 + rgb[2] * 37) >> 8);
	}
	lump.Seek(position, SEEK_SET);
}

PalettedPixelBuffer FPNGTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	const size_t count = size_t(Width) * size_t(Height);
	PalettedPixelBuffer result(count);
	uint8_t* out = result.Data();
	FileSys::FileReader lump = fileSystem.OpenFileReader(LumpNumber, FileSys::READERKIND_WINDOW, 0);
	if (StartOfIDAT == 0 || !lump.isOpen())
	{
		memset(out, 0x99, count);
		return result;
	}

	const bool luminance = conversion == Conv_Luminance;
	const int bytesPerPixel = BytesPerPixel(ColorType);
	std::vector<uint8_t> pixels(count * size_t(bytesPerPixel), 0);
	lump.Seek(StartOfIDAT, SEEK_SET);
	ChunkHeader idat = ReadChunkHeader(lump);
	M_ReadIDAT(lump, pixels.data(), Width, Height, Width * bytesPerPixel, BitDepth, ColorType, Interlace,
		idat.Length);

	auto columnMajor = [&](size_t x, size_t y) -> uint8_t& { return out[x * size_t(Height) + y]; };
	switch (ColorType)
	{
	case 0:
	case 3:
	{
		uint8_t alphaRemap[256];
		const uint8_t* map;
		if (luminance && ColorType == 3)
		{
			ReadAlphaRemap(lump, alphaRemap);
			map = alphaRemap;
		}
		else if (luminance)
		{
			map = nullptr;
		}
		else
		{
			if (PaletteMap == nullptr)
			{
				SetupPalette(lump);
			}
			map = PaletteMap;
		}
		for (size_t y = 0; y < size_t(Height); ++y)
		{
			for (size_t x = 0; x < size_t(Width); ++x)
			{
				uint8_t value = pixels[y * size_t(Width) + x];
				// Indices at or past the palette size are transparent.
				if (ColorType == 3 && value >= PaletteSize)
				{
					columnMajor(x, y) = 0;
					continue;
				}
				columnMajor(x, y) = map != nullptr ? map[value] : value;
			}
		}
		break;
	}
	case 2:
		for (size_t y = 0; y < size_t(Height); ++y)
		{
			for (size_t x = 0; x < size_t(Width); ++x)
			{
				const uint8_t* rgb = &pixels[(y * size_t(Width) + x) * 3];
				if (HaveTrans && rgb[0] == NonPaletteTrans[0] && rgb[1] == NonPaletteTrans[1] &&
					rgb[2] == NonPaletteTrans[2])
				{
					columnMajor(x, y) = 0;
				}
				else
				{
					columnMajor(x, y) = uint8_t(RGBToPaletteIndex(rgb[0], rgb[1], rgb[2], 255, luminance));
				}
			}
		}
		break;
	case 4:
		for (size_t y = 0; y < size_t(Height); ++y)
		{
			for (size_t x = 0; x < size_t(Width); ++x)
			{
				const uint8_t* ga = &pixels[(y * size_t(Width) + x) * 2];
				if (luminance)
				{
					columnMajor(x, y) = uint8_t(ga[0] * ga[1] / 255);
				}
				else
				{
					columnMajor(x, y) = ga[1] < 128 ? 0 : PaletteMap[ga[0]];
				}
			}
		}
		break;
	default:
		for (size_t y = 0; y < size_t(Height); ++y)
		{
			for (size_t x = 0; x < size_t(Width); ++x)
			{
				const uint8_t* rgba = &pixels[(y * size_t(Width) + x) * 4];
				columnMajor(x, y) = uint8_t(RGBToPaletteIndex(rgba[0], rgba[1], rgba[2], rgba[3], luminance));
			}
		}
		break;
	}
	return result;
}

int FPNGTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	FileSys::FileReader lump = fileSystem.OpenFileReader(LumpNumber, FileSys::READERKIND_WINDOW, 0);
	if (!lump.isOpen() || StartOfIDAT == 0)
	{
		return -1;
	}
	PalEntry palette[256];
	for (int i = 0; i < 256; ++i)
	{
		palette[i] = PalEntry(255, uint8_t(i), uint8_t(i), uint8_t(i));
	}
	int translucency = 0;

	lump.Seek(FirstChunkAfterIHDR, SEEK_SET);
	ChunkHeader chunk = ReadChunkHeader(lump);
	while (chunk.ID != ID_IEND && chunk.ID != ID_IDAT)
	{
		int64_t skip = chunk.Length;
		if (chunk.ID == ID_PLTE)
		{
			int count = std::min(PaletteSize, int(chunk.Length / 3));
			for (int i = 0; i < count; ++i)
			{
				uint8_t rgb[3] = {};
				lump.Read(rgb, 3);
				palette[i].r = rgb[0];
				palette[i].g = rgb[1];
				palette[i].b = rgb[2];
			}
			skip -= int64_t(count) * 3;
		}
		else if (chunk.ID == ID_tRNS && ColorType == 3)
		{
			uint8_t alpha[256];
			int64_t got = lump.Read(alpha, std::min<uint32_t>(chunk.Length, 256));
			for (int64_t i = 0; i < got; ++i)
			{
				palette[i].a = alpha[i];
				if (alpha[i] != 0 && alpha[i] != 255)
				{
					translucency = 1;
				}
			}
			skip -= got > 0 ? got : 0;
		}
		if (!SkipChunk(lump, skip))
		{
			break;
		}
		chunk = ReadChunkHeader(lump);
	}
	if (ColorType == 3)
	{
		// Values past the palette are transparent, as in the paletted form.
		for (int i = PaletteSize; i < 256; ++i)
		{
			palette[i] = PalEntry(0, 0, 0, 0);
		}
	}
	if (ColorType == 0 && HaveTrans && NonPaletteTrans[0] < 256)
	{
		palette[NonPaletteTrans[0]].a = 0;
		translucency = 1;
	}

	const int bytesPerPixel = BytesPerPixel(ColorType);
	std::vector<uint8_t> pixels(size_t(Width) * size_t(Height) * size_t(bytesPerPixel), 0);
	lump.Seek(StartOfIDAT, SEEK_SET);
	ChunkHeader idat = ReadChunkHeader(lump);
	M_ReadIDAT(lump, pixels.data(), Width, Height, Width * bytesPerPixel, BitDepth, ColorType, Interlace,
		idat.Length);

	switch (ColorType)
	{
	case 0:
	case 3:
		bmp->CopyPixelData(0, 0, pixels.data(), Width, Height, 1, Width, 0, palette);
		return translucency;
	case 2:
		if (HaveTrans)
		{
			bmp->CopyPixelDataRGB(0, 0, pixels.data(), Width, Height, 3, Width * 3, 0, cRGBT, nullptr,
				NonPaletteTrans[0], NonPaletteTrans[1], NonPaletteTrans[2]);
			return 1;
		}
		bmp->CopyPixelDataRGB(0, 0, pixels.data(), Width, Height, 3, Width * 3, 0, cRGB);
		return 0;
	case 4:
		bmp->CopyPixelDataRGB(0, 0, pixels.data(), Width, Height, 2, Width * 2, 0, cIA);
		return -1;
	default:
		bmp->CopyPixelDataRGB(0, 0, pixels.data(), Width, Height, 4, Width * 4, 0, cRGBA);
		return -1;
	}
}

FPNGFileTexture::FPNGFileTexture(FileSys::FileReader& lump, int width, int height, uint8_t colorType)
	: FTexture(width, height), fr(std::move(lump)), ColorType(colorType)
{
	Masked = false;
	Translucency = 0;
}

FBitmap FPNGFileTexture::GetBgraBitmap(const PalEntry* /*remap*/, int* /*trans*/)
{
	FBitmap bmp;
	bmp.Create(Width, Height);
	PalEntry palette[256] = {};

	fr.Seek(FirstChunkAfterIHDR, SEEK_SET);
	ChunkHeader chunk = ReadChunkHeader(fr);
	while (chunk.ID != ID_IEND && chunk.ID != ID_IDAT)
	{
		int64_t skip = chunk.Length;
		if (chunk.ID == ID_PLTE)
		{
			PaletteSize = int(std::min<uint32_t>(chunk.Length / 3, 256));
			for (int i = 0; i < PaletteSize; ++i)
			{
				uint8_t rgb[3] = {};
				fr.Read(rgb, 3);
				palette[i] = PalEntry(255, rgb[0], rgb[1], rgb[2]);
			}
			skip -= int64_t(PaletteSize) * 3;
		}
		if (!SkipChunk(fr, skip))
		{
			return bmp;
		}
		chunk = ReadChunkHeader(fr);
	}
	if (chunk.ID != ID_IDAT)
	{
		return bmp;
	}

	const int bytesPerPixel = ColorType == 2 ? 3 : 1;
	std::vector<uint8_t> pixels(size_t(Width) * Height * size_t(bytesPerPixel), 0);
	M_ReadIDAT(fr, pixels.data(), Width, Height, Width * bytesPerPixel, 8, ColorType, 0, chunk.Length);
	if (ColorType == 3)
	{
		bmp.CopyPixelData(0, 0, pixels.data(), Width, Height, 1, Width, 0, palette);
	}
	else
	{
		bmp.CopyPixelDataRGB(0, 0, pixels.data(), Width, Height, 3, Width * 3, 0, cRGB);
	}
	return bmp;
}

FGameTexture* PNGTexture_CreateFromFile(PNGHandle* png, const FString& /*filename*/)
{
	if (M_FindPNGChunk(png, ID_IHDR) == 0)
	{
		return nullptr;
	}
	const uint32_t width = png->File.ReadU32BE();
	const uint32_t height = png->File.ReadU32BE();
	const uint8_t bitDepth = png->File.ReadU8();
	const uint8_t colorType = png->File.ReadU8();
	const uint8_t compression = png->File.ReadU8();
	const uint8_t filter = png->File.ReadU8();
	const uint8_t interlace = png->File.ReadU8();
	if (compression != 0 || filter != 0 || interlace != 0 || bitDepth != 8 || (colorType != 2 && colorType != 3))
	{
		return nullptr;
	}
	// Texture sizes are 16-bit: a larger savegame picture would wrap.
	if (!IsValidImageSize(width, height))
	{
		return nullptr;
	}
	auto texture = std::make_unique<FPNGFileTexture>(png->File, int(width), int(height), colorType);
	return new FGameTexture(std::move(texture), "", ETextureType::Override);
}
