#include "render/postprocess/ambient_occlusion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "console/cvars.h"

// Quality 0 (off) to 3; anything else is off.
CUSTOM_CVAR(Int, gl_ssao, 0, Archived | GlobalSection)
{
	if (self < 0 || self > 3)
	{
		self = 0;
	}
}
CVAR(Float, gl_ssao_strength, 0.7f, Archived | GlobalSection)
CVAR(Int, gl_ssao_debug, 0, 0)
CVAR(Float, gl_ssao_bias, 0.2f, 0)
CVAR(Float, gl_ssao_radius, 80.0f, 0)
CUSTOM_CVAR(Float, gl_ssao_blur, 16.0f, 0)
{
	if (self < 0.1f)
	{
		self = 0.1f;
	}
}
CUSTOM_CVAR(Float, gl_ssao_exponent, 1.8f, 0)
{
	if (self < 0.1f)
	{
		self = 0.1f;
	}
}
// The render buffers make multisampled scene buffers above 1; the ambient
// passes then read them through their multisample variants.
CVAR(Int, gl_multisample, 1, Archived | GlobalSection)
CUSTOM_CVAR(Int, gl_shadowmap_quality, 512, Archived | GlobalSection)
{
	switch (self)
	{
	case 128:
	case 256:
	case 512:
	case 1024:
		break;
	default:
		self = 128;
		break;
	}
}

int (*PPShadowMapNodeCount)() = nullptr;

std::vector<PPUniformField> PPLinearDepthUniforms::Fields()
{
	return {{"SampleIndex", UniformType::Int, 0}, {"LinearizeDepthA", UniformType::Float, 4},
		{"LinearizeDepthB", UniformType::Float, 8}, {"InverseDepthRangeA", UniformType::Float, 12},
		{"InverseDepthRangeB", UniformType::Float, 16}, {"Padding0", UniformType::Float, 20},
		{"Padding1", UniformType::Float, 24}, {"Padding2", UniformType::Float, 28},
		{"Scale", UniformType::Vec2, 32}, {"Offset", UniformType::Vec2, 40}};
}

std::vector<PPUniformField> PPSSAOUniforms::Fields()
{
	return {{"UVToViewA", UniformType::Vec2, 0}, {"UVToViewB", UniformType::Vec2, 8},
		{"InvFullResolution", UniformType::Vec2, 16}, {"NDotVBias", UniformType::Float, 24},
		{"NegInvR2", UniformType::Float, 28}, {"RadiusToScreen", UniformType::Float, 32},
		{"AOMultiplier", UniformType::Float, 36}, {"AOStrength", UniformType::Float, 40},
		{"SampleIndex", UniformType::Int, 44}, {"Padding0", UniformType::Float, 48},
		{"Padding1", UniformType::Float, 52}, {"Scale", UniformType::Vec2, 56}, {"Offset", UniformType::Vec2, 64}};
}

std::vector<PPUniformField> PPDepthBlurUniforms::Fields()
{
	return {{"BlurSharpness", UniformType::Float, 0}, {"PowExponent", UniformType::Float, 4},
		{"Padding0", UniformType::Float, 8}, {"Padding1", UniformType::Float, 12}};
}

std::vector<PPUniformField> PPAmbientCombineUniforms::Fields()
{
	return {{"SampleCount", UniformType::Int, 0}, {"DebugMode", UniformType::Int, 4},
		{"Padding1", UniformType::Int, 8}, {"Padding2", UniformType::Int, 12}, {"Scale", UniformType::Vec2, 16},
		{"Offset", UniformType::Vec2, 24}};
}

std::vector<PPUniformField> PPShadowMapUniforms::Fields()
{
	return {{"ShadowmapQuality", UniformType::Float, 0}, {"NodesCount", UniformType::Int, 4},
		{"Padding0", UniformType::Float, 8}, {"Padding1", UniformType::Float, 12}};
}

namespace
{

// A number in [0, 1) from two 32-bit outputs, written out rather than left
// to a library distribution so that every build makes the same textures.
double UniformNumber(std::mt19937& generator)
{
	const double low = double(generator());
	const double high = double(generator());
	return (low + high * 4294967296.0) / 18446744073709551616.0;
}

int16_t ToSnorm16(double value)
{
	const double scaled = std::clamp(value * 32767.0, -32768.0, 32767.0);
	return int16_t(scaled);
}

} // namespace

PPAmbientOcclusion::PPAmbientOcclusion()
{
	std::mt19937 generator(1337);
	const double directionCounts[NumAmbientRandomTextures] = {2.0, 4.0, 8.0};
	for (int quality = 0; quality < NumAmbientRandomTextures; quality++)
	{
		std::shared_ptr<int16_t[]> values(new int16_t[16 * 4]);
		for (int texel = 0; texel < 16; texel++)
		{
			const double angle = 6.283185307179586 * UniformNumber(generator) / directionCounts[quality];
			const double z = UniformNumber(generator);
			const double w = UniformNumber(generator);
			values[texel * 4 + 0] = ToSnorm16(std::cos(angle));
			values[texel * 4 + 1] = ToSnorm16(std::sin(angle));
			values[texel * 4 + 2] = ToSnorm16(z);
			values[texel * 4 + 3] = ToSnorm16(w);
		}
		AmbientRandomTexture[quality] = PPTexture(4, 4, PPPixelFormat::RGBA16_SNORM,
			std::shared_ptr<void>(values, values.get()));
	}
}

void PPAmbientOcclusion::CreateShaders()
{
	if (gl_ssao == BuiltQuality)
	{
		return;
	}
	const int directions = gl_ssao == 3 ? 8 : gl_ssao == 2 ? 4 : 2;
	FString defines;
	defines.Format("\n\t\t#define USE_RANDOM_TEXTURE\n\t\t#define RANDOM_TEXTURE_WIDTH 4.0\n\t\t#define NUM_DIRECTIONS "
				   "%d.0\n\t\t#define NUM_STEPS %d.0\n\t",
		directions, 4);
	const FString multisampleDefines = defines + "\n#define MULTISAMPLE\n";

	LinearDepth = PPShader("shaders/pp/lineardepth.fp", "", PPLinearDepthUniforms::Fields());
	LinearDepthMultisample =
		PPShader("shaders/pp/lineardepth.fp", "#define MULTISAMPLE\n", PPLinearDepthUniforms::Fields());
	Occlusion = PPShader("shaders/pp/ssao.fp", defines, PPSSAOUniforms::Fields());
	OcclusionMultisample = PPShader("shaders/pp/ssao.fp", multisampleDefines, PPSSAOUniforms::Fields());
	DepthBlurVertical = PPShader("shaders/pp/depthblur.fp", "#define BLUR_VERTICAL\n", PPDepthBlurUniforms::Fields());
	DepthBlurHorizontal =
		PPShader("shaders/pp/depthblur.fp", "#define BLUR_HORIZONTAL\n", PPDepthBlurUniforms::Fields());
	Combine = PPShader("shaders/pp/ssaocombine.fp", "", PPAmbientCombineUniforms::Fields());
	CombineMultisample =
		PPShader("shaders/pp/ssaocombine.fp", "#define MULTISAMPLE\n", PPAmbientCombineUniforms::Fields());
	BuiltQuality = gl_ssao;
}

void PPAmbientOcclusion::UpdateTextures(int width, int height)
{
	if (width < 1 || height < 1 || (width == BuiltWidth && height == BuiltHeight))
	{
		return;
	}
	HalfWidth = (width + 1) / 2;
	HalfHeight = (height + 1) / 2;
	DepthTexture = PPTexture(HalfWidth, HalfHeight, PPPixelFormat::R32F);
	OcclusionTexture = PPTexture(HalfWidth, HalfHeight, PPPixelFormat::RG16F);
	OcclusionScratch = PPTexture(HalfWidth, HalfHeight, PPPixelFormat::RG16F);
	BuiltWidth = width;
	BuiltHeight = height;
}

void PPAmbientOcclusion::Render(PPRenderState* state, float m5, int sceneWidth, int sceneHeight)
{
	if (sceneWidth == 0 || sceneHeight == 0 || gl_ssao == 0)
	{
		return;
	}
	CreateShaders();
	UpdateTextures(sceneWidth, sceneHeight);

	const float radius = gl_ssao_radius;
	const float bias = std::clamp(float(gl_ssao_bias), 0.0f, 1.0f);
	const float tanHalfFovy = 1.0f / m5;
	const float invFocalLengthX = tanHalfFovy * (float(sceneWidth) / float(sceneHeight));
	const float invFocalLengthY = tanHalfFovy;
	const int randomTexture = std::clamp(gl_ssao - 1, 0, 2);
	const PPViewPlacement placement = PPGetViewPlacement();
	const IntRect ambientViewport = {0, 0, HalfWidth, HalfHeight};
	const bool multisample = gl_multisample > 1;

	state->PushGroup("ssao");

	PPLinearDepthUniforms linearUniforms = {};
	linearUniforms.SampleIndex = 0;
	linearUniforms.LinearizeDepthA = 1.0f / 65536.0f - 1.0f / 5.0f;
	linearUniforms.LinearizeDepthB = 1.0f / 5.0f;
	linearUniforms.InverseDepthRangeA = 1.0f;
	linearUniforms.InverseDepthRangeB = 0.0f;
	std::copy(placement.Scale, placement.Scale + 2, linearUniforms.Scale);
	std::copy(placement.Offset, placement.Offset + 2, linearUniforms.Offset);

	state->Reset();
	state->Shader = multisample ? &LinearDepthMultisample : &LinearDepth;
	state->SetUniforms(linearUniforms);
	state->Viewport = ambientViewport;
	state->SetInput(0, PPTextureType::SceneDepth);
	state->SetInput(1, PPTextureType::SceneColor);
	state->SetOutputTexture(&DepthTexture);
	state->SetNoBlend();
	state->Draw();

	PPSSAOUniforms ssaoUniforms = {};
	ssaoUniforms.UVToViewA[0] = 2.0f * invFocalLengthX;
	ssaoUniforms.UVToViewA[1] = 2.0f * invFocalLengthY;
	ssaoUniforms.UVToViewB[0] = -invFocalLengthX;
	ssaoUniforms.UVToViewB[1] = -invFocalLengthY;
	ssaoUniforms.InvFullResolution[0] = 1.0f / float(HalfWidth);
	ssaoUniforms.InvFullResolution[1] = 1.0f / float(HalfHeight);
	ssaoUniforms.NDotVBias = bias;
	ssaoUniforms.NegInvR2 = -1.0f / (radius * radius);
	ssaoUniforms.RadiusToScreen = radius * 0.5f / tanHalfFovy * float(HalfHeight);
	ssaoUniforms.AOMultiplier = 1.0f / (1.0f - bias);
	ssaoUniforms.AOStrength = gl_ssao_strength;
	ssaoUniforms.SampleIndex = 0;
	std::copy(placement.Scale, placement.Scale + 2, ssaoUniforms.Scale);
	std::copy(placement.Offset, placement.Offset + 2, ssaoUniforms.Offset);

	state->Reset();
	state->Shader = multisample ? &OcclusionMultisample : &Occlusion;
	state->SetUniforms(ssaoUniforms);
	state->Viewport = ambientViewport;
	state->SetInputTexture(0, &DepthTexture);
	state->SetInput(1, PPTextureType::SceneNormal);
	state->SetInputTexture(2, &AmbientRandomTexture[randomTexture], PPFilterMode::Nearest, PPWrapMode::Repeat);
	state->SetOutputTexture(&OcclusionTexture);
	state->SetNoBlend();
	state->Draw();

	if (gl_ssao_debug < 2)
	{
		PPDepthBlurUniforms blurUniforms = {};
		blurUniforms.BlurSharpness = 1.0f / gl_ssao_blur;
		blurUniforms.PowExponent = gl_ssao_exponent;

		state->Reset();
		state->Shader = &DepthBlurHorizontal;
		state->SetUniforms(blurUniforms);
		state->Viewport = ambientViewport;
		state->SetInputTexture(0, &OcclusionTexture);
		state->SetOutputTexture(&OcclusionScratch);
		state->SetNoBlend();
		state->Draw();

		state->Reset();
		state->Shader = &DepthBlurVertical;
		state->SetUniforms(blurUniforms);
		state->Viewport = ambientViewport;
		state->SetInputTexture(0, &OcclusionScratch);
		state->SetOutputTexture(&OcclusionTexture);
		state->SetNoBlend();
		state->Draw();
	}

	PPAmbientCombineUniforms combineUniforms = {};
	combineUniforms.SampleCount = gl_multisample;
	combineUniforms.DebugMode = gl_ssao_debug;
	std::copy(placement.Scale, placement.Scale + 2, combineUniforms.Scale);
	std::copy(placement.Offset, placement.Offset + 2, combineUniforms.Offset);

	state->Reset();
	state->Shader = multisample ? &CombineMultisample : &Combine;
	state->SetUniforms(combineUniforms);
	state->Viewport = PPSceneViewport();
	if (gl_ssao_debug > 3)
	{
		state->SetInput(0, PPTextureType::SceneNormal, PPFilterMode::Linear);
	}
	else
	{
		state->SetInputTexture(0, &OcclusionTexture, PPFilterMode::Linear);
	}
	state->SetInput(1, PPTextureType::SceneFog);
	state->SetOutput(PPTextureType::SceneColor);
	if (gl_ssao_debug != 0)
	{
		state->SetNoBlend();
	}
	else
	{
		state->SetAlphaBlend();
	}
	state->Draw();

	state->PopGroup();
}

PPShadowMap::PPShadowMap() : ShadowMap("shaders/pp/shadowmap.fp", "", PPShadowMapUniforms::Fields())
{
}

void PPShadowMap::Update(PPRenderState* state)
{
	const int quality = gl_shadowmap_quality;
	PPShadowMapUniforms uniforms = {};
	uniforms.ShadowmapQuality = float(quality);
	uniforms.NodesCount = PPShadowMapNodeCount != nullptr ? PPShadowMapNodeCount() : 0;

	state->PushGroup("shadowmap");
	state->Reset();
	state->Shader = &ShadowMap;
	state->SetUniforms(uniforms);
	state->Viewport = {0, 0, quality, 1024};
	state->ShadowMapBuffers = true;
	state->SetOutput(PPTextureType::ShadowMap);
	state->SetNoBlend();
	state->Draw();
	state->PopGroup();
}
