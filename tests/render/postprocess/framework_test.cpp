// The post-processing framework: the list of live resources and their
// backend objects, the pass state, the second pass with every effect off,
// and the "gpu" statistic.

#include <gtest/gtest.h>

#include <memory>

#include "render/postprocess/recording_state.h"
#include "utility/stats.h"

using namespace pptest;

namespace
{

// Counts its destructions, so a test sees which backend objects went.
struct CountingBackend : PPTextureBackend
{
	explicit CountingBackend(int* destroyed) : destroyed(destroyed) {}
	~CountingBackend() override { ++*destroyed; }
	int* destroyed;
};

bool OnList(const PPResource* wanted)
{
	for (PPResource* resource = PPResource::First(); resource != nullptr; resource = resource->Next())
	{
		if (resource == wanted) return true;
	}
	return false;
}

int ListLength()
{
	int count = 0;
	for (PPResource* resource = PPResource::First(); resource != nullptr; resource = resource->Next()) count++;
	return count;
}

class FrameworkTest : public testing::Test
{
protected:
	void TearDown() override { DefaultSettings(); }
};

} // namespace

TEST_F(FrameworkTest, ResourcesLeaveTheListFromAnyPlaceAndAllBackendsGoAtOnce)
{
	const int before = ListLength();
	auto first = std::make_unique<PPTexture>(4, 4, PPPixelFormat::RGBA8);
	auto middle = std::make_unique<PPShader>("shaders/pp/x.fp", "", std::vector<PPUniformField>{});
	auto head = std::make_unique<PPTexture>(2, 2, PPPixelFormat::R32F);
	ASSERT_EQ(PPResource::First(), head.get());
	EXPECT_EQ(ListLength(), before + 3);

	middle.reset();
	EXPECT_EQ(ListLength(), before + 2) << "the list stays whole around the hole";
	EXPECT_TRUE(OnList(first.get()));
	EXPECT_TRUE(OnList(head.get()));
	first.reset();
	EXPECT_EQ(ListLength(), before + 1);

	int destroyed = 0;
	auto other = std::make_unique<PPTexture>(1, 1, PPPixelFormat::RGBA8);
	head->Backend = std::make_unique<CountingBackend>(&destroyed);
	other->Backend = std::make_unique<CountingBackend>(&destroyed);
	PPResource::ReleaseAllBackends();
	EXPECT_EQ(destroyed, 2);
	EXPECT_EQ(head->Backend, nullptr);
	PPResource::ReleaseAllBackends();
	EXPECT_EQ(destroyed, 2) << "a second release finds nothing to drop";
	head.reset();
	other.reset();
	EXPECT_EQ(ListLength(), before);
}

TEST_F(FrameworkTest, ANewDescriptionDropsTheBackendEvenAtTheSameSize)
{
	int destroyed = 0;
	PPTexture texture(16, 16, PPPixelFormat::RGBA16F);
	texture.Backend = std::make_unique<CountingBackend>(&destroyed);
	texture = PPTexture(16, 16, PPPixelFormat::RGBA16F);
	EXPECT_EQ(destroyed, 1);
	EXPECT_EQ(texture.Backend, nullptr);
	EXPECT_EQ(texture.Width, 16);
	EXPECT_TRUE(OnList(&texture)) << "the assigned texture keeps its own place";

	PPShader shader("shaders/pp/a.fp", "#define A\n", {});
	shader = PPShader("shaders/pp/b.fp", "#define B\n", {}, 400);
	EXPECT_STREQ(shader.FragmentShader.GetChars(), "shaders/pp/b.fp");
	EXPECT_STREQ(shader.VertexShader.GetChars(), "shaders/pp/screenquad.vp");
	EXPECT_EQ(shader.Version, 400);
}

TEST_F(FrameworkTest, ResetLeavesTheNextPipelineTextureAsOutput)
{
	RecordingPPRenderState state;
	PPTexture texture(4, 4, PPPixelFormat::RGBA8);
	PPShader shader("shaders/pp/x.fp", "", {});
	state.Shader = &shader;
	state.SetInputTexture(2, &texture, PPFilterMode::Linear, PPWrapMode::Repeat);
	ASSERT_EQ(state.Textures.Size(), 3u);
	EXPECT_EQ(state.Textures[0].Type, PPTextureType::CurrentPipelineTexture) << "filled gaps read the picture";
	EXPECT_EQ(state.Textures[2].Wrap, PPWrapMode::Repeat);
	state.SetOutputTexture(&texture);
	state.SetAdditiveBlend();
	state.SetUniforms(PPExtractUniforms{{1, 2}, {3, 4}});
	state.ShadowMapBuffers = true;

	state.Reset();
	EXPECT_EQ(state.Shader, nullptr);
	EXPECT_EQ(state.Textures.Size(), 0u);
	EXPECT_EQ(state.Uniforms.Size(), 0u);
	EXPECT_EQ(state.Output.Type, PPTextureType::NextPipelineTexture);
	EXPECT_EQ(state.Output.Texture, nullptr);
	EXPECT_EQ(state.BlendMode.AsDWORD, 0u);
	EXPECT_FALSE(state.ShadowMapBuffers);
}

TEST_F(FrameworkTest, PassTwoWithEveryEffectOffDrawsNothing)
{
	ScreenFixture screen({0, 0, 640, 400}, {0, 40, 640, 320});
	RecordingPPRenderState state;
	PostProcessShader definition;
	definition.Name = "off";
	definition.Target = "scene";
	definition.ShaderLumpName = "shaders/off.fp";
	postProcessShaderList.Push(definition);

	postprocessEffects.Pass2(&state, 0, 1.0f, 640, 400);
	EXPECT_TRUE(state.log.empty()) << state.log.front();
	postprocessEffects.Pass1(&state, 0, 640, 400);
	EXPECT_TRUE(state.log.empty()) << state.log.front();
}

TEST_F(FrameworkTest, TheGpuStatisticAsksForTimingsAndShowsThem)
{
	FStat* stat = FStat::FindStat("gpu");
	ASSERT_NE(stat, nullptr);
	gpuStatsRequested = false;
	gpuStatsText = "tonemap=0.10 ms\n";
	EXPECT_STREQ(stat->GetStats().GetChars(), "tonemap=0.10 ms\n");
	EXPECT_TRUE(gpuStatsRequested);
	gpuStatsText = "";
	gpuStatsRequested = false;
}
