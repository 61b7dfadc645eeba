// The second pass and the presentation set against a recording render
// state: the order of the effects, the tonemap modes and palette table, the
// colour map and flash values, lens distortion, FXAA presets and the dither
// texture.

#include <gtest/gtest.h>

#include <cmath>

#include "render/postprocess/recording_state.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"

using namespace pptest;

namespace
{

class FinalPassesTest : public testing::Test
{
protected:
	void TearDown() override
	{
		postprocessEffects.tonemap.ClearPaletteTexture();
		DefaultSettings();
	}

	ScreenFixture screen{{0, 0, 640, 400}, {0, 40, 640, 320}};
	RecordingPPRenderState state;
};

} // namespace

TEST_F(FinalPassesTest, EveryEffectOnRunsInTheChainOrder)
{
	gl_tonemap = 1;
	gl_lens = true;
	gl_fxaa = 1;
	PostProcessShader definition;
	definition.Name = "last";
	definition.Target = "scene";
	definition.ShaderLumpName = "shaders/last.fp";
	definition.Enabled = true;
	postProcessShaderList.Push(definition);

	postprocessEffects.Pass2(&state, 0, 0.5f, 640, 400);
	EXPECT_EQ(state.Shaders(), (std::vector<std::string>{"tonemap", "colormap", "lensdistortion", "fxaa", "fxaa",
		"last"}));
	EXPECT_EQ(state.Groups(), (std::vector<std::string>{"push tonemap", "pop", "push colormap", "pop", "push lens",
		"pop", "push fxaa", "pop", "push last", "pop"}));
	for (const RecordedDraw& draw : state.draws)
	{
		EXPECT_EQ(draw.output.Type, PPTextureType::NextPipelineTexture) << draw.fragment;
		EXPECT_TRUE(draw.Blends(PPBlendNone)) << draw.fragment;
		EXPECT_TRUE(SameRect(draw.viewport, {0, 0, 640, 400})) << draw.fragment;
		EXPECT_EQ(draw.inputs[0].Type, PPTextureType::CurrentPipelineTexture) << draw.fragment;
	}
	EXPECT_EQ(state.draws[0].defines, "#define UNCHARTED2\n");
	EXPECT_EQ(state.draws[3].defines, "#define FXAA_LUMA_PASS\n");
	EXPECT_EQ(state.draws[3].inputs[0].Filter, PPFilterMode::Nearest);
	EXPECT_EQ(state.draws[4].inputs[0].Filter, PPFilterMode::Linear);
}

TEST_F(FinalPassesTest, TonemapModesAndTheLevelsOverride)
{
	gl_tonemap = 7;
	EXPECT_EQ(int(gl_tonemap), 0);
	postprocessEffects.tonemap.Render(&state);
	EXPECT_TRUE(state.log.empty());

	const struct
	{
		int mode;
		const char* defines;
	} cases[] = {{1, "#define UNCHARTED2\n"}, {2, "#define HEJLDAWSON\n"}, {3, "#define REINHARD\n"},
		{4, "#define LINEAR\n"}};
	for (const auto& test : cases)
	{
		state.Clear();
		gl_tonemap = test.mode;
		postprocessEffects.tonemap.Render(&state);
		ASSERT_EQ(state.draws.size(), 1u);
		EXPECT_EQ(state.draws[0].defines, test.defines);
		EXPECT_EQ(state.draws[0].inputs.size(), 1u);
		EXPECT_TRUE(state.draws[0].uniforms.empty());
	}
	EXPECT_EQ(postprocessEffects.tonemap.PaletteLookup.Data, nullptr) << "no table outside palette mode";

	// The level asks for Reinhard while the player chose the palette.
	PalEntry savedColors[256];
	std::copy(GPalette.GameColors, GPalette.GameColors + 256, savedColors);
	for (int i = 0; i < 256; i++) GPalette.GameColors[i] = PalEntry(255, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
	state.Clear();
	gl_tonemap = 5;
	postprocessEffects.tonemap.LevelTonemap = 3;
	postprocessEffects.tonemap.Render(&state);
	ASSERT_EQ(state.draws.size(), 1u);
	EXPECT_EQ(state.draws[0].defines, "#define REINHARD\n");
	const PPTexture& table = postprocessEffects.tonemap.PaletteLookup;
	ASSERT_NE(table.Data, nullptr) << "the table is built for the player's setting";
	EXPECT_EQ(table.Width, 512);
	EXPECT_EQ(table.Height, 512);
	EXPECT_EQ(table.Format, PPPixelFormat::RGBA8);

	// Entry i is (i, 255 - i, i / 2): 6-bit (r, g, b) = (16, 47, 8) expands
	// to (65, 190, 32), nearest to entry 65.
	const uint8_t* texel = static_cast<const uint8_t*>(table.Data.get()) + ((16 * 64 + 47) * 64 + 8) * 4;
	EXPECT_EQ(texel[0], 65);
	EXPECT_EQ(texel[1], 190);
	EXPECT_EQ(texel[2], 32);
	EXPECT_EQ(texel[3], 255);

	state.Clear();
	postprocessEffects.tonemap.LevelTonemap = 0;
	postprocessEffects.tonemap.Render(&state);
	EXPECT_EQ(state.draws[0].defines, "#define PALETTE\n");
	ASSERT_EQ(state.draws[0].inputs.size(), 2u);
	EXPECT_EQ(state.draws[0].inputs[1].Texture, &table);
	std::copy(savedColors, savedColors + 256, GPalette.GameColors);
}

TEST_F(FinalPassesTest, ColormapAndFlash)
{
	postprocessEffects.colormap.Render(&state, 0, 1.0f);
	EXPECT_TRUE(state.log.empty()) << "flash exactly 1 and no map draw nothing";

	postprocessEffects.colormap.Render(&state, 0, 0.5f);
	ASSERT_EQ(state.draws.size(), 1u);
	const float flashStart[4] = {0, 0, 0, 0.5f};
	const float flashRange[4] = {0, 0, 0, 1};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(i * 4), flashStart[i]) << i;
		EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(16 + i * 4), flashRange[i]) << i;
	}

	const unsigned savedCount = SpecialColormaps.Size();
	FSpecialColormap gold;
	gold.ColorizeStart[0] = 0.25f;
	gold.ColorizeEnd[0] = 1.5f;
	gold.ColorizeEnd[1] = 1.0f;
	SpecialColormaps.Push(gold);
	state.Clear();
	postprocessEffects.colormap.Render(&state, int(SpecialColormaps.Size()), 1.0f);
	ASSERT_EQ(state.draws.size(), 1u);
	EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(0), 0.25f);
	EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(12), 1.0f) << "the flash rides in the start's alpha";
	EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(16), 1.25f);
	EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(20), 1.0f);
	EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(28), 0.0f);

	state.Clear();
	postprocessEffects.colormap.Render(&state, int(SpecialColormaps.Size()) + 1, 1.0f);
	EXPECT_TRUE(state.log.empty()) << "a map beyond the table is no map";
	SpecialColormaps.Resize(savedCount);
}

TEST_F(FinalPassesTest, LensCoefficients)
{
	gl_lens = true;
	postprocessEffects.lens.Render(&state);
	ASSERT_EQ(state.draws.size(), 1u);
	const RecordedDraw& lens = state.draws[0];
	const float k = -0.12f, kcube = 0.1f, c = 1.12f;
	const float aspect = 640.0f / 320.0f;
	EXPECT_FLOAT_EQ(lens.Uniform<float>(0), aspect);
	EXPECT_FLOAT_EQ(lens.Uniform<float>(16), k);
	EXPECT_FLOAT_EQ(lens.Uniform<float>(20), k * c);
	EXPECT_FLOAT_EQ(lens.Uniform<float>(24), c * (k * c));
	EXPECT_FLOAT_EQ(lens.Uniform<float>(40), c * (c * kcube));
	const float r2 = aspect * aspect * 0.25f + 0.25f;
	const float f0 = 1 + std::max(r2 * (k + kcube * std::sqrt(r2)), 0.0f);
	const float f2 = 1 + std::max(r2 * (c * (k * c) + c * (c * kcube) * std::sqrt(r2)), 0.0f);
	EXPECT_FLOAT_EQ(lens.Uniform<float>(4), 1 / std::max(f0, f2));
	EXPECT_EQ(lens.inputs[0].Filter, PPFilterMode::Linear);

	state.Clear();
	gl_lens_chromatic = 1.0f;
	postprocessEffects.lens.Render(&state);
	for (int channel = 1; channel < 3; channel++)
	{
		EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(16 + channel * 4), k);
		EXPECT_FLOAT_EQ(state.draws[0].Uniform<float>(32 + channel * 4), kcube);
	}
}

TEST_F(FinalPassesTest, FXAAPresetsAndShaderRebuilds)
{
	const struct
	{
		int quality;
		int preset;
	} cases[] = {{1, 10}, {2, 12}, {3, 29}, {4, 39}};
	for (const auto& test : cases)
	{
		gl_fxaa = test.quality;
		char expected[96];
		snprintf(expected, sizeof(expected), "#define FXAA_QUALITY__PRESET %d\n#define FXAA_GATHER4_ALPHA 0\n",
			test.preset);
		EXPECT_STREQ(postprocessEffects.fxaa.GetDefines().GetChars(), expected);
	}
	gl_fxaa = 5;
	EXPECT_EQ(int(gl_fxaa), 0);

	gl_fxaa = 2;
	postprocessEffects.fxaa.Render(&state);
	postprocessEffects.fxaa.FXAA.Backend = std::make_unique<PPShaderBackend>();
	postprocessEffects.fxaa.Render(&state);
	EXPECT_NE(postprocessEffects.fxaa.FXAA.Backend, nullptr) << "the same quality keeps its programs";
	gl_fxaa = 3;
	postprocessEffects.fxaa.Render(&state);
	EXPECT_EQ(postprocessEffects.fxaa.FXAA.Backend, nullptr) << "a new quality rebuilds them";
	EXPECT_EQ(state.draws.back().version, 330) << "no gather below shading language 4.0";

	screen.frameBuffer.shaderLanguageVersion = 4.5f;
	EXPECT_EQ(postprocessEffects.fxaa.GetMaxVersion(), 400);
	EXPECT_NE(postprocessEffects.fxaa.GetDefines().IndexOf("FXAA_GATHER4_ALPHA 1"), -1);

	state.Clear();
	screen.frameBuffer.screenViewport = {0, 0, 1, 1};
	postprocessEffects.fxaa.Render(&state);
	ASSERT_EQ(state.draws.size(), 2u);
	EXPECT_FLOAT_EQ(state.draws[1].Uniform<float>(0), 1.0f);
	EXPECT_FLOAT_EQ(state.draws[1].Uniform<float>(4), 1.0f);
	EXPECT_TRUE(state.draws[0].uniforms.empty());
}

TEST_F(FinalPassesTest, TheDitherTextureAndThePresentShaders)
{
	const PPTexture& dither = postprocessEffects.present.Dither;
	EXPECT_EQ(dither.Width, 8);
	EXPECT_EQ(dither.Height, 8);
	EXPECT_EQ(dither.Format, PPPixelFormat::R32F);
	const float* values = static_cast<const float*>(dither.Data.get());
	const struct
	{
		int row, column, n;
	} cases[] = {{0, 0, 0}, {0, 1, 16}, {1, 0, 48}, {3, 2, 60}, {7, 7, 47}, {6, 4, 7}};
	for (const auto& test : cases)
	{
		EXPECT_FLOAT_EQ(values[test.row * 8 + test.column], (test.n + 0.5f) / 64.0f) << test.row << "," << test.column;
	}
	EXPECT_STREQ(postprocessEffects.present.Row3D.FragmentShader.GetChars(), "shaders/pp/present_row3d.fp");
	ASSERT_EQ(postprocessEffects.present.Present.Uniforms.size(), 10u);
	EXPECT_EQ(postprocessEffects.present.Present.Uniforms.back().Offset, 44u);
}
