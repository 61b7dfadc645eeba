#include "textures/upscalers/upscale.h"

#include "textures/textures.h"

// Without filters no texture qualifies for upscaling on its own, and a mark
// made by hand stays; so the mark is left as it is.
void calcShouldUpscale(FGameTexture* /*texture*/)
{
}

// Without filters there is nothing to enlarge: the buffer, its size and its
// key stay as they are, for the size check as for the real upload.
void FTexture::CreateUpsampledTextureBuffer(FTextureBuffer& /*texbuffer*/, bool /*hasAlpha*/, bool /*checkOnly*/)
{
}
