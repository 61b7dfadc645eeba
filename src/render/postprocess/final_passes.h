#pragma once
// The single-pass effects of the second half of the chain, in the order
// they run (tonemap, fixed colour map or flash, lens distortion, FXAA), and
// the presentation shaders with their dither texture. Each reads the
// current pipeline texture and writes the next one, so an effect that does
// not run leaves the picture untouched.

#include <vector>

#include "console/cvars.h"
#include "render/postprocess/resources.h"

class PPTonemap
{
public:
	PPTonemap();

	void Render(PPRenderState* state);
	// The mode Render draws with: the level's, else the setting's.
	int Mode() const;
	void UpdateTextures();
	// Forces the palette table to be built again on its next use.
	void ClearPaletteTexture() { PaletteLookup = PPTexture(); }

	PPTexture PaletteLookup;
	PPShader LinearShader;
	PPShader ReinhardShader;
	PPShader HejlDawsonShader;
	PPShader Uncharted2Shader;
	PPShader PaletteShader;
	// The level's tonemap; when not 0 it overrides gl_tonemap.
	uint8_t LevelTonemap = 0;

	enum TonemapMode
	{
		None,
		Uncharted2,
		HejlDawson,
		Reinhard,
		Linear,
		Palette,
	};
};

struct PPColormapUniforms
{
	float uFixedColormapStart[4];
	float uFixedColormapRange[4];

	static std::vector<PPUniformField> Fields();
};

class PPColormap
{
public:
	PPColormap();

	void Render(PPRenderState* state, int fixedcm, float flash);
	// Whether Render draws anything: a special colormap or a flash.
	static bool Runs(int fixedcm, float flash);

	PPShader ColormapShader;
};

struct PPLensUniforms
{
	float Aspect;
	float Scale;
	float Padding0;
	float Padding1;
	float k[4];
	float kcube[4];

	static std::vector<PPUniformField> Fields();
};

class PPLensDistort
{
public:
	PPLensDistort();

	void Render(PPRenderState* state);

	PPShader Lens;
};

struct PPFXAAUniforms
{
	float ReciprocalResolution[2];
	float Padding0;
	float Padding1;

	static std::vector<PPUniformField> Fields();
};

class PPFXAA
{
public:
	void Render(PPRenderState* state);
	void CreateShaders();
	FString GetDefines();
	int GetMaxVersion();

	PPShader FXAALuma;
	PPShader FXAA;
	int BuiltQuality = -1;
};

struct PPPresentUniforms
{
	float InvGamma;
	float Contrast;
	float Brightness;
	float Saturation;
	int32_t GrayFormula;
	int32_t WindowPositionParity;
	float UVScale[2];
	float UVOffset[2];
	float ColorScale;
	int32_t HdrMode;

	static std::vector<PPUniformField> Fields();
};

class PPPresent
{
public:
	PPPresent();

	PPTexture Dither;
	PPShader Present;
	PPShader Checker3D;
	PPShader Column3D;
	PPShader Row3D;
};

EXTERN_CVAR(Int, gl_dither_bpc)
EXTERN_CVAR(Int, gl_tonemap)
EXTERN_CVAR(Bool, gl_lens)
EXTERN_CVAR(Float, gl_lens_chromatic)
EXTERN_CVAR(Int, gl_fxaa)
