// Portals: where a mirror puts the eye, how often a line's portal is made,
// the recursion limit, which sky portal is drawn before the scene, the
// horizon's vertices and the end of a view's portal pass.

#include "wall_scene.h"

#include <string>

#include "console/cvars.h"
#include "render/scene/clipper.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"
#include "support/print_capture.h"

namespace
{

using walltest::WallScene;

class PortalTest : public WallScene
{
protected:
	void SetUp() override
	{
		WallScene::SetUp();
		// Views of other cases may have left their depth behind.
		portalState.recursionDepth = 0;
		portalState.mirrorCount = 0;
	}

	// A room seen from (100, 100) at eye height 64, and a horizon 64 high.
	HWHorizonInfo HorizonRoom()
	{
		const int room = AddSector(0, 128);
		Box(0, 0, 256, 256, room, {});
		Finish();
		View(100, 100, 64);
		HWHorizonInfo info{};
		info.texheight = 64;
		return info;
	}

	void TearDown() override
	{
		portalState.recursionDepth = 0;
		portalState.mirrorCount = 0;
		portalState.BeginScene();
		WallScene::TearDown();
	}

	// A room with a vertical line at x = 64 that mirrors.
	void MirrorRoom()
	{
		const int room = AddSector(0, 128);
		mirrorLine = AddLine(64, 0, 64, 128, room, -1, {{}, wallTexture, {}});
		AddLine(64, 128, 0, 128, room, -1, {{}, wallTexture, {}});
		AddLine(0, 128, 0, 0, room, -1, {{}, wallTexture, {}});
		AddLine(0, 0, 64, 0, room, -1, {{}, wallTexture, {}});
		Finish();
		level.lines[unsigned(mirrorLine)].special = 182;
	}

	// A portal with the given number of walls from (x1, y1) to (x2, y2).
	HWSkyPortal* SkyPortalOver(double x1, double y1, double x2, double y2, int lines)
	{
		auto* portal = new HWSkyPortal(nullptr, &portalState, &skyInfo);
		HWWall wall{};
		wall.glseg = {float(x1), float(x2), float(y1), float(y2), 0, 1};
		for (int i = 0; i < lines; i++) portal->AddLine(&wall);
		return portal;
	}

	int mirrorLine = 0;
	HWSkyInfo skyInfo{};
};

TEST_F(PortalTest, AViewerOnAVerticalMirrorLineIsPlacedOnItsPositiveSide)
{
	MirrorRoom();
	View(64, 32, 41);
	HWMirrorPortal mirror(&portalState, &level.lines[unsigned(mirrorLine)]);
	Clipper clipper;
	clipper.SetViewpoint(di->view);
	scenetest::RecordingRenderState state;
	ASSERT_TRUE(mirror.Setup(di.get(), state, &clipper));
	EXPECT_DOUBLE_EQ(di->view.Pos.X, 64.1);
	EXPECT_DOUBLE_EQ(di->view.Pos.Y, 32);
	EXPECT_EQ(portalState.mirrorCount, 1);
	mirror.Shutdown(di.get(), state);
	EXPECT_EQ(portalState.mirrorCount, 0);
}

TEST_F(PortalTest, AMirrorDeeperThanTheRecursionLimitOnlyClearsItsArea)
{
	MirrorRoom();
	View(32, 32, 41);
	HWMirrorPortal mirror(&portalState, &level.lines[unsigned(mirrorLine)]);
	di->clipper = nullptr;
	scenetest::RecordingRenderState state;
	portalState.recursionDepth = r_mirror_recursions + 1;
	mirror.DrawContents(di.get(), state);
	EXPECT_TRUE(state.Called("ClearScreen"));
	EXPECT_EQ(portalState.mirrorCount, 0);
}

TEST_F(PortalTest, ALinesMirrorPortalIsMadeOncePerView)
{
	MirrorRoom();
	View(32, 32, 41);
	ProcessLine(mirrorLine);
	ProcessLine(mirrorLine);
	int mirrors = 0;
	for (HWPortal* portal : di->portals)
	{
		if (auto* mirror = dynamic_cast<HWMirrorPortal*>(portal))
		{
			mirrors++;
			EXPECT_EQ(mirror->lines.Size(), 2u);
		}
	}
	EXPECT_EQ(mirrors, 1);
}

TEST_F(PortalTest, TheSkyPortalAroundTheViewerIsDrawnFirstWhateverItsSize)
{
	const int room = AddSector(0, 128);
	Box(0, 0, 256, 256, room, {});
	Finish();
	View(100, 100, 41);
	HWSkyPortal* around = SkyPortalOver(0, 0, 200, 200, 1);
	HWSkyPortal* larger = SkyPortalOver(300, 300, 400, 400, 3);
	HWSkyPortal* empty = SkyPortalOver(0, 0, 200, 200, 0);
	di->portals.Push(around);
	di->portals.Push(larger);
	di->portals.Push(empty);

	const bool saved = gl_portals;
	gl_portals = false;
	scenetest::RecordingRenderState state;
	EXPECT_TRUE(portalState.RenderFirstSkyPortal(0, di.get(), state));
	ASSERT_EQ(di->portals.Size(), 2u);
	EXPECT_EQ(di->portals[0], larger);
	EXPECT_EQ(di->portals[1], empty);

	View(350, 350, 41);
	EXPECT_TRUE(portalState.RenderFirstSkyPortal(0, di.get(), state));
	EXPECT_EQ(di->portals.Size(), 1u) << "the larger one is left";
	EXPECT_FALSE(portalState.RenderFirstSkyPortal(0, di.get(), state)) << "a portal without walls is never drawn";
	gl_portals = saved;
}

TEST_F(PortalTest, AHorizonTakes1034VerticesAndItsSkirtIsFlatAtEyeLevel)
{
	HWHorizonInfo info = HorizonRoom();
	const unsigned before = device->flatVertices->streamIndex.load();
	HWHorizonPortal horizon(&portalState, &info, di->view);
	EXPECT_EQ(device->flatVertices->streamIndex.load() - before, 1034u);
	EXPECT_EQ(horizon.vertexIndex, before);

	const auto* vertices = static_cast<const FFlatVertex*>(device->flatVertices->currentBuffer->Memory());
	ASSERT_NE(vertices, nullptr);
	const FFlatVertex* tile = vertices + horizon.vertexIndex;
	EXPECT_FLOAT_EQ(tile[0].x, 100 - 32768.f);
	EXPECT_FLOAT_EQ(tile[3].y, 100 - 32768.f + 4096.f);
	EXPECT_FLOAT_EQ(tile[3].u - tile[0].u, 64.f);
	const FFlatVertex* skirt = vertices + horizon.vertexIndex + 1024;
	for (int i = 0; i < 10; i++)
	{
		EXPECT_FLOAT_EQ(skirt[i].z, 64.f) << i;
		EXPECT_FLOAT_EQ(skirt[i].v, 0.f) << i;
	}
}

TEST_F(PortalTest, AHorizonWithoutRoomInTheFramesVertexBufferDrawsNothing)
{
	HWHorizonInfo info = HorizonRoom();
	info.texture = wallTexture;
	device->flatVertices->streamIndex = device->flatVertices->capacity - 10;
	HWHorizonPortal horizon(&portalState, &info, di->view);
	EXPECT_EQ(horizon.vertexIndex, 0xFFFFFFFFu);
	scenetest::RecordingRenderState state;
	horizon.DrawContents(di.get(), state);
	for (const std::string& call : state.calls)
	{
		EXPECT_NE(call.rfind("Draw", 0), 0u) << call;
	}
}

TEST_F(PortalTest, ANullEntryEndsThePortalPassAndTheTraceIsPrintedOnce)
{
	const int room = AddSector(0, 128);
	Box(0, 0, 256, 256, room, {});
	Finish();
	HWSkyPortal* kept = SkyPortalOver(0, 0, 1, 1, 0);
	HWSkyPortal* drawn = SkyPortalOver(0, 0, 1, 1, 0);
	di->portals.Push(kept);
	di->portals.Push(nullptr);
	di->portals.Push(drawn);

	scenetest::RecordingRenderState state;
	PrintCapture capture;
	gl_portalinfo = true;
	portalState.recursionDepth = 1;
	portalState.EndFrame(di.get(), state);
	EXPECT_EQ(capture.Take(), "3 portals, depth = 1\n{\n  Processing Sky, depth = 1\n}\n");
	EXPECT_FALSE(gl_portalinfo) << "one frame is traced";
	EXPECT_EQ(portalState.recursionDepth, 0);
	ASSERT_EQ(di->portals.Size(), 2u);
	EXPECT_EQ(di->portals[0], kept);
	EXPECT_EQ(di->portals[1], nullptr);
}

} // namespace
