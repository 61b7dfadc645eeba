#pragma once
// The image source of a composite texture: patches placed at offsets, turned,
// mirrored, recoloured and combined, composed on demand from the patches'
// own cached pixels.

#include <cstdint>

#include "textures/image.h"
#include "utility/palette_entry.h"

struct FRemapTable;
struct TexPartBuild;

// Blend codes of a part: 0 none, 1 the ice translation, 2..32 desaturation
// levels 1..31, 33 + n special colormap n, and any value with an alpha byte a
// colour blend (alpha 255 multiplies, 1..254 mixes the colour over the part).
struct CompositePart
{
	FRemapTable* Translation = nullptr;
	FImageSource* Image = nullptr;
	PalEntry Blend = 0;
	// 16.16 fixed point; 65536 is opaque.
	int32_t Alpha = 65536;
	int16_t OriginX = 0;
	int16_t OriginY = 0;
	// Bits 0-1: quarter turns; bit 2: mirrored horizontally.
	uint8_t Rotate = 0;
	// A PixelCopyOp.
	uint8_t Op = 0;
};

class FMultiPatchTexture : public FImageSource
{
public:
	FMultiPatchTexture(int width, int height, const TArray<TexPartBuild>& parts, bool complex, bool textual);

	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	bool SupportRemap0() override;
	bool AllowsRawUse() override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
	void CollectForPrecache(PrecacheCounts& info, bool requireTrueColor) override;
	FImageSource* GetFirstPartImage() override { return NumParts > 0 ? Parts[0].Image : nullptr; }

	// Draws one part's 8-bit pixels into a column-major block; index 0 is
	// transparent. The remap applies only to normal conversion.
	static void CopyToBlock(uint8_t* dest, int destWidth, int destHeight, FImageSource* source, int x, int y,
		int rotate, const uint8_t* remap, int conversion);

	int GetNumParts() const { return NumParts; }
	const CompositePart& GetPart(int index) const { return Parts[index]; }
	bool IsComplex() const { return Complex; }
	bool IsTextual() const { return Textual; }

private:
	// Whether the picture must be composed in true colour for a conversion.
	bool NeedsTrueColor(int conversion) const;
	int ResolveConversion(int conversion) const;

	CompositePart* Parts = nullptr;
	int NumParts = 0;
	bool Complex;
	bool Textual;
};
