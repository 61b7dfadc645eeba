#pragma once
// The picture formats of the classic game data: column-coded patches, square
// flats, 320 × 200 raw pages, the automap page, 8-byte empty markers, and the
// glyphs of single-lump fonts. Every reader checks the lump's sizes and
// offsets against its length; what lies outside the lump stays transparent.

#include <cstddef>
#include <cstdint>

#include "textures/image.h"

class FPatchTexture : public FImageSource
{
public:
	// The lump's bytes come from the probe that read them, so that a patch
	// is read once to be made, not once per check.
	FPatchTexture(int lump, int width, int height, int leftOffset, int topOffset, bool isAlpha, const uint8_t* data,
		int64_t size);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
	bool SupportRemap0() override { return !badPatch; }
	// A raw 256-high picture stored as one 256-pixel post per column (whose
	// count byte wrapped to 0) is read as raw columns.
	void DetectBadPatches(const uint8_t* data, int64_t size);

	bool IsAlpha() const { return isAlpha; }
	bool IsBadPatch() const { return badPatch; }

private:
	// Prints once when a post runs past the end of the lump; such posts are
	// drawn as far as the lump holds them.
	void ReportDamage(const uint8_t* data, int64_t size);

	bool isAlpha;
	bool badPatch = false;
};

class FFlatTexture : public FImageSource
{
public:
	explicit FFlatTexture(int lump);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
};

class FRawPageTexture : public FImageSource
{
public:
	explicit FRawPageTexture(int lump);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
	int GetPaletteLump() const { return paletteLump; }

private:
	// The page's own palette (E2PAL for E2END); -1 for the game palette.
	int paletteLump = -1;
};

class FAutomapTexture : public FImageSource
{
public:
	explicit FAutomapTexture(int lump);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
};

class FEmptyTexture : public FImageSource
{
public:
	explicit FEmptyTexture(int lump);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
};

// One glyph of a FON1, FON2 or BMF font lump; the font assigns the palette.
class FFontChar2 : public FImageSource
{
public:
	FFontChar2(int fontLump, int sourcePos, int width, int height, int leftOffset = 0, int topOffset = 0);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
	void SetSourcePalette(const PalEntry* palette) { sourcePalette = palette; }

private:
	int fontLump;
	int sourcePos;
	const PalEntry* sourcePalette = nullptr;
	// The font gave a size with no texels or an impossible one; the glyph is
	// empty.
	bool corrupt = false;
};

// A 1 × 1 transparent image for the texture manager's start-up.
FImageSource* CreateEmptyTexture();

// Whether the reader holds exactly desiredSize bytes that do not read as a
// patch header with its column directory.
bool CheckIfRaw(FileSys::FileReader& reader, int desiredSize);

// Whether a patch lump is one of the known greyscale alpha masks.
bool checkPatchForAlpha(const void* data, uint32_t length);

// The 32 lower-case hexadecimal digits of the block's MD5, with a closing 0.
void makeMD5(const void* block, size_t length, char* md5out);
