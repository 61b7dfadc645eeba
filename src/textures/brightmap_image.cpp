#include "textures/brightmap_image.h"

#include "textures/palette.h"
#include "textures/textures.h"

FBrightmapTexture::FBrightmapTexture(FImageSource* source) : FImageSource(-1), SourcePic(source)
{
	Width = source->Width;
	Height = source->Height;
	Masked = false;
}

int FBrightmapTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int frame)
{
	SourcePic->CopyTranslatedPixels(bmp, GPalette.GlobalBrightmap.TargetColors, frame);
	return 0;
}

FTexture* CreateBrightmapTexture(FImageSource* source)
{
	return CreateImageTexture(new FBrightmapTexture(source), 0);
}
