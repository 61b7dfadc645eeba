// Bloom, the menu blur and camera exposure against a recording render
// state: pyramid and luminance sizes, the blur weights, what a size change
// rebuilds, the order and state of the passes, and when each effect stays
// off.

#include <gtest/gtest.h>

#include <cmath>

#include "render/postprocess/recording_state.h"

using namespace pptest;

namespace
{

class BloomTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// A fresh pyramid and chain for every test.
		postprocessEffects.bloom.UpdateTextures(0, 0);
		postprocessEffects.exposure.levels.clear();
	}
	void TearDown() override { DefaultSettings(); }

	ScreenFixture screen{{0, 0, 1920, 1080}, {0, 60, 1920, 960}};
	RecordingPPRenderState state;
	PPBloom& bloom = postprocessEffects.bloom;
	PPCameraExposure& exposure = postprocessEffects.exposure;
};

} // namespace

TEST_F(BloomTest, PyramidAndLuminanceChainSizes)
{
	bloom.UpdateTextures(1920, 1080);
	const int expected[4][2] = {{480, 270}, {240, 135}, {120, 68}, {60, 34}};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(bloom.levels[i].Viewport.width, expected[i][0]) << i;
		EXPECT_EQ(bloom.levels[i].Viewport.height, expected[i][1]) << i;
		EXPECT_EQ(bloom.levels[i].LevelTexture.Width, expected[i][0]);
		EXPECT_EQ(bloom.levels[i].ScratchTexture.Height, expected[i][1]);
		EXPECT_EQ(bloom.levels[i].LevelTexture.Format, PPPixelFormat::RGBA16F);
	}

	exposure.UpdateTextures(1920, 1080);
	const int chain[10][2] = {{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}, {15, 8}, {7, 4},
		{3, 2}, {1, 1}};
	ASSERT_EQ(exposure.levels.size(), 10u);
	for (int i = 0; i < 10; i++)
	{
		EXPECT_EQ(exposure.levels[i]->Viewport.width, chain[i][0]) << i;
		EXPECT_EQ(exposure.levels[i]->Viewport.height, chain[i][1]) << i;
		EXPECT_EQ(exposure.levels[i]->Texture.Format, PPPixelFormat::R32F);
	}

	// A one-pixel scene: every level one pixel, a chain of one level.
	bloom.UpdateTextures(1, 1);
	for (const PPBloomLevel& level : bloom.levels) EXPECT_EQ(level.Viewport.width * level.Viewport.height, 1);
	exposure.UpdateTextures(1, 1);
	EXPECT_EQ(exposure.levels.size(), 1u);
}

TEST_F(BloomTest, BlurWeightsAreTheNormalisedGaussianAndTheAmountHasAFloor)
{
	float weights[8] = {};
	PPBloom::ComputeBlurSamples(7, 1.4f, weights);
	const float gaussian[4] = {PPBloom::ComputeBlurGaussian(0, 1.4f), PPBloom::ComputeBlurGaussian(1, 1.4f),
		PPBloom::ComputeBlurGaussian(2, 1.4f), PPBloom::ComputeBlurGaussian(3, 1.4f)};
	// The square root of theta, not of theta squared.
	EXPECT_FLOAT_EQ(gaussian[0], 1.0f / std::sqrt(6.2831855f * 1.4f));
	const float total = gaussian[0] + 2 * (gaussian[1] + gaussian[2] + gaussian[3]);
	const float expected[7] = {gaussian[0], gaussian[1], gaussian[1], gaussian[2], gaussian[2], gaussian[3],
		gaussian[3]};
	float sum = 0;
	for (int i = 0; i < 7; i++)
	{
		EXPECT_FLOAT_EQ(weights[i], expected[i] / total) << i;
		sum += weights[i];
	}
	EXPECT_NEAR(sum, 1.0f, 1e-6f);

	gl_bloom_amount = 0.f;
	EXPECT_FLOAT_EQ(gl_bloom_amount, 0.1f);
}

TEST_F(BloomTest, TheBloomPassesInOrder)
{
	gl_bloom = true;
	gl_bloom_amount = 2.0f;
	bloom.RenderBloom(&state, 1920, 1080, 0);

	// Extract, three levels down (blur, blur, combine), three up, level 0
	// blurred once more, the add back.
	const std::vector<std::string> expected = {"bloomextract", "blur", "blur", "bloomcombine", "blur", "blur",
		"bloomcombine", "blur", "blur", "bloomcombine", "blur", "blur", "bloomcombine", "blur", "blur", "bloomcombine",
		"blur", "blur", "bloomcombine", "blur", "blur", "bloomcombine"};
	EXPECT_EQ(state.Shaders(), expected);
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push bloom", "pop"}));

	const RecordedDraw& extract = state.draws.front();
	EXPECT_EQ(extract.inputs[0].Type, PPTextureType::CurrentPipelineTexture);
	EXPECT_EQ(extract.inputs[0].Filter, PPFilterMode::Linear);
	EXPECT_EQ(extract.inputs[1].Texture, &exposure.ExposureTexture);
	EXPECT_EQ(extract.output.Texture, &bloom.levels[0].LevelTexture);
	EXPECT_FLOAT_EQ(extract.Uniform<float>(4), 960.0f / 1080.0f) << "Scale.y";
	EXPECT_FLOAT_EQ(extract.Uniform<float>(12), 60.0f / 1080.0f) << "Offset.y";

	const RecordedDraw& horizontal = state.draws[1];
	EXPECT_EQ(horizontal.defines, "#define BLUR_HORIZONTAL\n");
	EXPECT_EQ(horizontal.inputs[0].Texture, &bloom.levels[0].LevelTexture);
	EXPECT_EQ(horizontal.output.Texture, &bloom.levels[0].ScratchTexture);
	float weights[8] = {};
	PPBloom::ComputeBlurSamples(7, 2.0f, weights);
	EXPECT_FLOAT_EQ(horizontal.Uniform<float>(8), weights[2]);
	EXPECT_EQ(state.draws[2].defines, "#define BLUR_VERTICAL\n");

	const RecordedDraw& down = state.draws[3];
	EXPECT_EQ(down.inputs[0].Texture, &bloom.levels[0].LevelTexture);
	EXPECT_EQ(down.inputs[0].Filter, PPFilterMode::Linear);
	EXPECT_EQ(down.output.Texture, &bloom.levels[1].LevelTexture);
	EXPECT_TRUE(SameRect(down.viewport, bloom.levels[1].Viewport));

	const RecordedDraw& addBack = state.draws.back();
	EXPECT_EQ(addBack.output.Type, PPTextureType::CurrentPipelineTexture);
	EXPECT_TRUE(addBack.Blends(PPBlendAdditive));
	EXPECT_TRUE(SameRect(addBack.viewport, {0, 60, 1920, 960}));
	for (size_t i = 0; i + 1 < state.draws.size(); i++) EXPECT_TRUE(state.draws[i].Blends(PPBlendNone)) << i;
}

TEST_F(BloomTest, AHeightChangeRebuildsWhatDependsOnIt)
{
	gl_bloom = true;
	postprocessEffects.Pass1(&state, 0, 1920, 1080);
	postprocessEffects.Pass1(&state, 0, 1920, 1080);
	EXPECT_TRUE(state.draws.back().Blends(PPBlendAdditive));
	state.Clear();
	exposure.Render(&state, 1920, 1080);
	EXPECT_TRUE(state.draws.back().Blends(PPBlendAlpha)) << "a steady size fades into the last exposure";

	const PPTexture* chainTexture = &exposure.levels[0]->Texture;
	bloom.levels[0].LevelTexture.Backend = std::make_unique<PPTextureBackend>();
	exposure.levels[0]->Texture.Backend = std::make_unique<PPTextureBackend>();

	state.Clear();
	postprocessEffects.Pass1(&state, 0, 1920, 1081);
	EXPECT_EQ(bloom.levels[0].LevelTexture.Backend, nullptr) << "the bloom levels are rebuilt";
	EXPECT_EQ(bloom.levels[0].Viewport.height, 271);
	ASSERT_EQ(&exposure.levels[0]->Texture, chainTexture);
	EXPECT_NE(exposure.levels[0]->Texture.Backend, nullptr) << "the chain's first level stays 540 high";
	EXPECT_TRUE(state.draws[exposure.levels.size()].Blends(PPBlendAlpha));

	state.Clear();
	postprocessEffects.Pass1(&state, 0, 1920, 1000);
	EXPECT_EQ(exposure.levels[0]->Viewport.height, 500);
	const RecordedDraw& combine = state.draws[exposure.levels.size()];
	EXPECT_EQ(combine.fragment, "shaders/pp/exposurecombine.fp");
	EXPECT_TRUE(combine.Blends(PPBlendNone)) << "a rebuilt chain writes the exposure without blending";
	EXPECT_TRUE(SameRect(combine.viewport, {0, 0, 1, 1}));
	EXPECT_EQ(combine.output.Texture, &exposure.ExposureTexture);
	EXPECT_FALSE(exposure.ChainRebuilt);
}

TEST_F(BloomTest, TheExposurePasses)
{
	gl_bloom = true;
	exposure.Render(&state, 1920, 1080);
	ASSERT_EQ(state.draws.size(), 11u) << "extract, nine averages, combine";
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push exposure", "pop"}));
	EXPECT_EQ(state.draws[1].version, 400);
	EXPECT_TRUE(state.draws[1].uniforms.empty());
	EXPECT_EQ(state.draws[1].inputs[0].Texture, &exposure.levels[0]->Texture);
	EXPECT_EQ(state.draws[9].output.Texture, &exposure.levels[9]->Texture);
	const RecordedDraw& combine = state.draws.back();
	EXPECT_FLOAT_EQ(combine.Uniform<float>(0), 0.35f);
	EXPECT_FLOAT_EQ(combine.Uniform<float>(8), 1.3f);
	EXPECT_FLOAT_EQ(combine.Uniform<float>(12), 0.05f);
}

TEST_F(BloomTest, AFixedColormapOrTheAmbientDebugViewSkipBloomButNotExposure)
{
	gl_bloom = true;
	postprocessEffects.Pass1(&state, 1, 1920, 1080);
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push exposure", "pop"}));

	state.Clear();
	gl_ssao_debug = 1;
	postprocessEffects.Pass1(&state, 0, 1920, 1080);
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push exposure", "pop"}));

	state.Clear();
	gl_ssao_debug = 0;
	gl_bloom = false;
	postprocessEffects.Pass1(&state, 0, 1920, 1080);
	EXPECT_TRUE(state.log.empty());
	bloom.RenderBloom(&state, 0, 1080, 0);
	EXPECT_TRUE(state.log.empty());
}

TEST_F(BloomTest, TheMenuBlurWidth)
{
	const struct
	{
		float setting;
		float game;
		bool runs;
		float width;
	} cases[] = {
		{0.f, 3.f, false, 0},
		{-1.f, 0.f, false, 0},
		{-1.f, 2.5f, true, 2.5f},
		{1.5f, 2.5f, true, 1.5f},
	};
	for (const auto& test : cases)
	{
		state.Clear();
		bloom.UpdateTextures(0, 0);
		gl_menu_blur = test.setting;
		bloom.RenderBlur(&state, 1920, 1080, test.game);
		EXPECT_EQ(bloom.BuiltWidth, 1920) << "the levels follow the scene even when nothing blurs";
		if (!test.runs)
		{
			EXPECT_TRUE(state.log.empty()) << test.setting << " " << test.game;
			continue;
		}
		// Grab, two levels down, two up, level 0 once more, the copy back.
		ASSERT_EQ(state.draws.size(), 1u + 2 * 3 + 2 * 3 + 2 + 1);
		EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push blur", "pop"}));
		float weights[8] = {};
		PPBloom::ComputeBlurSamples(7, test.width, weights);
		EXPECT_FLOAT_EQ(state.draws[1].Uniform<float>(0), weights[0]);
		for (const RecordedDraw& draw : state.draws)
		{
			EXPECT_NE(draw.output.Texture, &bloom.levels[3].LevelTexture) << "the smallest level is not used";
		}
		const RecordedDraw& copyBack = state.draws.back();
		EXPECT_TRUE(SameRect(copyBack.viewport, {0, 0, 1920, 1080}));
		EXPECT_TRUE(copyBack.Blends(PPBlendNone));
		EXPECT_EQ(copyBack.output.Type, PPTextureType::CurrentPipelineTexture);
	}
}
