#pragma once
// Automatic brightmaps: another image recoloured through the palette's
// global brightmap, so that the fullbright colours light up and the rest
// stays dark.

#include "textures/image.h"

class FTexture;

class FBrightmapTexture : public FImageSource
{
public:
	explicit FBrightmapTexture(FImageSource* source);
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

private:
	FImageSource* SourcePic;
};

// A new image texture showing the brightmap of the source image.
FTexture* CreateBrightmapTexture(FImageSource* source);
