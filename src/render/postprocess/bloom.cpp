#include "render/postprocess/bloom.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/framework.h"

CVAR(Bool, gl_bloom, false, Archived)
CUSTOM_CVAR(Float, gl_bloom_amount, 1.4f, Archived)
{
	if (self < 0.1f)
	{
		self = 0.1f;
	}
}
CVAR(Float, gl_exposure_scale, 1.3f, Archived)
CVAR(Float, gl_exposure_min, 0.35f, Archived)
CVAR(Float, gl_exposure_base, 0.35f, Archived)
CVAR(Float, gl_exposure_speed, 0.05f, Archived)
CVAR(Float, gl_menu_blur, -1.f, Archived)

std::vector<PPUniformField> PPExtractUniforms::Fields()
{
	return {{"Scale", UniformType::Vec2, 0}, {"Offset", UniformType::Vec2, 8}};
}

std::vector<PPUniformField> PPBlurUniforms::Fields()
{
	return {{"SampleWeights0", UniformType::Float, 0}, {"SampleWeights1", UniformType::Float, 4},
		{"SampleWeights2", UniformType::Float, 8}, {"SampleWeights3", UniformType::Float, 12},
		{"SampleWeights4", UniformType::Float, 16}, {"SampleWeights5", UniformType::Float, 20},
		{"SampleWeights6", UniformType::Float, 24}, {"SampleWeights7", UniformType::Float, 28}};
}

std::vector<PPUniformField> PPExposureCombineUniforms::Fields()
{
	return {{"ExposureBase", UniformType::Float, 0}, {"ExposureMin", UniformType::Float, 4},
		{"ExposureScale", UniformType::Float, 8}, {"ExposureSpeed", UniformType::Float, 12}};
}

static PPExtractUniforms ExtractValues()
{
	const PPViewPlacement placement = PPGetViewPlacement();
	PPExtractUniforms uniforms;
	uniforms.Scale[0] = placement.Scale[0];
	uniforms.Scale[1] = placement.Scale[1];
	uniforms.Offset[0] = placement.Offset[0];
	uniforms.Offset[1] = placement.Offset[1];
	return uniforms;
}

PPBloom::PPBloom()
	: BloomCombine("shaders/pp/bloomcombine.fp", "", {}),
	  BloomExtract("shaders/pp/bloomextract.fp", "", PPExtractUniforms::Fields()),
	  BlurVertical("shaders/pp/blur.fp", "#define BLUR_VERTICAL\n", PPBlurUniforms::Fields()),
	  BlurHorizontal("shaders/pp/blur.fp", "#define BLUR_HORIZONTAL\n", PPBlurUniforms::Fields())
{
}

float PPBloom::ComputeBlurGaussian(float n, float theta)
{
	// The square root of theta, not of theta squared: the curve the blur
	// widths were tuned with.
	return (1.0f / std::sqrt(6.2831855f * theta)) * std::exp(-(n * n) / (2.0f * theta * theta));
}

void PPBloom::ComputeBlurSamples(int sampleCount, float blurAmount, float* sampleWeights)
{
	sampleWeights[0] = ComputeBlurGaussian(0, blurAmount);
	float totalWeights = sampleWeights[0];
	for (int i = 0; i < sampleCount / 2; i++)
	{
		const float weight = ComputeBlurGaussian(float(i + 1), blurAmount);
		sampleWeights[i * 2 + 1] = weight;
		sampleWeights[i * 2 + 2] = weight;
		totalWeights += weight * 2;
	}
	for (int i = 0; i < sampleCount; i++)
	{
		sampleWeights[i] /= totalWeights;
	}
}

void PPBloom::UpdateTextures(int width, int height)
{
	if (width == BuiltWidth && height == BuiltHeight)
	{
		return;
	}
	int bloomWidth = (width + 1) / 2;
	int bloomHeight = (height + 1) / 2;
	for (PPBloomLevel& level : levels)
	{
		const int levelWidth = (bloomWidth + 1) / 2;
		const int levelHeight = (bloomHeight + 1) / 2;
		level.Viewport = {0, 0, levelWidth, levelHeight};
		level.LevelTexture = PPTexture(levelWidth, levelHeight, PPPixelFormat::RGBA16F);
		level.ScratchTexture = PPTexture(levelWidth, levelHeight, PPPixelFormat::RGBA16F);
		bloomWidth = levelWidth;
		bloomHeight = levelHeight;
	}
	BuiltWidth = width;
	BuiltHeight = height;
}

void PPBloom::BlurStep(PPRenderState* state, const PPBlurUniforms& uniforms, PPTexture& input, PPTexture& output,
	IntRect viewport, bool vertical)
{
	state->Reset();
	state->Shader = vertical ? &BlurVertical : &BlurHorizontal;
	state->SetUniforms(uniforms);
	state->Viewport = viewport;
	state->SetInputTexture(0, &input);
	state->SetOutputTexture(&output);
	state->SetNoBlend();
	state->Draw();
}

void PPBloom::BlurLevel(PPRenderState* state, const PPBlurUniforms& uniforms, PPBloomLevel& level)
{
	BlurStep(state, uniforms, level.LevelTexture, level.ScratchTexture, level.Viewport, false);
	BlurStep(state, uniforms, level.ScratchTexture, level.LevelTexture, level.Viewport, true);
}

void PPBloom::CombineInto(PPRenderState* state, PPBloomLevel& from, PPBloomLevel& to)
{
	state->Reset();
	state->Shader = &BloomCombine;
	state->Viewport = to.Viewport;
	state->SetInputTexture(0, &from.LevelTexture, PPFilterMode::Linear);
	state->SetOutputTexture(&to.LevelTexture);
	state->SetNoBlend();
	state->Draw();
}

void PPBloom::BlurAcrossLevels(PPRenderState* state, const PPBlurUniforms& uniforms, int levelCount)
{
	for (int i = 0; i < levelCount - 1; i++)
	{
		BlurLevel(state, uniforms, levels[i]);
		CombineInto(state, levels[i], levels[i + 1]);
	}
	for (int i = levelCount - 1; i > 0; i--)
	{
		BlurLevel(state, uniforms, levels[i]);
		CombineInto(state, levels[i], levels[i - 1]);
	}
	BlurLevel(state, uniforms, levels[0]);
}

void PPBloom::RenderBloom(PPRenderState* state, int sceneWidth, int sceneHeight, int fixedcm)
{
	if (fixedcm != 0 || !gl_bloom || sceneWidth <= 0 || sceneHeight <= 0 || gl_ssao_debug != 0)
	{
		return;
	}
	state->PushGroup("bloom");
	UpdateTextures(sceneWidth, sceneHeight);

	state->Reset();
	state->Shader = &BloomExtract;
	state->SetUniforms(ExtractValues());
	state->Viewport = levels[0].Viewport;
	state->SetInput(0, PPTextureType::CurrentPipelineTexture, PPFilterMode::Linear);
	state->SetInputTexture(1, &postprocessEffects.exposure.ExposureTexture);
	state->SetOutputTexture(&levels[0].LevelTexture);
	state->SetNoBlend();
	state->Draw();

	PPBlurUniforms blur = {};
	ComputeBlurSamples(7, gl_bloom_amount, blur.SampleWeights);

	BlurAcrossLevels(state, blur, NumBloomLevels);

	state->Reset();
	state->Shader = &BloomCombine;
	state->Viewport = PPSceneViewport();
	state->SetInputTexture(0, &levels[0].LevelTexture, PPFilterMode::Linear);
	state->SetOutput(PPTextureType::CurrentPipelineTexture);
	state->SetAdditiveBlend();
	state->Draw();
	state->PopGroup();
}

void PPBloom::RenderBlur(PPRenderState* state, int sceneWidth, int sceneHeight, float gameBlurAmount)
{
	if (sceneWidth <= 0 || sceneHeight <= 0)
	{
		return;
	}
	UpdateTextures(sceneWidth, sceneHeight);
	const float blurAmount = gl_menu_blur < 0 ? gameBlurAmount : float(gl_menu_blur);
	if (blurAmount <= 0)
	{
		return;
	}
	state->PushGroup("blur");

	state->Reset();
	state->Shader = &BloomCombine;
	state->Viewport = levels[0].Viewport;
	state->SetInput(0, PPTextureType::CurrentPipelineTexture, PPFilterMode::Linear);
	state->SetOutputTexture(&levels[0].LevelTexture);
	state->SetNoBlend();
	state->Draw();

	PPBlurUniforms blur = {};
	ComputeBlurSamples(7, blurAmount, blur.SampleWeights);

	// The menu background only needs the three larger levels.
	BlurAcrossLevels(state, blur, 3);

	state->Reset();
	state->Shader = &BloomCombine;
	state->Viewport = PPScreenViewport();
	state->SetInputTexture(0, &levels[0].LevelTexture, PPFilterMode::Linear);
	state->SetOutput(PPTextureType::CurrentPipelineTexture);
	state->SetNoBlend();
	state->Draw();
	state->PopGroup();
}

PPCameraExposure::PPCameraExposure()
	: ExposureTexture(1, 1, PPPixelFormat::R32F),
	  ExposureExtract("shaders/pp/exposureextract.fp", "", PPExtractUniforms::Fields()),
	  ExposureAverage("shaders/pp/exposureaverage.fp", "", {}, 400),
	  ExposureCombine("shaders/pp/exposurecombine.fp", "", PPExposureCombineUniforms::Fields())
{
}

void PPCameraExposure::UpdateTextures(int width, int height)
{
	const int firstWidth = std::max(width / 2, 1);
	const int firstHeight = std::max(height / 2, 1);
	if (!levels.empty() && levels[0]->Viewport.width == firstWidth && levels[0]->Viewport.height == firstHeight)
	{
		return;
	}
	levels.clear();
	while (true)
	{
		width = std::max(width / 2, 1);
		height = std::max(height / 2, 1);
		auto level = std::make_unique<PPLuminanceLevel>();
		level->Viewport = {0, 0, width, height};
		level->Texture = PPTexture(width, height, PPPixelFormat::R32F);
		levels.push_back(std::move(level));
		if (width == 1 && height == 1)
		{
			break;
		}
	}
	ChainRebuilt = true;
}

void PPCameraExposure::Render(PPRenderState* state, int sceneWidth, int sceneHeight)
{
	if (!gl_bloom)
	{
		return;
	}
	state->PushGroup("exposure");
	UpdateTextures(sceneWidth, sceneHeight);

	state->Reset();
	state->Shader = &ExposureExtract;
	state->SetUniforms(ExtractValues());
	state->Viewport = levels[0]->Viewport;
	state->SetInput(0, PPTextureType::CurrentPipelineTexture, PPFilterMode::Linear);
	state->SetOutputTexture(&levels[0]->Texture);
	state->SetNoBlend();
	state->Draw();

	for (size_t i = 1; i < levels.size(); i++)
	{
		state->Shader = &ExposureAverage;
		state->ClearUniforms();
		state->Viewport = levels[i]->Viewport;
		state->SetInputTexture(0, &levels[i - 1]->Texture, PPFilterMode::Linear);
		state->SetOutputTexture(&levels[i]->Texture);
		state->SetNoBlend();
		state->Draw();
	}

	PPExposureCombineUniforms combine;
	combine.ExposureBase = gl_exposure_base;
	combine.ExposureMin = gl_exposure_min;
	combine.ExposureScale = gl_exposure_scale;
	combine.ExposureSpeed = gl_exposure_speed;
	state->Shader = &ExposureCombine;
	state->SetUniforms(combine);
	state->Viewport = {0, 0, 1, 1};
	state->SetInputTexture(0, &levels.back()->Texture, PPFilterMode::Linear);
	state->SetOutputTexture(&ExposureTexture);
	// The first measurement after a size change has nothing to fade from.
	if (ChainRebuilt)
	{
		state->SetNoBlend();
	}
	else
	{
		state->SetAlphaBlend();
	}
	state->Draw();
	state->PopGroup();

	ChainRebuilt = false;
}
