// The first frame of a Deluxe Paint animation (ANM) as a picture.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "textures/anm_decoder.h"
#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/picture_reading.h"

namespace
{
int32_t AnimRecordCount(const anim_t& anim)
{
	return int32_t(PictureU32(anim.header + 8));
}
} // namespace

class FAnmTexture : public FImageSource
{
public:
	FAnmTexture(int lump, int width, int height);
	// Both outputs are zero when the lump does not load.
	void ReadFrame(uint8_t* pixels, uint8_t* palette);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
};

FImageSource* AnmImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	uint8_t signature[4];
	reader.Seek(0, SEEK_SET);
	if (reader.Read(signature, 4) != 4 || memcmp(signature, "LPF ", 4) != 0)
	{
		return nullptr;
	}
	reader.Seek(0, SEEK_SET);
	const FileSys::FileData data = reader.ReadPadded(1);
	if (data.size() < 4)
	{
		return nullptr;
	}
	auto anim = std::make_unique<anim_t>();
	const bool loaded = ANIM_LoadAnim(anim.get(), data.bytes(), size_t(reader.GetLength())) >= 0 && AnimRecordCount(*anim) >= 1;
	return loaded ? new FAnmTexture(lump, AnimWidth, AnimHeight) : nullptr;
}

FAnmTexture::FAnmTexture(int lump, int width, int height) : FImageSource(lump)
{
	Width = width;
	Height = height;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
}

void FAnmTexture::ReadFrame(uint8_t* pixels, uint8_t* palette)
{
	const size_t count = size_t(Width) * size_t(Height);
	memset(pixels, 0, count);
	memset(palette, 0, 768);
	const FileSys::FileData data = fileSystem.ReadFile(LumpNumber);
	auto anim = std::make_unique<anim_t>();
	if (ANIM_LoadAnim(anim.get(), data.bytes(), size_t(data.size())) < 0 || AnimRecordCount(*anim) <= 0)
	{
		return;
	}
	memcpy(palette, anim->palette, 768);
	memcpy(pixels, ANIM_DrawFrame(anim.get(), 1), std::min(count, sizeof(anim->image)));
}

PalettedPixelBuffer FAnmTexture::CreatePalettedPixels(int /*conversion*/, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	std::unique_ptr<uint8_t[]> frame(new uint8_t[size_t(Width) * size_t(Height)]);
	uint8_t palette[768];
	ReadFrame(frame.get(), palette);
	uint8_t map[256];
	for (int i = 0; i < 256; i++)
	{
		map[i] = uint8_t(paletteMatcher.PickColor(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]));
	}
	uint8_t* out = result.Data();
	for (int y = 0; y < Height; y++)
	{
		for (int x = 0; x < Width; x++)
		{
			out[size_t(x) * size_t(Height) + size_t(y)] = map[frame[size_t(y) * size_t(Width) + size_t(x)]];
		}
	}
	return result;
}

int FAnmTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	if (bmp->GetPixels() == nullptr || bmp->GetWidth() < Width || bmp->GetHeight() < Height)
	{
		return -1;
	}
	std::unique_ptr<uint8_t[]> frame(new uint8_t[size_t(Width) * size_t(Height)]);
	uint8_t palette[768];
	ReadFrame(frame.get(), palette);
	for (int y = 0; y < Height; y++)
	{
		uint8_t* row = bmp->GetPixels() + size_t(y) * size_t(bmp->GetPitch());
		for (int x = 0; x < Width; x++)
		{
			const uint8_t* color = palette + frame[size_t(y) * size_t(Width) + size_t(x)] * 3;
			row[x * 4] = color[2];
			row[x * 4 + 1] = color[1];
			row[x * 4 + 2] = color[0];
			row[x * 4 + 3] = 255;
		}
	}
	return -1;
}
