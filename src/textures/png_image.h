#pragma once
// PNG pictures as image sources, and the plain texture over a PNG read from
// outside the lump directory (the savegame picture).

#include <cstdint>

#include "filesystem/files.h"
#include "textures/image.h"
#include "textures/textures.h"

struct PNGHandle;

class FPNGTexture : public FImageSource
{
public:
	FPNGTexture(FileSys::FileReader& lump, int lumpnum, int width, int height, uint8_t bitDepth, uint8_t colorType,
		uint8_t interlace);

	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

	uint8_t GetColorType() const { return ColorType; }
	int GetPaletteSize() const { return PaletteSize; }

protected:
	void SetupPalette(FileSys::FileReader& lump);
	// The luminance of each PNG palette entry, 0 for transparent ones; 256
	// entries, those past the palette 0.
	void ReadAlphaRemap(FileSys::FileReader& lump, uint8_t* alphaRemap);

	uint8_t BitDepth;
	uint8_t ColorType;
	uint8_t Interlace;
	bool HaveTrans = false;
	uint16_t NonPaletteTrans[3] = {};
	// 256 entries in ImageMemory: a pixel value past the PNG palette still
	// finds an entry (0, transparent).
	uint8_t* PaletteMap = nullptr;
	int PaletteSize = 0;
	uint32_t StartOfIDAT = 0;
	uint32_t StartOfPalette = 0;
};

class FPNGFileTexture : public FTexture
{
public:
	FPNGFileTexture(FileSys::FileReader& lump, int width, int height, uint8_t colorType);
	FBitmap GetBgraBitmap(const PalEntry* remap, int* trans = nullptr) override;

private:
	FileSys::FileReader fr;
	uint8_t ColorType;
	int PaletteSize = 0;
};

// A texture over the picture of a verified PNG (8-bit RGB or paletted, not
// interlaced), taking the handle's reader over; null for any other picture.
FGameTexture* PNGTexture_CreateFromFile(PNGHandle* png, const FString& filename);
