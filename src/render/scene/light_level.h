#pragma once
// How every surface of the hardware scene is lit: a sector light level, a
// relative light, the sector's colormap and the view's light mode become a
// colour, a shader light level, light falloff and fog in the render state.

#include <cstdint>

#include "console/cvars.h"
#include "utility/palette_entry.h"

class FRenderState;
struct FLevelLocals;
struct FColormap;
struct sector_t;

// The view's lighting rules, chosen per level.
enum ELightMode : uint8_t
{
	LightModeLinear = 0,
	LightModePlain = 1,
	// The dark light curve, with the shader's near-camera falloff in black fog.
	LightModeDark = 2,
	LightModeDarkFlat = 3,
	LightModeFixedFog = 4,
	LightModeShadeSteps = 5,
	LightModeSoftware = 8,
	LightModeVanilla = 16,
};

inline bool isDarkLightMode(ELightMode mode)
{
	return mode == LightModeDark || mode == LightModeDarkFlat;
}

inline bool isSoftwareLighting(ELightMode mode)
{
	return mode == LightModeShadeSteps || mode == LightModeSoftware || mode == LightModeVanilla;
}

// Two rows of fog densities by light level: row 0 for the linear mode, row 1
// for every other; rebuilt whenever gl_distfog changes.
extern float distfogtable[2][256];

int CalcLightLevel(ELightMode lightMode, int lightLevel, int rellight, bool weapon, int blendFactor);
PalEntry CalcLightColor(ELightMode lightMode, int light, PalEntry lightColor, int blendFactor);
float GetFogDensity(FLevelLocals* level, ELightMode lightMode, int lightLevel, PalEntry fogColor, int sectorFogDensity,
	int blendFactor);
// Whether a fog boundary is drawn between the two sectors.
bool CheckFog(FLevelLocals* level, sector_t* frontSector, sector_t* backSector, ELightMode lightMode);
void SetColor(FRenderState& state, FLevelLocals* level, ELightMode lightMode, int sectorLightLevel, int rellight,
	bool fullbright, const FColormap& colormap, float alpha, bool weapon = false);
void SetShaderLight(FRenderState& state, FLevelLocals* level, float level_, float olight);
void SetFog(FRenderState& state, FLevelLocals* level, ELightMode lightMode, int lightLevel, int rellight,
	bool fullbright, const FColormap* colormap, bool isAdditive);

EXTERN_CVAR(Int, gl_distfog)
