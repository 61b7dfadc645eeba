// The hardware model draw target: culling by style, flags and mirrors, and
// the draw calls the model code's requests become.

#include <gtest/gtest.h>

#include "render/scene/draw_info.h"
#include "render/scene/model_renderer.h"
#include "render/scene/models.h"
#include "render/scene/portal.h"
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

} // namespace
