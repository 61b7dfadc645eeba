#include "textures/upscalers/upscale.h"

#include "textures/textures.h"

// Without filters no texture qualifies for upscaling on its own; only a mark
// set by hand keeps it.
void calcShouldUpscale(FGameTexture* texture)
{
	if (texture == nullptr)
	{
		return;
	}
	const int mark = texture->GetUpscaleFlag();
	texture->SetUpscaleFlag((mark & 2) != 0 ? 3 : 0);
}

// Without filters there is nothing to enlarge: the buffer, its size and its
// key stay as they are, for the size check as for the real upload.
void FTexture::CreateUpsampledTextureBuffer(FTextureBuffer& /*texbuffer*/, bool /*hasAlpha*/, bool /*checkOnly*/)
{
}

int upscalemask = 0;

// No filter exists to enable, so no use qualifies.
void UpdateUpscaleMask()
{
	upscalemask = 0;
}
