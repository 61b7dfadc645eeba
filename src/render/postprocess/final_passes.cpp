#include "render/postprocess/final_passes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/special_colormaps.h"

// Bits per colour channel of the display, for the present shaders' dither
// on both hardware backends; -1 dithers for 8 bits, 0 not at all.
CVAR(Int, gl_dither_bpc, 0, Archived | GlobalSection | NoInitialCallback)
CUSTOM_CVAR(Int, gl_tonemap, 0, Archived)
{
	if (self < 0 || self > 5)
	{
		self = 0;
	}
}
CUSTOM_CVAR(Float, gl_paltonemap_powtable, 2.0f, Archived | NoInitialCallback)
{
	if (activeFrameBuffer != nullptr)
	{
		activeFrameBuffer->UpdatePalette();
	}
}
CUSTOM_CVAR(Bool, gl_paltonemap_reverselookup, true, Archived | NoInitialCallback)
{
	if (activeFrameBuffer != nullptr)
	{
		activeFrameBuffer->UpdatePalette();
	}
}
CVAR(Bool, gl_lens, false, Archived | GlobalSection)
CVAR(Float, gl_lens_k, -0.12f, Archived | GlobalSection)
CVAR(Float, gl_lens_kcube, 0.1f, Archived | GlobalSection)
CVAR(Float, gl_lens_chromatic, 1.12f, Archived | GlobalSection)
CUSTOM_CVAR(Int, gl_fxaa, 0, Archived | GlobalSection)
{
	if (self < 0 || self > 4)
	{
		self = 0;
	}
}

PPTonemap::PPTonemap()
	: LinearShader("shaders/pp/tonemap.fp", "#define LINEAR\n", {}),
	  ReinhardShader("shaders/pp/tonemap.fp", "#define REINHARD\n", {}),
	  HejlDawsonShader("shaders/pp/tonemap.fp", "#define HEJLDAWSON\n", {}),
	  Uncharted2Shader("shaders/pp/tonemap.fp", "#define UNCHARTED2\n", {}),
	  PaletteShader("shaders/pp/tonemap.fp", "#define PALETTE\n", {})
{
}

void PPTonemap::UpdateTextures()
{
	if (gl_tonemap != Palette || PaletteLookup.Data != nullptr)
	{
		return;
	}
	constexpr int size = 512;
	std::shared_ptr<uint8_t[]> lut(new uint8_t[size * size * 4]);
	const uint32_t* baseColors = reinterpret_cast<const uint32_t*>(GPalette.GameColors);
	const bool reverse = gl_paltonemap_reverselookup;
	const float exponent = gl_paltonemap_powtable;
	for (int r = 0; r < 64; r++)
	{
		for (int g = 0; g < 64; g++)
		{
			for (int b = 0; b < 64; b++)
			{
				const uint8_t index = uint8_t(PTM_BestColor(baseColors, (r << 2) | (r >> 4), (g << 2) | (g >> 4),
					(b << 2) | (b >> 4), reverse, exponent, 0, 256));
				const PalEntry color = GPalette.GameColors[index];
				uint8_t* texel = &lut[size_t(((r * 64 + g) * 64 + b) * 4)];
				texel[0] = color.r;
				texel[1] = color.g;
				texel[2] = color.b;
				texel[3] = 255;
			}
		}
	}
	PaletteLookup = PPTexture(size, size, PPPixelFormat::RGBA8, std::shared_ptr<void>(lut, lut.get()));
}

int PPTonemap::Mode() const
{
	return LevelTonemap != None ? LevelTonemap : (gl_tonemap & 0xff);
}

void PPTonemap::Render(PPRenderState* state)
{
	const int mode = Mode();
	if (mode == None)
	{
		return;
	}
	// The table follows the setting, not the level's mode, so that it is
	// ready when the player's choice takes over again.
	UpdateTextures();

	PPShader* shader;
	switch (mode)
	{
	case Uncharted2: shader = &Uncharted2Shader; break;
	case HejlDawson: shader = &HejlDawsonShader; break;
	case Reinhard: shader = &ReinhardShader; break;
	case Palette: shader = &PaletteShader; break;
	default: shader = &LinearShader; break;
	}

	state->PushGroup("tonemap");
	state->Reset();
	state->Shader = shader;
	state->Viewport = PPScreenViewport();
	state->SetInput(0, PPTextureType::CurrentPipelineTexture);
	if (mode == Palette)
	{
		state->SetInputTexture(1, &PaletteLookup);
	}
	state->SetOutput(PPTextureType::NextPipelineTexture);
	state->SetNoBlend();
	state->Draw();
	state->PopGroup();
}

std::vector<PPUniformField> PPColormapUniforms::Fields()
{
	return {{"uFixedColormapStart", UniformType::Vec4, 0}, {"uFixedColormapRange", UniformType::Vec4, 16}};
}

PPColormap::PPColormap() : ColormapShader("shaders/pp/colormap.fp", "", PPColormapUniforms::Fields())
{
}

bool PPColormap::Runs(int fixedcm, float flash)
{
	return (fixedcm >= 1 && unsigned(fixedcm) <= SpecialColormaps.Size()) || flash != 1.0f;
}

void PPColormap::Render(PPRenderState* state, int fixedcm, float flash)
{
	if (!Runs(fixedcm, flash))
	{
		return;
	}
	PPColormapUniforms uniforms = {};
	if (fixedcm >= 1 && unsigned(fixedcm) <= SpecialColormaps.Size())
	{
		const FSpecialColormap& colormap = SpecialColormaps[unsigned(fixedcm - 1)];
		for (int i = 0; i < 3; i++)
		{
			uniforms.uFixedColormapStart[i] = colormap.ColorizeStart[i];
			uniforms.uFixedColormapRange[i] = colormap.ColorizeEnd[i] - colormap.ColorizeStart[i];
		}
		uniforms.uFixedColormapRange[3] = 0;
	}
	else
	{
		uniforms.uFixedColormapRange[3] = 1;
	}
	uniforms.uFixedColormapStart[3] = flash;

	state->PushGroup("colormap");
	state->Reset();
	state->Shader = &ColormapShader;
	state->SetUniforms(uniforms);
	state->Viewport = PPScreenViewport();
	state->SetInput(0, PPTextureType::CurrentPipelineTexture);
	state->SetOutput(PPTextureType::NextPipelineTexture);
	state->SetNoBlend();
	state->Draw();
	state->PopGroup();
}

std::vector<PPUniformField> PPLensUniforms::Fields()
{
	return {{"Aspect", UniformType::Float, 0}, {"Scale", UniformType::Float, 4}, {"Padding0", UniformType::Float, 8},
		{"Padding1", UniformType::Float, 12}, {"k", UniformType::Vec4, 16}, {"kcube", UniformType::Vec4, 32}};
}

PPLensDistort::PPLensDistort() : Lens("shaders/pp/lensdistortion.fp", "", PPLensUniforms::Fields())
{
}

void PPLensDistort::Render(PPRenderState* state)
{
	if (!gl_lens)
	{
		return;
	}
	const float k = gl_lens_k;
	const float kcube = gl_lens_kcube;
	const float chromatic = gl_lens_chromatic;
	const float kVector[4] = {k, k * chromatic, chromatic * (k * chromatic), 0.0f};
	const float kcubeVector[4] = {kcube, kcube * chromatic, chromatic * (chromatic * kcube), 0.0f};

	const IntRect scene = PPSceneViewport();
	const float aspect = scene.height != 0 ? float(scene.width) / float(scene.height) : 1.0f;

	// The largest distortion of the corners decides how far the picture is
	// scaled down so that no channel pulls in texels from outside it.
	const float r2 = aspect * aspect * 0.25f + 0.25f;
	const float sqrtR2 = std::sqrt(r2);
	const float f0 = 1.0f + std::max(r2 * (kVector[0] + kcubeVector[0] * sqrtR2), 0.0f);
	const float f2 = 1.0f + std::max(r2 * (kVector[2] + kcubeVector[2] * sqrtR2), 0.0f);
	const float scale = 1.0f / std::max(f0, f2);

	PPLensUniforms uniforms = {};
	uniforms.Aspect = aspect;
	uniforms.Scale = scale;
	std::copy(kVector, kVector + 4, uniforms.k);
	std::copy(kcubeVector, kcubeVector + 4, uniforms.kcube);

	state->PushGroup("lens");
	state->Reset();
	state->Shader = &Lens;
	state->SetUniforms(uniforms);
	state->Viewport = PPScreenViewport();
	state->SetInput(0, PPTextureType::CurrentPipelineTexture, PPFilterMode::Linear);
	state->SetOutput(PPTextureType::NextPipelineTexture);
	state->SetNoBlend();
	state->Draw();
	state->PopGroup();
}

std::vector<PPUniformField> PPFXAAUniforms::Fields()
{
	return {{"ReciprocalResolution", UniformType::Vec2, 0}, {"Padding0", UniformType::Float, 8},
		{"Padding1", UniformType::Float, 12}};
}

static bool HasGatherShaders()
{
	return activeFrameBuffer != nullptr && activeFrameBuffer->shaderLanguageVersion >= 4.0f;
}

int PPFXAA::GetMaxVersion()
{
	return HasGatherShaders() ? 400 : 330;
}

FString PPFXAA::GetDefines()
{
	int quality;
	switch (gl_fxaa)
	{
	case 2: quality = 12; break;
	case 3: quality = 29; break;
	case 4: quality = 39; break;
	default: quality = 10; break;
	}
	FString defines;
	defines.Format("#define FXAA_QUALITY__PRESET %i\n#define FXAA_GATHER4_ALPHA %i\n", quality,
		HasGatherShaders() ? 1 : 0);
	return defines;
}

void PPFXAA::CreateShaders()
{
	if (BuiltQuality == gl_fxaa)
	{
		return;
	}
	FXAALuma = PPShader("shaders/pp/fxaa.fp", "#define FXAA_LUMA_PASS\n", {});
	FXAA = PPShader("shaders/pp/fxaa.fp", GetDefines(), PPFXAAUniforms::Fields(), GetMaxVersion());
	BuiltQuality = gl_fxaa;
}

void PPFXAA::Render(PPRenderState* state)
{
	if (gl_fxaa == 0)
	{
		return;
	}
	CreateShaders();

	const IntRect screen = PPScreenViewport();
	PPFXAAUniforms uniforms = {};
	uniforms.ReciprocalResolution[0] = 1.0f / float(screen.width);
	uniforms.ReciprocalResolution[1] = 1.0f / float(screen.height);

	state->PushGroup("fxaa");
	state->Reset();
	state->Shader = &FXAALuma;
	state->Viewport = screen;
	state->SetInput(0, PPTextureType::CurrentPipelineTexture);
	state->SetOutput(PPTextureType::NextPipelineTexture);
	state->SetNoBlend();
	state->Draw();

	state->Shader = &FXAA;
	state->SetUniforms(uniforms);
	state->SetInput(0, PPTextureType::CurrentPipelineTexture, PPFilterMode::Linear);
	state->Draw();
	state->PopGroup();
}

std::vector<PPUniformField> PPPresentUniforms::Fields()
{
	return {{"InvGamma", UniformType::Float, 0}, {"Contrast", UniformType::Float, 4},
		{"Brightness", UniformType::Float, 8}, {"Saturation", UniformType::Float, 12},
		{"GrayFormula", UniformType::Int, 16}, {"WindowPositionParity", UniformType::Int, 20},
		{"UVScale", UniformType::Vec2, 24}, {"UVOffset", UniformType::Vec2, 32}, {"ColorScale", UniformType::Float, 40},
		{"HdrMode", UniformType::Int, 44}};
}

static std::shared_ptr<void> DitherValues()
{
	// An ordered-dither matrix: neighbouring thresholds lie far apart, so
	// the steps of a gradient break up evenly.
	static const uint8_t thresholds[64] = {
		0, 16, 8, 24, 1, 17, 9, 25,
		48, 32, 56, 40, 49, 33, 57, 41,
		4, 20, 12, 28, 5, 21, 13, 29,
		52, 36, 60, 44, 53, 37, 61, 45,
		2, 18, 10, 26, 3, 19, 11, 27,
		50, 34, 58, 42, 51, 35, 59, 43,
		6, 22, 14, 30, 7, 23, 15, 31,
		54, 38, 62, 46, 55, 39, 63, 47,
	};
	std::shared_ptr<float[]> values(new float[64]);
	for (int i = 0; i < 64; i++)
	{
		values[i] = (thresholds[i] + 0.5f) / 64.0f;
	}
	return std::shared_ptr<void>(values, values.get());
}

PPPresent::PPPresent()
	: Dither(8, 8, PPPixelFormat::R32F, DitherValues()),
	  Present("shaders/pp/present.fp", "", PPPresentUniforms::Fields()),
	  Checker3D("shaders/pp/present_checker3d.fp", "", PPPresentUniforms::Fields()),
	  Column3D("shaders/pp/present_column3d.fp", "", PPPresentUniforms::Fields()),
	  Row3D("shaders/pp/present_row3d.fp", "", PPPresentUniforms::Fields())
{
}
