// Portals on levels built in code: a line portal pair, two facing mirrors,
// a sky box and stacked sectors, each drawn by a whole slice and judged by
// the colours of the view's centre column.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "../../objects/objects_support.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "render/software/level_fixture.h"
#include "render/software/render_scene.h"
#include "simulation/movement/touching_lists.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

using swtest::CodeLevel;

struct RoomLook
{
	FTextureID wall, floor, ceiling;
};

// Rooms of 256 × 256 in a row along x, 512 apart: room i spans x 512i to
// 512i + 256, its lines are 4i (west, facing east), 4i + 1 (north), 4i + 2
// (east, facing west) and 4i + 3 (south). A chain of nodes splits them.
CodeLevel RoomRow(const std::vector<RoomLook>& rooms)
{
	CodeLevel level;
	const int n = int(rooms.size());
	for (int i = 0; i < n; i++)
	{
		const double x = 512.0 * i;
		const int v = int(level.vertices.size());
		level.vertices.insert(level.vertices.end(), { { x, 0 }, { x, 256 }, { x + 256, 256 }, { x + 256, 0 } });
		CodeLevel::SectorDef sector;
		sector.floorTex = rooms[size_t(i)].floor;
		sector.ceilingTex = rooms[size_t(i)].ceiling;
		level.sectors.push_back(sector);
		const int l = int(level.lines.size());
		const FTextureID wall = rooms[size_t(i)].wall;
		for (int k = 0; k < 4; k++)
			level.lines.push_back({ v + k, v + (k + 1) % 4, i, -1, wall, {}, {} });
		level.subsectors.push_back({ { l, false }, { l + 1, false }, { l + 2, false }, { l + 3, false } });
	}
	// Node j splits room j (left, side 1) from the rooms after it; the root
	// (j = 0) is the last node.
	for (int j = n - 2; j >= 0; j--)
	{
		CodeLevel::Node node { 512 * j + 384, 0, 0, 256, {}, {} };
		node.children[0] = j == n - 2 ? -1 - (n - 1) : n - 3 - j;
		node.children[1] = -1 - j;
		const float right[4] = { 256, 0, float(512 * (j + 1)), float(512 * (n - 1) + 256) };
		const float left[4] = { 256, 0, float(512 * j), float(512 * j + 256) };
		std::memcpy(node.bbox[0], right, sizeof(right));
		std::memcpy(node.bbox[1], left, sizeof(left));
		level.nodes.push_back(node);
	}
	return level;
}

// The scene's slice drawing on the test's own render thread.
struct SliceScene : swrenderer::RenderScene
{
	using RenderScene::RenderThreadSlice;
};

class RenderPortals : public swtest::WalkTest
{
protected:
	void SetUp() override
	{
		WalkTest::SetUp();
		// Each texture is one colour index lit at one of 32 levels above it:
		// the ranges overlap neither each other nor the fixture palette's
		// colour nearest black (110).
		wallA = AddTexture(1);
		wallB = AddTexture(33);
		ceiling = AddTexture(65);
		floorA = AddTexture(111);
		floorB = AddTexture(143);
		floorC = AddTexture(175);
		ceilingB = AddTexture(207);
		black = BestColor(GPalette.GameColors, 0, 0, 0, 1, 256);
	}

	void TearDown() override
	{
		r_portal_recursions = 4;
		r_skyboxes = true;
		WalkTest::TearDown();
	}

	void Load(const std::vector<RoomLook>& rooms)
	{
		definition = RoomRow(rooms);
		definition.Build(level);
		level.ClearPortals();
	}

	// A visible line portal from one line to another.
	void LinkLines(int from, int to)
	{
		FLinePortal portal;
		portal.mOrigin = &level.lines[unsigned(from)];
		portal.mDestination = &level.lines[unsigned(to)];
		portal.mFlags = PORTF_VISIBLE;
		level.lines[unsigned(from)].portalindex = int(level.linePortals.Push(portal));
	}

	// The plane's own texture is drawn over its portal view at the plane's
	// alpha; the portal set-up leaves 0 for a portal seen through whole.
	unsigned AddSectorPortal(int type, int destination, DVector2 displacement, AActor* viewpoint = nullptr)
	{
		FSectorPortal portal;
		portal.mType = type;
		portal.mFlags = 0;
		portal.mDestination = &level.sectors[unsigned(destination)];
		portal.mDisplacement = displacement;
		portal.mSkybox = viewpoint;
		return level.sectorPortals.Push(portal);
	}

	// One whole slice, as the scene draws it.
	void Draw(double x, double y, double yaw)
	{
		Fill8(0);
		LookFrom(&level, x, y, 64, yaw);
		scene.RenderThreadSlice(&thread);
	}

	// Rows of the centre column whose colour is one of the texture's lit
	// shades.
	int CountRows(FTextureID texture, int fromRow = 0, int toRow = 400)
	{
		const int base = IndexOf(texture);
		int count = 0;
		for (int y = fromRow; y < toRow; y++)
		{
			const int value = Pixel8(320, y);
			if (value >= base && value < base + 32)
				count++;
		}
		return count;
	}

	int CountBlackRows()
	{
		int count = 0;
		for (int y = 0; y < 400; y++)
			count += Pixel8(320, y) == black ? 1 : 0;
		return count;
	}

	int IndexOf(FTextureID texture) const
	{
		const std::pair<FTextureID, int> bases[] = { { wallA, 1 }, { wallB, 33 }, { ceiling, 65 }, { floorA, 111 },
			{ floorB, 143 }, { floorC, 175 }, { ceilingB, 207 } };
		for (const auto& [id, base] : bases)
			if (id == texture)
				return base;
		return -100;
	}

	FLevelLocals level;
	CodeLevel definition;
	SliceScene scene;
	FTextureID wallA, wallB, floorA, floorB, floorC, ceiling, ceilingB;
	int black = 0;
};

TEST_F(RenderPortals, ALinePortalShowsTheDestinationRoomFromTheCarriedView)
{
	Load({ { wallA, floorA, ceiling }, { wallB, floorB, ceiling } });
	Draw(64, 128, 0);
	const int plainRows = CountRows(wallA);
	ASSERT_GT(plainRows, 0);

	// Room A's east wall shows room B through its west wall: B's east wall
	// stands 448 units from the eye instead of 192.
	LinkLines(2, 4);
	const int savedValidCount = validcount;
	Draw(64, 128, 0);
	EXPECT_EQ(CountRows(wallA), 0);
	const int portalRows = CountRows(wallB);
	EXPECT_NEAR(portalRows, plainRows * 192.0 / 448.0, 2.0);

	const swrenderer::RenderPortal& portal = *thread.portal;
	EXPECT_EQ(portal.linePortals.Size(), 1u);
	EXPECT_EQ(portal.currentPortal, nullptr);
	EXPECT_EQ(portal.portalUniq, 0);
	EXPECT_EQ(thread.viewport->viewpoint.Pos, TVector3<double>(64, 128, 64)) << "the view is put back";
	EXPECT_EQ(portal.viewCount, 1) << "the thread counts its own portal views";
	EXPECT_EQ(validcount, savedValidCount) << "the shared counter is left alone";
}

TEST_F(RenderPortals, ALinePortalIndexOutsideTheLevelsListIsAPlainWall)
{
	Load({ { wallA, floorA, ceiling }, { wallB, floorB, ceiling } });
	LinkLines(2, 4);
	line_t& line = level.lines[2];
	line.portalindex = 7;
	Draw(64, 128, 0);
	EXPECT_GT(CountRows(wallA), 0);
	EXPECT_EQ(CountRows(wallB), 0);
	EXPECT_EQ(thread.portal->linePortals.Size(), 0u);

	// Asked directly, the portal renderer records no view through it
	// either, nor through a portal without a destination.
	const int16_t rows[640] = {};
	thread.portal->AddLinePortal(&line, 10, 20, rows, rows);
	line.portalindex = 0;
	level.linePortals[0].mDestination = nullptr;
	thread.portal->AddLinePortal(&line, 10, 20, rows, rows);
	EXPECT_EQ(thread.portal->linePortals.Size(), 0u);
}

TEST_F(RenderPortals, TwoFacingMirrorsEndInBlackAtTheRecursionLimit)
{
	Load({ { wallA, floorA, ceiling } });
	level.lines[0].special = 182;
	level.lines[2].special = 182;
	// Each reflection puts the next mirror 256 units further away, so the
	// black rest shrinks as the limit grows; with no reflections at all the
	// whole near mirror is black.
	std::vector<int> blackRows;
	for (int limit : { 0, 1, 3 })
	{
		r_portal_recursions = limit;
		Draw(128, 128, 0);
		blackRows.push_back(CountBlackRows());
		EXPECT_EQ(CountRows(wallA), 0) << limit;
		EXPECT_FALSE(thread.portal->insideMirror) << limit;
		EXPECT_EQ(thread.portal->viewMirrorFlags, 0) << limit;
		EXPECT_EQ(thread.viewport->viewpoint.Angles.Yaw.Degrees(), 0) << limit;
	}
	EXPECT_GT(blackRows[0], blackRows[1]);
	EXPECT_GT(blackRows[1], blackRows[2]);
	EXPECT_GT(blackRows[2], 0);
	EXPECT_NEAR(blackRows[1], blackRows[0] * 128.0 / 384.0, 2.0);
	EXPECT_GT(CountRows(floorA), 0) << "the reflected room's floor";
}

// Two render threads drawing the left and right halves at the same time
// give the picture one thread draws: each keeps its own portal views,
// windows and counters.
TEST_F(RenderPortals, TwoThreadsDrawTheirHalvesOfThePortalViewsAtOnce)
{
	Load({ { wallA, floorA, ceiling }, { wallB, floorB, ceiling } });
	LinkLines(2, 4);
	level.lines[1].special = 182;
	level.lines[3].special = 182;
	// Looking north-east: the portal on the right, a mirror on the left.
	Draw(64, 100, 30);
	std::vector<uint8_t> whole(canvas->GetPixels(), canvas->GetPixels() + size_t(canvas->GetPitch()) * 400);

	Fill8(0);
	swrenderer::RenderThread right(nullptr, false);
	*right.viewport = *thread.viewport;
	*right.light = *thread.light;
	thread.sliceStart = 0;
	thread.sliceEnd = right.sliceStart = 320;
	right.sliceEnd = 640;
	std::thread worker([&] { scene.RenderThreadSlice(&right); });
	scene.RenderThreadSlice(&thread);
	worker.join();
	EXPECT_GT(right.portal->viewCount + thread.portal->viewCount, 1);
	EXPECT_TRUE(std::equal(whole.begin(), whole.end(), canvas->GetPixels()));
}

class RenderPortalActors : public RenderPortals
{
protected:
	void SetUp() override
	{
		RenderPortals::SetUp();
		objectstest::StartRegistry();
	}

	void TearDown() override
	{
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		RenderPortals::TearDown();
	}

	AActor* SkyViewpointInRoomB()
	{
		auto* viewpoint = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		viewpoint->pos = viewpoint->Prev = TVector3<double>(640, 128, 64);
		viewpoint->Sector = &level.sectors[1];
		return viewpoint;
	}
};

TEST_F(RenderPortalActors, ASkyBoxCeilingShowsItsViewpointsRoomUnlessSkyBoxesAreOff)
{
	Load({ { wallA, floorA, ceiling }, { wallB, floorB, ceilingB } });
	AActor* viewpoint = SkyViewpointInRoomB();
	level.sectors[0].Portals[sector_t::ceiling] = int(AddSectorPortal(PORTS_SKYVIEWPOINT, 1, {}, viewpoint));
	level.sectors[0].SetAlpha(sector_t::ceiling, 0);

	struct Case
	{
		bool skyboxes;
		bool alive;
		bool showsRoomB;
	};
	const Case cases[] = { { true, true, true }, { false, true, false }, { true, false, false } };
	for (const Case& c : cases)
	{
		r_skyboxes = c.skyboxes;
		if (!c.alive)
			static_cast<DObject*>(viewpoint)->Flags |= FlagDestroyed;
		swrenderer::RenderPortal::ReleaseDestroyedViewpoints(&level);
		Draw(128, 128, 0);
		// The ceiling rows of room A's view show room B's ceiling as the sky
		// viewpoint sees it, or room A's own.
		EXPECT_EQ(CountRows(ceilingB, 0, 200) > 0, c.showsRoomB) << c.skyboxes << c.alive;
		EXPECT_EQ(CountRows(ceiling, 0, 200) > 0, !c.showsRoomB) << c.skyboxes << c.alive;
		EXPECT_EQ(thread.portal->skyboxCount, c.showsRoomB ? 1 : 0);
	}
	EXPECT_EQ(level.sectorPortals[2].mSkybox, nullptr) << "the main thread drops a destroyed viewpoint";
	static_cast<DObject*>(viewpoint)->Flags &= ~FlagDestroyed;
}

TEST_F(RenderPortalActors, AViewpointDestroyedAfterTheWalkIsReadAsNoneAndLeftInPlace)
{
	Load({ { wallA, floorA, ceiling }, { wallB, floorB, ceiling } });
	AActor* viewpoint = SkyViewpointInRoomB();
	level.sectors[0].Portals[sector_t::ceiling] = int(AddSectorPortal(PORTS_SKYVIEWPOINT, 1, {}, viewpoint));
	level.sectors[0].SetAlpha(sector_t::ceiling, 0);
	LookFrom(&level, 128, 128, 64, 0);
	thread.opaquePass->RenderScene(&level);
	thread.clip3D->ResetClip();
	ASSERT_TRUE(thread.planeList->HasPortalPlanes());

	static_cast<DObject*>(viewpoint)->Flags |= FlagDestroyed;
	thread.portal->RenderPlanePortals();
	EXPECT_EQ(thread.portal->skyboxCount, 0);
	EXPECT_GT(CountRows(ceiling, 0, 200), 0) << "drawn as the plane it is";
	EXPECT_EQ(level.sectorPortals[2].mSkybox, viewpoint) << "a render thread writes no shared pointer";
	static_cast<DObject*>(viewpoint)->Flags &= ~FlagDestroyed;
}

TEST_F(RenderPortalActors, ASkyBoxPlaneWithoutColumnsIsSkipped)
{
	Load({ { wallA, floorA, ceiling }, { wallB, floorB, ceiling } });
	const unsigned index = AddSectorPortal(PORTS_SKYVIEWPOINT, 1, {}, SkyViewpointInRoomB());
	LookFrom(&level, 128, 128, 64, 0);
	secplane_t plane;
	plane.SetAtHeight(128, sector_t::ceiling);
	thread.planeList->FindPlane(plane, ceiling, 160, false, 1, false, FTransform(), 0, &level.sectorPortals[index],
		nullptr, swrenderer::Fake3DOpaque::Plain, 0);
	ASSERT_TRUE(thread.planeList->HasPortalPlanes());
	thread.portal->RenderPlanePortals();
	EXPECT_EQ(thread.portal->skyboxCount, 0);
	EXPECT_TRUE(thread.opaquePass->visitedSubsectors.Size() == 0) << "no view was walked";
	EXPECT_FALSE(thread.planeList->HasPortalPlanes());
}

TEST_F(RenderPortals, AStackedSectorSeenThroughItselfOrItsPartnerIsAPlainPlane)
{
	Load({ { wallA, floorA, ceiling }, { wallB, floorB, ceiling }, { wallB, floorC, ceiling } });
	// Room A's floor shows room B; room B's floor carries the same portal,
	// its partner, or a portal of its own that shows room C.
	const unsigned toB = AddSectorPortal(SectorPortalType::StackedSector, 1, { 512, 0 });
	const unsigned partner = AddSectorPortal(SectorPortalType::StackedSector, 0, { -512, 0 });
	const unsigned toC = AddSectorPortal(SectorPortalType::StackedSector, 2, { 1024, 0 });
	level.sectors[0].Portals[sector_t::floor] = int(toB);
	level.sectors[0].SetAlpha(sector_t::floor, 0);
	level.sectors[1].SetAlpha(sector_t::floor, 0);

	struct Case
	{
		unsigned roomBFloor;
		bool partnered;
		int views;
		FTextureID nearFloor;
	};
	const Case cases[] = { { toB, false, 1, floorB }, { partner, true, 1, floorB }, { toC, false, 2, floorC } };
	for (const Case& c : cases)
	{
		level.sectors[1].Portals[sector_t::floor] = int(c.roomBFloor);
		level.sectorPortals[toB].mPartner = c.partnered ? partner : 0;
		Draw(128, 128, 0);
		EXPECT_EQ(thread.portal->skyboxCount, c.views) << c.roomBFloor;
		EXPECT_EQ(CountRows(floorA), 0) << c.roomBFloor;
		EXPECT_GT(CountRows(c.nearFloor, 300), 0) << c.roomBFloor;
		EXPECT_TRUE(thread.portal->skyboxesInProgress.empty());
	}
}

}

namespace
{

// The destination line x = 512 of a line portal; the camera's way through
// it this frame and the view position carried through the portal decide
// whether the camera's own sprite shows in the portal view.
TEST(PortalCamera, TheCameraThatCrossedThePortalIsHiddenInItsViewWhileTheViewLiesOnItsWay)
{
	vertex_t v1, v2;
	v1.p = DVector2(512, 0);
	v2.p = DVector2(512, 256);
	line_t destination;
	destination.v1 = &v1;
	destination.v2 = &v2;
	destination.delta = DVector2(0, 256);
	AActor cameraActor;
	AActor* camera = &cameraActor;

	struct Case
	{
		const char* what;
		double fromX, toX, viewX, viewY;
		bool showViewer;
		bool hasCamera;
		bool hidden;
	};
	const Case cases[] = {
		{ "crossed, view on the way", 506, 518, 512, 128, false, true, true },
		{ "crossed, view half a unit off the way", 506, 518, 512, 128.5, false, true, true },
		{ "crossed, view three units off the way", 506, 518, 512, 131, false, true, false },
		{ "stayed on one side", 514, 520, 516, 128, false, true, false },
		{ "did not move", 512, 512, 512, 128, false, true, false },
		{ "chase view", 506, 518, 512, 128, true, true, false },
		{ "no camera", 506, 518, 512, 128, false, false, false },
	};
	for (const Case& c : cases)
	{
		FRenderViewpoint vp;
		vp.Path[0] = TVector3<double>(c.fromX, 128, 0);
		vp.Path[1] = TVector3<double>(c.toX, 128, 0);
		vp.Pos = TVector3<double>(c.viewX, c.viewY, 41);
		vp.ShowViewer = c.showViewer;
		vp.camera = c.hasCamera ? camera : nullptr;
		EXPECT_EQ(swrenderer::RenderPortal::CameraHiddenInPortalView(vp, &destination), c.hidden) << c.what;
	}
}

// The main view hides the camera through its render flags; a line-portal
// view's own decision overrides them for that camera alone, and the shared
// actor keeps its flags.
TEST(PortalCamera, ALinePortalViewDecidesTheCamerasVisibilityWithoutTouchingTheActor)
{
	objectstest::StartRegistry();
	auto* camera = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	auto* other = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	camera->renderflags |= RF_MAYBEINVISIBLE;
	swrenderer::RenderThread thread(nullptr, true);
	swrenderer::RenderPortal& portal = *thread.portal;

	EXPECT_TRUE(portal.IsHiddenCamera(camera)) << "main view";
	EXPECT_FALSE(portal.IsHiddenCamera(other));
	portal.portalCamera = camera;
	portal.portalCameraHidden = false;
	EXPECT_FALSE(portal.IsHiddenCamera(camera)) << "seen through a portal";
	portal.portalCameraHidden = true;
	EXPECT_TRUE(portal.IsHiddenCamera(camera));
	EXPECT_FALSE(portal.IsHiddenCamera(other));
	EXPECT_NE(camera->renderflags & RF_MAYBEINVISIBLE, 0u);
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
}

}

namespace
{

// The camera stands in room B 94 units east of where the view looks out of
// room A's portal; drawn in the portal view unless its way this frame took
// it through the portal past the view position.
TEST_F(RenderPortalActors, TheCameraThatJustCrossedALinePortalIsNotDrawnInItsView)
{
	Load({ { wallA, floorA, ceiling }, { wallB, floorB, ceiling } });
	LinkLines(2, 4);
	auto* camera = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	// The fixture picture has no offsets: it hangs below the actor.
	camera->picnum = ceilingB;
	camera->pos = camera->Prev = TVector3<double>(600, 128, 64);
	camera->Sector = &level.sectors[1];
	camera->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	camera->Alpha = 1;
	camera->Scale = { 1, 1 };
	level.sectors[1].thinglist = camera;
	camera->RenderSectorNodes = P_AddSecnode<FRenderList>(&level.sectors[1], camera, nullptr);
	// As the scene marks the camera of the main view.
	camera->renderflags |= RF_MAYBEINVISIBLE;

	struct Case
	{
		const char* what;
		double fromX, toX;
		bool drawn;
	};
	const Case cases[] = { { "standing", 250, 250, true }, { "crossing the portal", 244, 262, false } };
	for (const Case& c : cases)
	{
		Fill8(0);
		LookFrom(&level, 250, 128, 64, 0);
		FRenderViewpoint& vp = thread.viewport->viewpoint;
		vp.camera = camera;
		vp.Path[0] = TVector3<double>(c.fromX, 128, 64);
		vp.Path[1] = TVector3<double>(c.toX, 128, 64);
		scene.RenderThreadSlice(&thread);
		EXPECT_EQ(CountRows(ceilingB, 200, 400) > 0, c.drawn) << c.what;
		EXPECT_NE(camera->renderflags & RF_MAYBEINVISIBLE, 0u) << "the shared actor keeps its flags";
	}
	level.sectors[1].thinglist = nullptr;
	P_DelSeclist<FRenderList>(camera->RenderSectorNodes);
}

}
