// The scene passes: the order and render-state settings of the opaque and
// translucent passes, the first sky portal, the camera's render flags and
// the frame's budget of portal views that may apply ambient occlusion.

#include "render/scene/scene_fixture.h"

#include "render/scene/draw_info.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"
#include "render/scene/wall.h"

namespace
{

using scenetest::SceneFixture;

// The render state as a list or the decals were drawn.
struct PassSnapshot
{
	ESceneCall kind;
	int index;
	float alpha;
	float biasFactor;
	float biasUnits;
	bool translucentStyle;
	int depthFunc;
};

class PortalWithSSAO : public HWPortal
{
public:
	explicit PortalWithSSAO(bool allow) : HWPortal(&portalState), allow(allow) {}
	const void* GetSource() const override { return this; }
	const char* GetName() override { return "Test"; }
	void DrawContents(HWDrawInfo*, FRenderState&) override {}
	bool AllowSSAO() override { return allow; }

	bool allow;
};

class ScenePassesTest : public SceneFixture
{
protected:
	void SetUp() override
	{
		SceneFixture::SetUp();
		testsupport::MapBuilder map;
		map.chain(2, 256);
		LoadMap(map, 128, 128, 0);
		savedSkyClear = gl_no_skyclear;
		savedPortals = gl_ssao_portals;
	}

	void TearDown() override
	{
		log.observer = nullptr;
		gl_no_skyclear = savedSkyClear;
		gl_ssao_portals = savedPortals;
		SceneFixture::TearDown();
	}

	std::vector<PassSnapshot> RecordPasses(const std::function<void(HWDrawInfo*)>& run)
	{
		std::vector<PassSnapshot> passes;
		log.observer = [&](const FSceneCall& call) {
			if (call.kind != ESceneCall::DrawList && call.kind != ESceneCall::Decals) return;
			const FRenderStyle translucent = LegacyRenderStyles[STYLE_Translucent];
			passes.push_back({call.kind, call.index, device.state.AlphaThreshold(), device.state.DepthBiasFactor(),
				device.state.DepthBiasUnits(), device.state.Style().AsDWORD == translucent.AsDWORD,
				device.state.DepthFunc()});
		};
		HWDrawInfo* drawInfo = StartView();
		run(drawInfo);
		drawInfo->EndDrawInfo();
		log.observer = nullptr;
		return passes;
	}

	bool savedSkyClear = false;
	int savedPortals = 1;
};

TEST_F(ScenePassesTest, OpaquePassDrawsTheListsInOrderWithTheirSettings)
{
	gl_mask_threshold = 0.25f;
	struct Case
	{
		const char* name;
		bool offsetWalls;
	};
	for (const Case& c : {Case{"no offset walls", false}, Case{"offset walls", true}})
	{
		const std::vector<PassSnapshot> passes = RecordPasses([&](HWDrawInfo* drawInfo) {
			if (c.offsetWalls)
			{
				// An empty piece: the pass order is what counts here.
				HWWall* wall = drawInfo->drawLists[DrawList_MaskedWallsOffset].NewWall();
				*wall = HWWall{};
				wall->type = WallMiddle;
				wall->flags = HWF_SKYHACK;
			}
			drawInfo->RenderScene(device.state);
		});
		std::vector<int> order;
		for (const PassSnapshot& pass : passes) order.push_back(pass.kind == ESceneCall::Decals ? 100 : pass.index);
		const std::vector<int> expected = c.offsetWalls ? std::vector<int>{0, 1, 2, 3, 4, 5, 100}
														: std::vector<int>{0, 1, 2, 3, 5, 100};
		ASSERT_EQ(order, expected) << c.name;
		for (const PassSnapshot& pass : passes)
		{
			const bool masked = pass.kind == ESceneCall::DrawList && pass.index >= 2;
			const bool offset = pass.kind == ESceneCall::DrawList && pass.index == 4;
			if (pass.kind == ESceneCall::DrawList && pass.index < 2)
			{
				EXPECT_FLOAT_EQ(pass.alpha, -0.001f) << c.name << " list " << pass.index;
			}
			else if (masked && pass.index <= 4)
			{
				EXPECT_FLOAT_EQ(pass.alpha, 0.25f - 0.001f) << c.name << " list " << pass.index;
			}
			EXPECT_EQ(pass.biasFactor, offset ? -1.f : 0.f) << c.name << " list " << pass.index;
			EXPECT_EQ(pass.biasUnits, offset ? -128.f : 0.f) << c.name << " list " << pass.index;
			if (pass.kind == ESceneCall::Decals)
			{
				EXPECT_TRUE(pass.translucentStyle) << c.name;
				EXPECT_EQ(pass.depthFunc, 1) << c.name;
				EXPECT_EQ(pass.index, 0) << "the decals of ordinary walls";
			}
			else
			{
				EXPECT_FALSE(pass.translucentStyle) << c.name << " list " << pass.index;
				EXPECT_EQ(pass.depthFunc, 0) << c.name << " list " << pass.index;
			}
		}
		device.state.calls.clear();
	}
}

TEST_F(ScenePassesTest, TranslucentPassDrawsBordersThenSortedItemsWithoutDepthWrites)
{
	gl_mask_sprite_threshold = 0.75f;
	const std::vector<PassSnapshot> passes =
		RecordPasses([&](HWDrawInfo* drawInfo) { drawInfo->RenderTranslucent(device.state); });
	ASSERT_EQ(passes.size(), 2u);
	EXPECT_EQ(passes[0].index, DrawList_TranslucentBorder);
	EXPECT_EQ(passes[1].index, DrawList_Translucent);
	for (const PassSnapshot& pass : passes)
	{
		EXPECT_FLOAT_EQ(pass.alpha, 0.75f - 0.001f);
		EXPECT_TRUE(pass.translucentStyle);
	}
	const std::vector<std::string> depthMasks = {"SetDepthMask 0", "SetDepthMask 1"};
	std::vector<std::string> seen;
	for (const std::string& call : device.state.calls)
	{
		if (call.rfind("SetDepthMask", 0) == 0) seen.push_back(call);
	}
	EXPECT_EQ(seen, depthMasks);
	EXPECT_FLOAT_EQ(device.state.AlphaThreshold(), 0.5f - 0.001f);
}

TEST_F(ScenePassesTest, SkyClearCanBeSwitchedOff)
{
	for (bool off : {false, true})
	{
		gl_no_skyclear = off;
		log.Clear();
		HWDrawInfo* drawInfo = StartView();
		drawInfo->DrawScene(0);
		drawInfo->EndDrawInfo();
		int firstSky = 0;
		for (const FSceneCall& call : Of(log.Calls(), ESceneCall::PortalScene))
		{
			firstSky += call.index == PortalStep_FirstSkyPortal;
		}
		EXPECT_EQ(firstSky, off ? 0 : 1) << off;
	}
}

TEST_F(ScenePassesTest, CameraRenderFlagsSurviveTheScene)
{
	pawn->renderflags = 0x1234;
	log.observer = [&](const FSceneCall& call) {
		if (call.kind == ESceneCall::Flat) pawn->renderflags |= 0x80000;
	};
	gl_multithread = false;
	HWDrawInfo* drawInfo = StartView();
	drawInfo->DrawScene(0);
	drawInfo->EndDrawInfo();
	log.observer = nullptr;
	ASSERT_FALSE(Of(log.Calls(), ESceneCall::Flat).empty());
	EXPECT_EQ(pawn->renderflags, 0x1234u);
}

// Views of one frame in order: each entry a draw mode and, for portal views,
// whether the portal allows ambient occlusion; the views that applied it.
TEST_F(ScenePassesTest, PortalViewsShareTheFramesAmbientOcclusionBudget)
{
	struct View
	{
		int mode;
		bool allow;
	};
	struct Case
	{
		const char* name;
		int budget;
		std::vector<View> views;
		std::vector<bool> applied;
	};
	const Case cases[] = {
		{"first portal applies it", 1, {{0, false}, {2, true}, {2, true}}, {true, true, false}},
		{"a refusing portal spends the budget", 1, {{0, false}, {2, false}, {2, true}}, {true, false, false}},
		{"two portals may", 2, {{0, false}, {2, true}, {2, true}}, {true, true, true}},
		{"a camera texture ends the budget", 1, {{0, false}, {1, false}, {2, true}}, {true, false, false}},
	};
	for (const Case& c : cases)
	{
		gl_ssao_portals = c.budget;
		for (size_t i = 0; i < c.views.size(); i++)
		{
			PortalWithSSAO portal(c.views[i].allow);
			device.state.SetPassType(GBUFFER_PASS);
			device.events.clear();
			HWDrawInfo* drawInfo = StartView();
			if (c.views[i].mode == 2) drawInfo->currentPortal = &portal;
			drawInfo->DrawScene(c.views[i].mode);
			drawInfo->EndDrawInfo();
			int applied = 0;
			for (const std::string& event : device.events) applied += event.rfind("AmbientOccludeScene", 0) == 0;
			EXPECT_EQ(applied, c.applied[i] ? 1 : 0) << c.name << ", view " << i;
		}
	}
	device.state.SetPassType(NORMAL_PASS);
}

}
