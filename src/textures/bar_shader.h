#pragma once
// The gradient pictures the start-up screens and status bars shade with:
// 2 × 256 (vertical) or 256 × 2 (horizontal) grey ramps.

#include "textures/image.h"

class FGameTexture;

class FBarShader : public FImageSource
{
public:
	FBarShader(bool vertical, bool reverse);
	// Grey levels as they are for luminance, else through the palette's
	// grey-to-index map.
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

private:
	// Column-major, like every 8-bit picture.
	uint8_t Pixels[512];
};

// "BarShader" with 'v' or 'h' and 'r' or 'f': a new game texture of use type
// TexUse_Override over a new bar shader, or null.
FGameTexture* CreateShaderTexture(bool vertical, bool reverse);
