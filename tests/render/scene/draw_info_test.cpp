// The draw info: its pool and stack, fresh and inherited uniforms, the
// render-data arena's reset, the view area, the frustum angle, the view
// set-up and viewport calls, and the portals it collects.

#include "render/scene/view_fixture.h"

#include <climits>

#include "draw2d/frame_buffer.h"
#include "render/scene/draw_info.h"
#include "render/scene/portal.h"
#include "render/scene/recording_backend.h"
#include "render/scene/render_data_arena.h"

namespace
{

class DrawInfoTest : public viewtest::ViewFixture
{
protected:
	void SetUp() override
	{
		ViewFixture::SetUp();
		view.Pos = TVector3<double>(10, 20, 30);
		MainViewWindow.AspectRatio = 16.f / 9.f;
		MainViewWindow.FocalTangent = 1;
	}

	void TearDown() override
	{
		while (CurrentDrawInfo != nullptr)
		{
			CurrentDrawInfo->EndDrawInfo();
		}
		ViewFixture::TearDown();
	}

	HWDrawInfo* Start(HWViewpointUniforms* uniforms = nullptr)
	{
		return HWDrawInfo::StartDrawInfo(&builder.level, nullptr, view, uniforms);
	}

	FRenderViewpoint view;
};

TEST_F(DrawInfoTest, FreshAndInheritedUniforms)
{
	HWDrawInfo* outer = Start();
	EXPECT_EQ(outer->viewUniforms.uClipLine.X, -10000000.0f);
	EXPECT_EQ(outer->view.Pos, view.Pos);
	EXPECT_EQ(CurrentDrawInfo, outer);
	outer->fullbrightFlags = 5;
	outer->perspectiveProjection.translate(1, 2, 3);
	outer->viewUniforms.uClipHeight = 77;

	HWDrawInfo* inner = Start(&outer->viewUniforms);
	EXPECT_NE(inner, outer);
	EXPECT_EQ(inner->viewUniforms.uClipLine.X, -1000001.0f);
	EXPECT_EQ(inner->viewUniforms.uClipHeight, 0);
	EXPECT_EQ(inner->fullbrightFlags, 5) << "nested views inherit the fullbright flags";
	EXPECT_EQ(inner->outerDrawInfo, outer);
	for (int i = 0; i < 16; i++)
	{
		EXPECT_EQ(inner->perspectiveProjection.get()[i], outer->perspectiveProjection.get()[i]) << i;
	}
	EXPECT_EQ(inner->EndDrawInfo(), outer);
	EXPECT_EQ(outer->EndDrawInfo(), nullptr);
	EXPECT_EQ(CurrentDrawInfo, nullptr);

	// The pool hands the records out again; an inherited start without an
	// enclosing view gets the identity, not the record's old projection.
	HWViewpointUniforms uniforms;
	HWDrawInfo* reused = Start(&uniforms);
	const VSMatrix identity;
	for (int i = 0; i < 16; i++)
	{
		EXPECT_EQ(reused->perspectiveProjection.get()[i], identity.get()[i]) << i;
	}
	reused->EndDrawInfo();
}

TEST_F(DrawInfoTest, TheArenaIsResetWhenTheLastViewEnds)
{
	HWDrawInfo* outer = Start();
	HWDecal* first = outer->AddDecal(false);
	EXPECT_EQ(outer->decals[0].Size(), 1u);
	HWDrawInfo* inner = Start();
	HWDecal* mirrored = inner->AddDecal(true);
	EXPECT_EQ(inner->decals[1].Size(), 1u);
	EXPECT_NE(mirrored, first);
	inner->EndDrawInfo();
	HWDecal* more = outer->AddDecal(false);
	EXPECT_NE(more, first) << "an inner view's end keeps the frame's items";
	outer->EndDrawInfo();
	HWDrawInfo* next = Start();
	EXPECT_EQ(next->AddDecal(false), first) << "the arena starts over";
	EXPECT_EQ(next->decals[0].Size(), 1u);
	next->EndDrawInfo();
}

TEST_F(DrawInfoTest, TheFrustumOpensFullyAtSteepPitches)
{
	HWDrawInfo* drawInfo = Start();
	drawInfo->view.HWAngles.Pitch = FAngle::fromDeg(47);
	EXPECT_EQ(drawInfo->FrustumAngle(), 0xFFFFFFFFu);
	drawInfo->view.HWAngles.Pitch = FAngle::fromDeg(0);
	const uint32_t level = drawInfo->FrustumAngle();
	EXPECT_LT(level, 0x80000000u);
	EXPECT_GT(level, 0x20000000u) << "more than 45 degrees for a 90-degree view";
	drawInfo->view.HWAngles.Pitch = FAngle::fromDeg(30);
	EXPECT_GT(drawInfo->FrustumAngle(), level) << "looking down widens the half-angle";
}

TEST_F(DrawInfoTest, TheEyeOnATransferSectorsPlanes)
{
	sector_t control;
	control.floorplane.SetAtHeight(16, sector_t::floor);
	control.ceilingplane.SetAtHeight(96, sector_t::ceiling);
	sector_t& room = builder.level.sectors[0];
	room.heightsec = &control;
	builder.level.hasheightsecs = true;
	const struct
	{
		double z;
		area_t area;
	} cases[] = { { 16, area_below }, { 10, area_below }, { 50, area_normal }, { 96, area_normal }, { 100, area_above } };
	for (const auto& c : cases)
	{
		view.Pos = TVector3<double>(0, 0, c.z);
		HWDrawInfo* drawInfo = Start();
		drawInfo->SetViewArea();
		EXPECT_EQ(drawInfo->viewArea, c.area) << c.z;
		EXPECT_EQ(drawInfo->view.ViewSector, &room);
		drawInfo->EndDrawInfo();
	}
	room.heightsec = nullptr;
	HWDrawInfo* drawInfo = Start();
	drawInfo->SetViewArea();
	EXPECT_EQ(drawInfo->viewArea, area_default) << "undecided while the level has transfer sectors";
	drawInfo->EndDrawInfo();
}

TEST_F(DrawInfoTest, ViewSetupAndViewportCalls)
{
	scenetest::RecordingRenderState state;
	HWDrawInfo* drawInfo = Start();
	drawInfo->SetupView(state, 10, 20, 30, false, false);
	EXPECT_EQ(drawInfo->viewUniforms.uCameraPos.X, 10);
	EXPECT_EQ(drawInfo->viewUniforms.uCameraPos.Y, 30) << "z before y";
	EXPECT_EQ(drawInfo->viewUniforms.uCameraPos.Z, 20);
	drawInfo->Set3DViewport(state);
	const std::vector<std::string> expected = { "SetScissor 0 0 -1 -1", "Clear 7", "EnableMultisampling 1",
		"EnableDepthTest 1", "EnableStencil 1", "SetStencil 0 0 0" };
	EXPECT_EQ(state.calls, expected);
	drawInfo->EndDrawInfo();
}

TEST_F(DrawInfoTest, PortalsAreFoundByTheirSource)
{
	builder.level.sectorPortalGroups.Resize(2);
	FSectorPortalGroup* first = &builder.level.sectorPortalGroups[0];
	FSectorPortalGroup* second = &builder.level.sectorPortalGroups[1];
	HWDrawInfo* drawInfo = Start();
	drawInfo->AddSubsectorToPortal(first, &builder.level.subsectors[0]);
	drawInfo->AddSubsectorToPortal(second, &builder.level.subsectors[0]);
	drawInfo->AddSubsectorToPortal(first, &builder.level.subsectors[0]);
	ASSERT_EQ(drawInfo->portals.Size(), 2u);
	auto* portal = static_cast<HWSectorStackPortal*>(drawInfo->FindPortal(first));
	ASSERT_NE(portal, nullptr);
	EXPECT_EQ(portal->subsectors.Size(), 2u);
	EXPECT_EQ(portal->boundingBox[0], 3.4028234663852886e38);
	EXPECT_EQ(drawInfo->FindPortal(&builder.level), nullptr);
	for (HWPortal* made : drawInfo->portals)
	{
		delete made;
	}
	drawInfo->portals.Clear();
	drawInfo->EndDrawInfo();
}

TEST_F(DrawInfoTest, FullbrightFlagsFollowTheCameraPlayer)
{
	HWDrawInfo* drawInfo = Start();
	drawInfo->view.ExtraLight = 8;
	player->extralight = INT_MIN;
	player->fixedcolormap = 2;
	EXPECT_EQ(drawInfo->SetFullbrightFlags(player), 6);
	EXPECT_EQ(drawInfo->view.ExtraLight, 0);
	EXPECT_EQ(drawInfo->fullbrightFlags, 1);
	player->extralight = 0;
	EXPECT_EQ(drawInfo->SetFullbrightFlags(player), 3);
	player->fixedcolormap = -1;
	EXPECT_EQ(drawInfo->SetFullbrightFlags(player), 0);
	EXPECT_EQ(drawInfo->fullbrightFlags, 0);
	// A record that did not come from spawning (a camera's player, a script's)
	// shows no special colormap: colormap 0 is the inverted one.
	player_t fresh;
	player->camera->player = &fresh;
	EXPECT_EQ(drawInfo->SetFullbrightFlags(player), 0);
	EXPECT_EQ(drawInfo->fullbrightFlags, 0);
	player->camera->player = player;
	drawInfo->EndDrawInfo();
}

}
