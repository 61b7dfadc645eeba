#include <cmath>

#include "textures/textures.h"

void FTexCoordInfo::GetFromTexture(const FGameTexture* texture, float x, float y, bool forceWorldPanning)
{
	const FTexture* base = texture->GetTexture();
	const int pixelWidth = base != nullptr ? base->GetTexelWidth() : 0;
	const int pixelHeight = base != nullptr ? base->GetTexelHeight() : 0;
	if (x == 1)
	{
		UnitsWide = int(std::lround(texture->GetDisplayWidth()));
		Scale[0] = texture->GetScaleX();
		ExtraScale[0] = 1;
	}
	else
	{
		const float scale = x * texture->GetScaleX();
		UnitsWide = int(std::ceil(pixelWidth / scale));
		Scale[0] = scale;
		ExtraScale[0] = x;
	}
	if (y == 1)
	{
		UnitsHigh = int(std::lround(texture->GetDisplayHeight()));
		Scale[1] = texture->GetScaleY();
		ExtraScale[1] = 1;
	}
	else
	{
		const float scale = y * texture->GetScaleY();
		UnitsHigh = int(std::ceil(pixelHeight / scale));
		Scale[1] = scale;
		ExtraScale[1] = y;
	}
	// Render targets are stored bottom-up.
	if (base != nullptr && base->isHardwareCanvas())
	{
		Scale[1] = -Scale[1];
		UnitsHigh = -UnitsHigh;
	}
	WorldPanning = texture->useWorldPanning() || forceWorldPanning;
	SourceWidth = pixelWidth;
}

float FTexCoordInfo::RowOffset(float offset) const
{
	const float scale = std::fabs(Scale[1]);
	return scale == 1 || WorldPanning ? offset : offset / scale;
}

float FTexCoordInfo::TextureOffset(float offset) const
{
	const float scale = std::fabs(Scale[0]);
	return scale == 1 || WorldPanning ? offset : offset / scale;
}

float FTexCoordInfo::TextureAdjustWidth() const
{
	if (!WorldPanning)
	{
		return float(SourceWidth);
	}
	const float extra = std::fabs(ExtraScale[0]);
	return extra == 1 ? float(UnitsWide) : SourceWidth / extra;
}
