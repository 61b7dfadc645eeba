#pragma once
// What wall and flat code asks of a texture and of the frame buffer.

#include "textures/textures.h"

// The texture of the id when there is one that draws (null for invalid ids
// and the null use type); animated follows the texture animations.
FGameTexture* ValidWallTexture(FTextureID id, bool animated);
// Some texel is partly transparent (found out on first use).
bool TextureIsTranslucent(FGameTexture* texture);
bool TextureIsMasked(FGameTexture* texture);
// A camera texture, drawn upside down.
bool TextureIsCanvas(FGameTexture* texture);
// Whether the frame buffer's buffers stay mapped: vertices and light blocks
// are then made at draw time instead of during the traversal.
bool BuffersArePersistent();
