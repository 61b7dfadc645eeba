#include "render/scene/light_level.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"
#include "textures/palette.h"

float distfogtable[2][256];

namespace
{

void BuildDistanceFogTables(int density)
{
	for (int i = 0; i < 256; i++)
	{
		if (i < 164)
		{
			distfogtable[0][i] = float(density * (164 - i) / 164 + (density >> 1));
		}
		else if (i < 230)
		{
			distfogtable[0][i] = float((density >> 1) - (density >> 1) * (i - 164) / 66);
		}
		else
		{
			distfogtable[0][i] = 0;
		}

		if (i < 128)
		{
			distfogtable[1][i] = 6.f + float(density * (128 - i) / 48 + (density >> 1));
		}
		else if (i < 216)
		{
			distfogtable[1][i] = float((216.f - i) / 88.f * density / 10.f);
		}
		else
		{
			distfogtable[1][i] = 0;
		}
	}
}

// The fog colour the map gives its outside areas, when it sets a density.
bool IsOutsideFog(const FLevelLocals* level, uint32_t fogColor)
{
	return level->outsidefogdensity != 0 && (level->outsidefog & 0xFF000000) != 0xFF000000 &&
		(fogColor & 0xFFFFFF) == (level->outsidefog & 0xFFFFFF);
}

bool ShowsSky(const sector_t* sector)
{
	return sector->GetTexture(sector_t::ceiling) == skyflatnum;
}

constexpr float ChannelScale = 0.003921569f;

} // namespace

CUSTOM_CVAR(Int, gl_distfog, 70, Archived | GlobalSection)
{
	BuildDistanceFogTables(self);
}

int CalcLightLevel(ELightMode lightMode, int lightLevel, int rellight, bool weapon, int blendFactor)
{
	if (lightLevel <= 0)
	{
		return 0;
	}
	const bool darkCurve = isDarkLightMode(lightMode) || (isSoftwareLighting(lightMode) && blendFactor > 0);
	int light;
	if (darkCurve && lightLevel < 192 && !weapon)
	{
		if (lightLevel > 100)
		{
			// Single precision, rounded to nearest with ties to even, as the
			// curve has always been computed.
			const float curve = 192.f - float(192 - lightLevel) * 1.87f;
			const int l = int(std::nearbyint(curve));
			light = l + rellight < 20 ? 20 + (l + rellight - 20) / 5 : l + rellight;
		}
		else
		{
			light = (lightLevel + rellight) / 5;
		}
	}
	else
	{
		light = lightLevel + rellight;
	}
	return std::clamp(light, 1, 255);
}

PalEntry CalcLightColor(ELightMode lightMode, int light, PalEntry lightColor, int blendFactor)
{
	if (blendFactor == 0)
	{
		if (isSoftwareLighting(lightMode))
		{
			return lightColor;
		}
		return PalEntry(255, uint8_t(lightColor.r * light / 255), uint8_t(lightColor.g * light / 255),
			uint8_t(lightColor.b * light / 255));
	}
	const int kept = light * (255 - blendFactor);
	return PalEntry(255, uint8_t((kept + lightColor.r * blendFactor) / 255), uint8_t((kept + lightColor.g * blendFactor) / 255),
		uint8_t((kept + lightColor.b * blendFactor) / 255));
}

float GetFogDensity(FLevelLocals* level, ELightMode lightMode, int lightLevel, PalEntry fogColor, int sectorFogDensity,
	int blendFactor)
{
	const ELightMode mode = isSoftwareLighting(lightMode) && blendFactor > 0 ? LightModeDark : lightMode;
	if (mode == LightModeFixedFog)
	{
		return level->fogdensity != 0 ? float(level->fogdensity) : 18.f;
	}
	if (sectorFogDensity != 0)
	{
		return float(sectorFogDensity);
	}
	if ((fogColor.d & 0xFFFFFF) == 0)
	{
		if (((mode == LightModeSoftware || mode == LightModeVanilla) && blendFactor <= 0) ||
			(level->flags3 & LEVEL3_NOLIGHTFADE))
		{
			return 0;
		}
		return distfogtable[mode != LightModeLinear ? 1 : 0][std::clamp(lightLevel, 0, 255)];
	}
	if (IsOutsideFog(level, fogColor.d))
	{
		return float(level->outsidefogdensity);
	}
	if (level->fogdensity != 0)
	{
		return float(level->fogdensity);
	}
	if (lightLevel >= 248)
	{
		return 0;
	}
	return float(std::clamp(255 - lightLevel, 30, 255));
}

bool CheckFog(FLevelLocals* level, sector_t* frontSector, sector_t* backSector, ELightMode lightMode)
{
	if (frontSector == backSector)
	{
		return false;
	}
	const uint32_t frontFog = frontSector->Colormap.FadeColor;
	if ((frontFog & 0xFFFFFF) == 0)
	{
		return false;
	}
	const bool frontFoggy = (frontFog & 0xFF000000) != 0 || IsOutsideFog(level, frontFog) ||
		lightMode == LightModeFixedFog || level->fogdensity != 0 || frontSector->lightlevel < 248;
	if (!frontFoggy)
	{
		return false;
	}
	const uint32_t backFog = backSector->Colormap.FadeColor;
	if ((backFog & 0xFFFFFF) != 0)
	{
		if (IsOutsideFog(level, backFog) || lightMode == LightModeFixedFog || level->fogdensity != 0 ||
			backSector->lightlevel < 248)
		{
			return false;
		}
	}
	return !(ShowsSky(frontSector) && ShowsSky(backSector));
}

void SetColor(FRenderState& state, FLevelLocals*, ELightMode lightMode, int sectorLightLevel, int rellight,
	bool fullbright, const FColormap& colormap, float alpha, bool weapon)
{
	if (fullbright)
	{
		state.SetColor(1.f, 1.f, 1.f, alpha);
		state.SetDesaturation(0);
		state.SetLightLevel(isSoftwareLighting(lightMode) ? 1.0f : -1.f);
		return;
	}
	const int light = CalcLightLevel(lightMode, sectorLightLevel, rellight, weapon, colormap.BlendFactor);
	const PalEntry color = CalcLightColor(lightMode, light, PalEntry(colormap.LightColor), colormap.BlendFactor);
	state.SetColor(color.r * ChannelScale, color.g * ChannelScale, color.b * ChannelScale, alpha);
	state.SetDesaturation(colormap.Desaturation / 255.f);
	if (isSoftwareLighting(lightMode) && colormap.BlendFactor == 0)
	{
		state.SetLightLevel(std::clamp(sectorLightLevel + rellight, 0, 255) / 255.f);
	}
	else
	{
		state.SetLightLevel(-1.f);
	}
}

void SetShaderLight(FRenderState& state, FLevelLocals*, float level_, float olight)
{
	if (level_ <= 0)
	{
		state.SetLightParms(0, 1);
		return;
	}
	float distance;
	if (olight < 96)
	{
		distance = 128 + olight * 256 / 96 / 2;
		olight = 96;
	}
	else
	{
		distance = 256;
	}
	const float factor = ((olight / level_) - 1.f) * 0.75f + 1.f;
	if (factor == 1.f)
	{
		distance = 0;
	}
	state.SetLightParms(distance, factor);
}

void SetFog(FRenderState& state, FLevelLocals* level, ELightMode lightMode, int lightLevel, int rellight,
	bool fullbright, const FColormap* colormap, bool isAdditive)
{
	PalEntry fogColor = 0;
	float density = 0;
	if (level->flags & LEVEL_HASFADETABLE)
	{
		fogColor = 0x808080;
		density = 70;
	}
	else if (colormap != nullptr && !fullbright)
	{
		fogColor = colormap->FadeColor & 0xFFFFFF;
		density = GetFogDensity(level, lightMode, lightLevel, fogColor, colormap->FogDensity, colormap->BlendFactor);
	}
	if (portalState.inSkybox)
	{
		density *= 1.5f;
	}
	if (density == 0 || gl_fogmode == 0)
	{
		state.EnableFog(false);
		state.SetFog(0, 0);
		return;
	}
	const bool darkBlend = lightMode == LightModeDark ||
		(isSoftwareLighting(lightMode) && colormap != nullptr && colormap->BlendFactor != 0);
	if (darkBlend && (fogColor.d & 0xFFFFFF) == 0)
	{
		const int light = CalcLightLevel(lightMode, lightLevel, rellight, false,
			colormap != nullptr ? colormap->BlendFactor : 0);
		SetShaderLight(state, level, float(light), float(lightLevel));
	}
	else if (lightMode == LightModeShadeSteps)
	{
		state.SetLightParms(1.f / 31, 0.2f * density);
	}
	else
	{
		state.SetLightParms(0, 1);
	}
	state.EnableFog(true);
	state.SetFog(isAdditive ? PalEntry(0) : fogColor, density);
	if (isSoftwareLighting(lightMode) && colormap != nullptr && colormap->BlendFactor == 0 && level->brightfog &&
		(fogColor.d & 0xFFFFFF) != 0)
	{
		state.SetLightLevel(1.0f);
	}
}
