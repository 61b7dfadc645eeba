// IMGO lumps: 8-bit pictures with offsets, raw or run-length coded. All but
// two known lumps are grey alpha masks.

#include <cstdio>
#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/doom_images.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/picture_reading.h"

namespace
{
constexpr int IMGOHeaderSize = 24;

struct IMGOPaletteLump
{
	int64_t Length;
	const char* MD5;
};
// The lumps drawn through the game palette, by length and MD5 of the whole
// lump; ended by length -1.
const IMGOPaletteLump imgoPaletteLumps[] = {
	{ 1728, "9ffdd749b414a1d34c74650828ad6504" },
	{ 64024, "bee2a3ddec08bf975353b3dc139bb956" },
	{ -1, "" },
};
} // namespace

class FIMGOTexture : public FImageSource
{
public:
	FIMGOTexture(int lump, int width, int height, int left, int top, bool alpha);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

private:
	bool Alpha;
};

bool checkIMGOPalette(FileSys::FileReader& reader)
{
	const int64_t length = reader.GetLength();
	char digest[33] = {};
	bool digested = false;
	for (const IMGOPaletteLump* entry = imgoPaletteLumps; entry->Length != -1; entry++)
	{
		if (entry->Length != length)
		{
			continue;
		}
		if (!digested)
		{
			const std::vector<uint8_t> data = ReadWholePicture(reader);
			makeMD5(data.data(), data.size(), digest);
			digested = true;
		}
		if (strcmp(digest, entry->MD5) == 0)
		{
			return true;
		}
	}
	return false;
}

FImageSource* IMGOImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	uint8_t header[12];
	reader.Seek(0, SEEK_SET);
	if (reader.Read(header, 12) != 12 || memcmp(header, "IMGO", 4) != 0)
	{
		return nullptr;
	}
	const int width = PictureU16(header + 4);
	const int height = PictureU16(header + 6);
	if (!IsValidImageSize(width, height))
	{
		return nullptr;
	}
	const bool alpha = !checkIMGOPalette(reader);
	return new FIMGOTexture(lump, width, height, int16_t(PictureU16(header + 8)), int16_t(PictureU16(header + 10)), alpha);
}

FIMGOTexture::FIMGOTexture(int lump, int width, int height, int left, int top, bool alpha)
	: FImageSource(lump), Alpha(alpha)
{
	Width = width;
	Height = height;
	DrawOffsetX = left;
	DrawOffsetY = top;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = !alpha;
}

PalettedPixelBuffer FIMGOTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	const uint8_t* remap = SelectPaletteRemap(conversion == Conv_Luminance, Alpha);
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	const uint8_t* data = lumpData.bytes();
	const size_t size = size_t(lumpData.size());
	if (size <= size_t(IMGOHeaderSize))
	{
		return result;
	}
	uint8_t* out = result.Data();
	const size_t count = size_t(Width) * size_t(Height);
	// Pixels arrive row by row; the buffer is column by column.
	auto put = [&](size_t index, uint8_t value) {
		out[(index % size_t(Width)) * size_t(Height) + index / size_t(Width)] = remap[value];
	};
	size_t position = IMGOHeaderSize;
	if (data[12] == 0)
	{
		for (size_t i = 0; i < count && position < size; i++)
		{
			put(i, data[position++]);
		}
		return result;
	}
	size_t done = 0;
	while (done < count && position < size)
	{
		const int code = int8_t(data[position++]);
		if (code >= 0)
		{
			for (int i = 0; i <= code && done < count && position < size; i++)
			{
				put(done++, data[position++]);
			}
		}
		else if (code != -128)
		{
			if (position >= size)
			{
				break;
			}
			const uint8_t value = data[position++];
			for (int i = 0; i < 1 - code && done < count; i++)
			{
				put(done++, value);
			}
		}
	}
	return result;
}

int FIMGOTexture::CopyPixels(FBitmap* bmp, int conversion, int frame)
{
	if (Alpha)
	{
		return CopyTranslatedPixels(bmp, GPalette.LuminanceTable.TargetColors, frame);
	}
	return FImageSource::CopyPixels(bmp, conversion, frame);
}
