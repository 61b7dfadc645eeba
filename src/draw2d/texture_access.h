#pragma once
// What the 2D drawing reads of a game texture, in one place: the texture
// and material side grows its own names for these, and only these functions
// follow when it does.

#include "textures/textures.h"

namespace draw2d
{
inline double ShownWidth(const FGameTexture* texture)
{
	return texture->GetDisplayWidth();
}
inline double ShownHeight(const FGameTexture* texture)
{
	return texture->GetDisplayHeight();
}
// The drawing offsets in texels.
inline double DrawOffsetX(const FGameTexture* texture)
{
	return texture->GetTexelLeftOffset();
}
inline double DrawOffsetY(const FGameTexture* texture)
{
	return texture->GetTexelTopOffset();
}
inline double TextureScaleX(const FGameTexture* texture)
{
	return texture->GetScaleX();
}
inline double TextureScaleY(const FGameTexture* texture)
{
	return texture->GetScaleY();
}
inline bool IsNullTexture(const FGameTexture* texture)
{
	return texture == nullptr || texture->GetUseType() == TexUse_Null;
}
inline bool IsHardwareCanvas(const FGameTexture* texture)
{
	return texture != nullptr && texture->GetTexture() != nullptr && texture->GetTexture()->isHardwareCanvas();
}
// Warped textures wrap their coordinates; game textures carry no warp yet.
inline int WarpKind(const FGameTexture*)
{
	return 0;
}
} // namespace draw2d
