// The hardware model draw target: culling by style, flags and mirrors, the
// draw calls the model code's requests become, and a loaded model drawn from
// the buffers it built through it.

#include <gtest/gtest.h>

#include "render/scene/draw_info.h"
#include "render/scene/model_renderer.h"
#include "models/models.h"
#include "render/scene/portal.h"
#include "render/scene/model_fixture.h"
#include "render/scene/recording_backend.h"

namespace
{

class ModelRendererTest : public ::testing::Test
{
protected:
	void TearDown() override { portalState.mirrorCount = 0; }

	// The culling calls of one model drawn with the style and flags.
	std::vector<std::string> Culling(bool hud, ERenderStyle style, int flags)
	{
		scenetest::RecordingRenderState state;
		FHWModelRenderer renderer(&di, state, -1);
		VSMatrix identity;
		identity.loadIdentity();
		if (hud)
		{
			renderer.BeginDrawHUDModel(LegacyRenderStyles[style], identity, false, flags);
			renderer.EndDrawHUDModel(LegacyRenderStyles[style], flags);
		}
		else
		{
			renderer.BeginDrawModel(LegacyRenderStyles[style], flags, identity, false);
			renderer.EndDrawModel(LegacyRenderStyles[style], flags);
		}
		std::vector<std::string> culling;
		for (const std::string& call : state.calls)
		{
			if (call.rfind("SetCulling", 0) == 0) culling.push_back(call);
		}
		return culling;
	}

	HWDrawInfo di;
};

TEST_F(ModelRendererTest, CullingByStyleFlagsAndMirrors)
{
	using Calls = std::vector<std::string>;
	EXPECT_EQ(Culling(false, STYLE_Normal, 0), Calls{}) << "a solid world model is drawn from both sides";
	EXPECT_EQ(Culling(false, STYLE_Translucent, 0), (Calls{"SetCulling 2", "SetCulling 0"}));
	EXPECT_EQ(Culling(false, STYLE_Translucent, MDL_DONTCULLBACKFACES), Calls{});
	EXPECT_EQ(Culling(true, STYLE_Normal, MDL_FORCECULLBACKFACES), (Calls{"SetCulling 1", "SetCulling 0"}))
		<< "a HUD model winds the other way";
	portalState.mirrorCount = 1;
	EXPECT_EQ(Culling(false, STYLE_Translucent, 0), (Calls{"SetCulling 1", "SetCulling 0"})) << "in a mirror";
	EXPECT_EQ(Culling(true, STYLE_Normal, MDL_FORCECULLBACKFACES), (Calls{"SetCulling 2", "SetCulling 0"}));
}

TEST_F(ModelRendererTest, DrawCallsOfTheModelCode)
{
	scenetest::RecordingRenderState state;
	FHWModelRenderer renderer(&di, state, 5);
	renderer.DrawElements(30, 12);
	renderer.DrawArrays(6, 9);
	ASSERT_EQ(state.draws.size(), 2u);
	EXPECT_EQ(state.draws[0].call, "DrawIndexed");
	EXPECT_EQ(state.draws[0].first, 3) << "byte offset 12 is index 3";
	EXPECT_EQ(state.draws[0].count, 30);
	EXPECT_EQ(state.draws[1].first, 6);
	EXPECT_EQ(state.draws[1].primitive, int(DT_Triangles));
	renderer.SetMaterial(nullptr, false, FTranslationID());
	EXPECT_EQ(state.mLightIndex, 5) << "the model's light block";
	renderer.SetInterpolation(0.25);
	EXPECT_FLOAT_EQ(state.mStreamData.uInterpolationFactor, 0.25f);
}

// A loaded model builds its buffers through the hardware draw target and
// each of its surfaces then draws from them: the frames blended as vertex
// offsets into the one buffer, the surface's indices by byte offset.
class HWModelTest : public scenetest::ModelTest
{
};

TEST_F(HWModelTest, LoadedModelDrawsFromItsOwnBuffers)
{
	namespace models = testsupport::models;
	const std::vector<models::MD3SurfaceLayout> surfaces = {
		{{"a.png"}, 3, {{0, 1, 2}}}, {{"a.png"}, 4, {{0, 1, 2}, {1, 2, 3}}}};
	models::FrameModel plain;
	Mount({{"m/a.png", scenetest::TinyPicture()}, {"m/two.md3", models::MD3(surfaces, {"idle", "run", "walk"}).data},
		{"m/plain.md2", models::MD2(plain).data}});
	FModel* indexed = Model(FindModel("m/", "two.md3"));
	FModel* arrays = Model(FindModel("m/", "plain.md2"));
	ASSERT_NE(indexed, nullptr);
	ASSERT_NE(arrays, nullptr);

	HWDrawInfo di;
	scenetest::RecordingRenderState state;
	FHWModelRenderer hw(&di, state, 4);
	indexed->BuildVertexBuffer(&hw);
	auto* buffers = dynamic_cast<FModelVertexBuffer*>(indexed->GetVertexBuffer(0));
	ASSERT_NE(buffers, nullptr) << "the hardware slot is filled";
	ASSERT_NE(buffers->vertexBuffer, nullptr);
	ASSERT_NE(buffers->indexBuffer, nullptr);
	EXPECT_EQ(indexed->GetVertexBuffer(1), nullptr);

	indexed->RenderFrame(&hw, nullptr, 2, 1, 0.5, FTranslationID(), nullptr, -1);
	ASSERT_EQ(state.draws.size(), 2u);
	EXPECT_EQ(state.draws[0].call, "DrawIndexed");
	EXPECT_EQ(state.draws[0].first, 0);
	EXPECT_EQ(state.draws[0].count, 3);
	EXPECT_EQ(state.draws[1].first, 3) << "the second surface's indices start 12 bytes in";
	EXPECT_EQ(state.draws[1].count, 6);
	EXPECT_EQ(state.mVertexBuffer, buffers->vertexBuffer);
	// Surface 1 starts at vertex 9 with 4 vertices a frame: frames 2 and 1.
	EXPECT_EQ(state.mVertexOffsets[0], 17);
	EXPECT_EQ(state.mVertexOffsets[1], 13);
	EXPECT_EQ(state.mIndexBuffer, buffers->indexBuffer);
	EXPECT_EQ(state.mLightIndex, 4) << "the model's light block";

	// A model drawn by arrays has no index buffer and leaves the bound one.
	arrays->BuildVertexBuffer(&hw);
	auto* arrayBuffers = dynamic_cast<FModelVertexBuffer*>(arrays->GetVertexBuffer(0));
	ASSERT_NE(arrayBuffers, nullptr);
	EXPECT_EQ(arrayBuffers->indexBuffer, nullptr);
	state.draws.clear();
	arrays->RenderFrame(&hw, AnySkin(), 0, 0, 0, FTranslationID(), nullptr, -1);
	ASSERT_EQ(state.draws.size(), 1u);
	EXPECT_EQ(state.draws[0].call, "Draw");
	EXPECT_EQ(state.mVertexBuffer, arrayBuffers->vertexBuffer);
	EXPECT_EQ(state.mIndexBuffer, buffers->indexBuffer);
}

} // namespace
