#include "render/scene/surface_queries.h"

#include "draw2d/frame_buffer.h"

FGameTexture* ValidWallTexture(FTextureID id, bool animated)
{
	// Ids from map data may lie past the end of the table.
	if (!id.isValid() || id.GetIndex() >= TexMan.NumTextures()) return nullptr;
	FGameTexture* texture = animated ? TexMan.GetTranslatedGameTexture(id) : TexMan.GetGameTexture(id);
	if (texture == nullptr || texture->GetUseType() == TexUse_Null) return nullptr;
	return texture;
}

bool TextureIsTranslucent(FGameTexture* texture)
{
	FTexture* base = texture != nullptr ? texture->GetTexture() : nullptr;
	if (base == nullptr) return false;
	if (base->GetTranslucency() < 0) base->DetermineTranslucency();
	return base->GetTranslucency() > 0;
}

bool TextureIsMasked(FGameTexture* texture)
{
	FTexture* base = texture != nullptr ? texture->GetTexture() : nullptr;
	return base != nullptr && base->isMasked();
}

bool TextureIsCanvas(FGameTexture* texture)
{
	FTexture* base = texture != nullptr ? texture->GetTexture() : nullptr;
	return base != nullptr && base->isHardwareCanvas();
}

bool BuffersArePersistent()
{
	// The frame buffer's capability flag of persistently mapped buffers.
	return activeFrameBuffer != nullptr && (activeFrameBuffer->capabilityFlags & 8) != 0;
}
