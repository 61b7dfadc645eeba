// Ambient occlusion and the shadow-map pass against a recording render
// state: quality, random textures, the values of the blocks, the debug
// views and the settings' limits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/recording_state.h"

using namespace pptest;

namespace
{

class AmbientOcclusionTest : public testing::Test
{
protected:
	void TearDown() override
	{
		gl_ssao_blur = 16.f;
		gl_ssao_exponent = 1.8f;
		PPShadowMapNodeCount = previousNodeCount;
		DefaultSettings();
	}

	ScreenFixture screen{{0, 0, 640, 400}, {0, 40, 640, 320}};
	RecordingPPRenderState state;
	PPAmbientOcclusion& ssao = postprocessEffects.ssao;
	int (*previousNodeCount)() = PPShadowMapNodeCount;
};

} // namespace

TEST_F(AmbientOcclusionTest, QualityPicksTheRandomTextureAndTheDirections)
{
	const struct
	{
		int quality;
		int texture;
		const char* directions;
	} cases[] = {{1, 0, "#define NUM_DIRECTIONS 2.0"}, {2, 1, "#define NUM_DIRECTIONS 4.0"},
		{3, 2, "#define NUM_DIRECTIONS 8.0"}};
	for (const auto& test : cases)
	{
		state.Clear();
		gl_ssao = test.quality;
		ssao.Render(&state, 1.5f, 640, 400);
		ASSERT_EQ(state.draws.size(), 5u) << "depth, occlusion, two blurs, combine";
		const RecordedDraw& occlusion = state.draws[1];
		EXPECT_EQ(occlusion.fragment, "shaders/pp/ssao.fp");
		EXPECT_NE(occlusion.defines.find(test.directions), std::string::npos) << occlusion.defines;
		EXPECT_NE(occlusion.defines.find("#define NUM_STEPS 4.0"), std::string::npos);
		EXPECT_EQ(occlusion.inputs[2].Texture, &ssao.AmbientRandomTexture[test.texture]);
		EXPECT_EQ(occlusion.inputs[2].Wrap, PPWrapMode::Repeat);
		EXPECT_EQ(ssao.BuiltQuality, test.quality);
	}
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push ssao", "pop"}));

	gl_ssao = 4;
	EXPECT_EQ(int(gl_ssao), 0);
	state.Clear();
	ssao.Render(&state, 1.5f, 640, 400);
	EXPECT_TRUE(state.log.empty());
	gl_ssao = 1;
	ssao.Render(&state, 1.5f, 0, 400);
	EXPECT_TRUE(state.log.empty()) << "a zero scene pushes nothing";
}

TEST_F(AmbientOcclusionTest, ThePassesAndTheirBlocks)
{
	gl_ssao = 2;
	gl_ssao_blur = 0.f;
	EXPECT_FLOAT_EQ(gl_ssao_blur, 0.1f);
	gl_ssao_blur = 8.f;
	ssao.Render(&state, 2.0f, 641, 401);
	EXPECT_EQ(ssao.HalfWidth, 321);
	EXPECT_EQ(ssao.HalfHeight, 201);
	EXPECT_EQ(ssao.DepthTexture.Format, PPPixelFormat::R32F);
	EXPECT_EQ(ssao.OcclusionScratch.Format, PPPixelFormat::RG16F);

	const RecordedDraw& depth = state.draws[0];
	EXPECT_EQ(depth.inputs[0].Type, PPTextureType::SceneDepth);
	EXPECT_EQ(depth.inputs[1].Type, PPTextureType::SceneColor);
	EXPECT_EQ(depth.output.Texture, &ssao.DepthTexture);
	EXPECT_TRUE(SameRect(depth.viewport, {0, 0, 321, 201}));
	EXPECT_EQ(depth.uniforms.size(), 48u);
	EXPECT_FLOAT_EQ(depth.Uniform<float>(4), -0.19998474f);
	EXPECT_FLOAT_EQ(depth.Uniform<float>(8), 0.2f);
	EXPECT_FLOAT_EQ(depth.Uniform<float>(36), 320.0f / 400.0f) << "Scale.y";
	EXPECT_FLOAT_EQ(depth.Uniform<float>(44), 40.0f / 400.0f) << "Offset.y";

	const RecordedDraw& occlusion = state.draws[1];
	EXPECT_EQ(occlusion.uniforms.size(), 72u);
	const float tanHalf = 0.5f;
	EXPECT_FLOAT_EQ(occlusion.Uniform<float>(0), 2 * tanHalf * (641.0f / 401.0f));
	EXPECT_FLOAT_EQ(occlusion.Uniform<float>(12), -tanHalf);
	EXPECT_FLOAT_EQ(occlusion.Uniform<float>(16), 1.0f / 321);
	EXPECT_FLOAT_EQ(occlusion.Uniform<float>(28), -1.0f / (80.0f * 80.0f));
	EXPECT_FLOAT_EQ(occlusion.Uniform<float>(32), 80.0f * 0.5f / tanHalf * 201);
	EXPECT_FLOAT_EQ(occlusion.Uniform<float>(40), 0.7f);
	EXPECT_EQ(occlusion.inputs[1].Type, PPTextureType::SceneNormal);

	EXPECT_EQ(state.draws[2].defines, "#define BLUR_HORIZONTAL\n");
	EXPECT_EQ(state.draws[2].output.Texture, &ssao.OcclusionScratch);
	EXPECT_EQ(state.draws[3].inputs[0].Texture, &ssao.OcclusionScratch);
	EXPECT_EQ(state.draws[3].output.Texture, &ssao.OcclusionTexture);
	EXPECT_FLOAT_EQ(state.draws[3].Uniform<float>(0), 1.0f / 8);
	EXPECT_FLOAT_EQ(state.draws[3].Uniform<float>(4), 1.8f);

	const RecordedDraw& combine = state.draws[4];
	EXPECT_EQ(combine.fragment, "shaders/pp/ssaocombine.fp");
	EXPECT_EQ(combine.defines, "");
	EXPECT_EQ(combine.output.Type, PPTextureType::SceneColor);
	EXPECT_TRUE(combine.Blends(PPBlendAlpha));
	EXPECT_TRUE(SameRect(combine.viewport, {0, 40, 640, 320}));
	EXPECT_EQ(combine.inputs[0].Texture, &ssao.OcclusionTexture);
	EXPECT_EQ(combine.inputs[0].Filter, PPFilterMode::Linear);
	EXPECT_EQ(combine.inputs[1].Type, PPTextureType::SceneFog);
	EXPECT_EQ(combine.Uniform<int32_t>(0), 1);

	state.Clear();
	gl_multisample = 4;
	ssao.Render(&state, 2.0f, 641, 401);
	EXPECT_EQ(state.draws[0].defines, "#define MULTISAMPLE\n");
	EXPECT_NE(state.draws[1].defines.find("\n#define MULTISAMPLE\n"), std::string::npos);
	EXPECT_EQ(state.draws[4].defines, "#define MULTISAMPLE\n");
	EXPECT_EQ(state.draws[4].Uniform<int32_t>(0), 4);
}

TEST_F(AmbientOcclusionTest, TheBiasIsClampedBeforeItsValuesAreMade)
{
	gl_ssao = 1;
	const struct
	{
		float bias;
		float nDotVBias;
		float multiplier;
	} cases[] = {{-0.5f, 0.f, 1.f}, {0.5f, 0.5f, 2.f}};
	for (const auto& test : cases)
	{
		state.Clear();
		gl_ssao_bias = test.bias;
		ssao.Render(&state, 1.0f, 640, 400);
		EXPECT_FLOAT_EQ(state.draws[1].Uniform<float>(24), test.nDotVBias) << test.bias;
		EXPECT_FLOAT_EQ(state.draws[1].Uniform<float>(36), test.multiplier) << test.bias;
	}
}

TEST_F(AmbientOcclusionTest, TheDebugViews)
{
	gl_ssao = 1;
	const struct
	{
		int debug;
		size_t draws;
		bool blends;
		PPTextureType combineInput;
	} cases[] = {
		{1, 5, false, PPTextureType::PPTexture},
		{2, 3, false, PPTextureType::PPTexture},
		{3, 3, false, PPTextureType::PPTexture},
		{4, 3, false, PPTextureType::SceneNormal},
	};
	for (const auto& test : cases)
	{
		state.Clear();
		gl_ssao_debug = test.debug;
		ssao.Render(&state, 1.0f, 640, 400);
		ASSERT_EQ(state.draws.size(), test.draws) << test.debug;
		const RecordedDraw& combine = state.draws.back();
		EXPECT_EQ(combine.Blends(PPBlendAlpha), test.blends) << test.debug;
		EXPECT_EQ(combine.inputs[0].Type, test.combineInput) << test.debug;
		EXPECT_EQ(combine.Uniform<int32_t>(4), test.debug);
	}
}

TEST_F(AmbientOcclusionTest, TheRandomTexturesAreTheSameEveryTime)
{
	PPAmbientOcclusion first;
	PPAmbientOcclusion second;
	for (int i = 0; i < PPAmbientOcclusion::NumAmbientRandomTextures; i++)
	{
		const PPTexture& texture = first.AmbientRandomTexture[i];
		EXPECT_EQ(texture.Width, 4);
		EXPECT_EQ(texture.Height, 4);
		EXPECT_EQ(texture.Format, PPPixelFormat::RGBA16_SNORM);
		ASSERT_NE(texture.Data, nullptr);
		EXPECT_EQ(memcmp(texture.Data.get(), second.AmbientRandomTexture[i].Data.get(), 128), 0) << i;
	}

	// The first texel from the generator's first outputs, worked out by hand:
	// u = (a + b * 2^32) / 2^64 from two outputs of the 1337-seeded twister.
	std::mt19937 generator(1337);
	auto uniform = [&] {
		const double a = double(generator());
		const double b = double(generator());
		return (a + b * 4294967296.0) / 18446744073709551616.0;
	};
	const double angle = 6.283185307179586 * uniform() / 2.0;
	const double z = uniform();
	const int16_t* texel = static_cast<const int16_t*>(first.AmbientRandomTexture[0].Data.get());
	EXPECT_EQ(texel[0], int16_t(std::cos(angle) * 32767.0));
	EXPECT_EQ(texel[1], int16_t(std::sin(angle) * 32767.0));
	EXPECT_EQ(texel[2], int16_t(z * 32767.0));
	for (int i = 0; i < 16; i++)
	{
		// A unit direction in the first two channels.
		const double x = texel[i * 4] / 32767.0;
		const double y = texel[i * 4 + 1] / 32767.0;
		EXPECT_NEAR(x * x + y * y, 1.0, 0.001) << i;
	}
}

TEST_F(AmbientOcclusionTest, TheShadowMapPass)
{
	PPShadowMapNodeCount = [] { return 77; };
	gl_shadowmap_quality = 1024;
	postprocessEffects.shadowmap.Update(&state);
	ASSERT_EQ(state.draws.size(), 1u);
	const RecordedDraw& pass = state.draws[0];
	EXPECT_EQ(pass.fragment, "shaders/pp/shadowmap.fp");
	EXPECT_TRUE(SameRect(pass.viewport, {0, 0, 1024, 1024}));
	EXPECT_TRUE(pass.shadowMapBuffers);
	EXPECT_EQ(pass.output.Type, PPTextureType::ShadowMap);
	EXPECT_FLOAT_EQ(pass.Uniform<float>(0), 1024.f);
	EXPECT_EQ(pass.Uniform<int32_t>(4), 77);
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push shadowmap", "pop"}));
}
