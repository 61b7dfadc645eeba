// How bright a wall tier is and which flats make walls glow: the fake
// contrast that shades walls by their angle, the tiers' own light levels,
// and the glow colours of a sector's planes.
#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "level/wall_light.h"
#include "textures/textures.h"
#include "utility/dmath.h"

CUSTOM_CVAR(Int, r_fakecontrast, 1, Archived)
{
	if (self < 0)
		self = 1;
	else if (self > 2)
		self = 2;
}

namespace
{

// Side flags of the wall light.
constexpr int SideSmoothLighting = 0x8;
constexpr int SideLightInFog = 0x80;
// Level flags: smooth fake contrast on every wall, fake contrast in fog too.
constexpr uint32_t LevelSmoothLighting = 0x1000000;
constexpr uint32_t LevelForceFakeContrast = 0x1;

int RoundToEven(double value)
{
	return int(std::nearbyint(value));
}

} // namespace

int side_t::GetLightLevel(bool foggy, int baselight, int part, bool noabsolute, int* fakecontrast) const
{
	const int absoluteTier = WALLF_ABSLIGHTING_TIER << part;
	if (!noabsolute)
	{
		if (Flags & absoluteTier)
			baselight = TierLights[part];
		else if (Flags & WALLF_ABSLIGHTING)
			baselight = Light + TierLights[part];
	}
	if (fakecontrast != nullptr) *fakecontrast = 0;

	const FLevelLocals* level = sector != nullptr ? sector->Level : nullptr;
	const bool forceContrast = level != nullptr && (level->flags3 & LevelForceFakeContrast);
	if ((!foggy || forceContrast) && !(Flags & WALLF_NOFAKECONTRAST) && r_fakecontrast != 0 && linedef != nullptr)
	{
		const int vertShade = level != nullptr ? level->vertwallshade : 0;
		const int horizShade = level != nullptr ? level->horizwallshade : 0;
		const double dx = linedef->delta.X;
		const double dy = linedef->delta.Y;
		const bool smooth = (level != nullptr && (level->flags2 & LevelSmoothLighting)) || (Flags & SideSmoothLighting)
			|| r_fakecontrast == 2;
		int rel;
		if (smooth && dx != 0)
		{
			rel = RoundToEven(horizShade + std::fabs(dm_atan(dy / dx) / 1.57079) * (vertShade - horizShade) + 1.5e-8);
		}
		else
		{
			rel = dx == 0 ? vertShade : dy == 0 ? horizShade : 0;
		}
		if (fakecontrast != nullptr)
			*fakecontrast = rel;
		else
			baselight += rel;
	}

	if (!noabsolute && !(Flags & (WALLF_ABSLIGHTING | absoluteTier)) && (!foggy || (Flags & SideLightInFog)))
	{
		baselight += Light + TierLights[part];
	}
	return baselight;
}

namespace
{

// One plane's glow into colour: true when it glows by its texture, else
// the explicit colour's answer in explicitGlow.
bool PlaneGlow(const sector_t::splane& plane, float* colour, int& explicitGlow)
{
	explicitGlow = -1;
	if (plane.GlowColor == 0)
	{
		FGameTexture* texture = TexMan.GetGameTexture(plane.Texture);
		if (texture != nullptr && texture->isGlowing())
		{
			texture->GetGlowColor(colour);
			colour[3] = float(texture->GetGlowHeight());
			return true;
		}
		return false;
	}
	if (plane.GlowColor != 0xFFFFFFFF)
	{
		const uint32_t c = plane.GlowColor;
		colour[0] = float((c >> 16) & 0xFF) / 255.f;
		colour[1] = float((c >> 8) & 0xFF) / 255.f;
		colour[2] = float(c & 0xFF) / 255.f;
		colour[3] = plane.GlowHeight;
		explicitGlow = plane.GlowHeight > 0;
	}
	return false;
}

} // namespace

bool sector_t::GetWallGlow(float* top, float* bottom)
{
	top[3] = bottom[3] = 0;
	bool glows = false;
	int explicitGlow;
	if (PlaneGlow(planes[ceiling], top, explicitGlow)) glows = true;
	if (explicitGlow >= 0) glows = explicitGlow != 0;
	if (PlaneGlow(planes[floor], bottom, explicitGlow)) glows = true;
	if (explicitGlow >= 0) glows = explicitGlow != 0;
	return glows;
}

int sector_t::CheckSpriteGlow(int lightlevel, const DVector3& pos)
{
	const splane& plane = planes[floor];
	double height = 0;
	if (plane.GlowColor == 0)
	{
		// An animated flat glows as its current frame does, unless the flat
		// itself is declared glowing.
		FGameTexture* texture = TexMan.GetGameTexture(plane.Texture);
		if (texture == nullptr || !texture->isGlowing()) texture = TexMan.GetTranslatedGameTexture(plane.Texture);
		if (texture != nullptr && texture->isGlowing()) height = texture->GetGlowHeight();
	}
	else if (plane.GlowColor != 0xFFFFFFFF)
	{
		height = plane.GlowHeight;
	}
	if (height <= 0)
	{
		return lightlevel;
	}
	const double above = pos.Z - floorplane.ZatPoint(pos.X, pos.Y);
	if (above < height)
	{
		const int maxlight = (255 + lightlevel) >> 1;
		const double fraction = std::max(above / height, 0.);
		lightlevel = int(fraction * lightlevel + (1 - fraction) * maxlight);
	}
	return lightlevel;
}
