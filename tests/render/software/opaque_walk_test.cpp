// The opaque walk over levels built in code: the BSP order, each sector's
// things gathered once, things gathered through the render links of the
// sectors their sprites reach (each once), walls and the ranges they close, planes, 3D-floor
// heights, height-transfer sectors, the recoverable errors, and broken level
// data that must not be read outside its arrays.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../../objects/objects_support.h"
#include "console/cvars.h"
#include "level/dynamic_light.h"
#include "level/nodes/node_builder.h"
#include "render/software/level_fixture.h"
#include "objects/class_registry.h"
#include "render/software/plane_renderers.h"
#include "render/software/render_scene.h"
#include "render/software/visible_sprite_list.h"
#include "render/software/wall_segment.h"
#include "simulation/movement/touching_lists.h"
#include "utility/engine_errors.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "render/software/opaque_pass.h"

namespace
{

using swrenderer::Fake3DOpaque;
using swrenderer::VisiblePlane;
using swtest::CodeLevel;

class OpaqueWalk : public swtest::WalkTest
{
protected:
	void TearDown() override
	{
		for (sector_t& s : level.sectors)
		{
			// The slabs belong to the tests.
			if (s.e != nullptr)
				s.e->extraFloors.Clear();
			delete s.e;
			s.e = nullptr;
		}
		skyflatnum = savedSky;
		WalkTest::TearDown();
	}

	void Load(CodeLevel code)
	{
		definition = std::move(code);
		definition.Build(level);
	}

	void Walk()
	{
		StartSlice();
		thread.opaquePass->RenderScene(&level);
	}

	std::vector<uint32_t> Visited() const
	{
		const auto& visited = thread.opaquePass->visitedSubsectors;
		return std::vector<uint32_t>(visited.begin(), visited.end());
	}

	bool CanvasIsBlank()
	{
		for (int y = 0; y < 400; y++)
			for (int x = 0; x < 640; x++)
				if (Pixel8(x, y) != 0)
					return false;
		return true;
	}

	FLevelLocals level;
	CodeLevel definition;
	FTextureID savedSky = skyflatnum;
};

TEST_F(OpaqueWalk, BspOrderFollowsTheViewSide)
{
	Load(swtest::TwoRooms({}, {}));
	struct Case
	{
		double x;
		std::vector<uint32_t> order;
	};
	// The partition is x = 128; exactly on it the view takes side 0 (the
	// right room, subsector 1).
	const Case cases[] = { { 64, { 0, 1 } }, { 128, { 1, 0 } }, { 200, { 1, 0 } } };
	for (const Case& c : cases)
	{
		LookFrom(&level, c.x, 128, 64, 90);
		thread.opaquePass->RenderScene(&level);
		EXPECT_EQ(Visited(), c.order) << c.x;
		EXPECT_EQ(thread.opaquePass->GetSubsectorDepth(int(c.order[0])), 0u);
	}
}

TEST_F(OpaqueWalk, ALevelWithoutNodesRendersItsFirstSubsectorOnly)
{
	CodeLevel code = swtest::TwoRooms({}, {});
	code.nodes.clear();
	Load(code);
	LookFrom(&level, 64, 128, 64, 0);
	thread.opaquePass->RenderScene(&level);
	EXPECT_EQ(Visited(), std::vector<uint32_t> { 0 });
	EXPECT_NE(level.sectors[0].MoreFlags & SECMF_DRAWN, 0);
	EXPECT_EQ(level.sectors[1].MoreFlags & SECMF_DRAWN, 0);
}

TEST_F(OpaqueWalk, ASubsectorSplitByAPolyobjectIsEnteredOnce)
{
	Load(swtest::TwoRooms({}, {}));
	// A mini-BSP already built: two pieces of the left room under a node.
	FMiniBSP bsp;
	bsp.Subsectors.Resize(2);
	for (subsector_t& piece : bsp.Subsectors)
	{
		piece.sector = &level.sectors[0];
		piece.firstline = level.subsectors[0].firstline;
		piece.numlines = level.subsectors[0].numlines;
	}
	bsp.Nodes.Resize(1);
	node_t& node = bsp.Nodes[0];
	node.x = 64 << 16;
	node.dy = 256 << 16;
	const float box[4] = { 256, 0, 0, 128 };
	std::memcpy(node.bbox[0], box, sizeof(box));
	std::memcpy(node.bbox[1], box, sizeof(box));
	node.children[0] = reinterpret_cast<uint8_t*>(&bsp.Subsectors[0]) + 1;
	node.children[1] = reinterpret_cast<uint8_t*>(&bsp.Subsectors[1]) + 1;
	level.subsectors[0].BSP = &bsp;
	FPolyNode* anyPiece = reinterpret_cast<FPolyNode*>(&bsp);
	level.subsectors[0].polys = anyPiece;

	LookFrom(&level, 32, 128, 64, 0);
	thread.opaquePass->RenderScene(&level);
	level.subsectors[0].polys = nullptr;
	level.subsectors[0].BSP = nullptr;
	EXPECT_EQ(Visited(), (std::vector<uint32_t> { 0, 1 }));
	EXPECT_EQ(thread.opaquePass->subsectorOrder[0], 0u);
	EXPECT_NE(level.sectors[0].MoreFlags & SECMF_DRAWN, 0) << "the pieces were walked";
}

TEST_F(OpaqueWalk, EachSectorsThingsAreGatheredOncePerWalk)
{
	Load(swtest::TwoRooms({}, {}));
	// A sector that is no element of the level's array (a copy made for
	// drawing) is told apart by its address as well.
	sector_t elsewhere = level.sectors[1];
	for (int walk = 0; walk < 2; walk++)
	{
		LookFrom(&level, 64, 128, 64, 0);
		thread.opaquePass->RenderScene(&level);
		for (sector_t* sector : { &level.sectors[0], &level.sectors[1], &elsewhere })
		{
			EXPECT_TRUE(thread.opaquePass->CollectSectorOnce(sector)) << "walk " << walk;
			EXPECT_FALSE(thread.opaquePass->CollectSectorOnce(sector)) << "walk " << walk;
		}
	}
}

TEST_F(OpaqueWalk, ABoxWhoseEdgeLinePassesThroughTheViewerIsWalked)
{
	LookFrom(&level, 0, 0, 0, 90);
	// Behind the viewer; the top edge lies on the viewer's own line.
	float onTheLine[4] = { 0, -50, -10, 10 };
	float behind[4] = { -1, -50, -10, 10 };
	float ahead[4] = { 60, 50, -10, 10 };
	EXPECT_TRUE(thread.opaquePass->CheckBBox(onTheLine));
	EXPECT_FALSE(thread.opaquePass->CheckBBox(behind));
	EXPECT_TRUE(thread.opaquePass->CheckBBox(ahead));
}

TEST_F(OpaqueWalk, SegsFromBehindOrOutsideThePortalWindowChangeNothing)
{
	const FTextureID wall = AddTexture(40);
	Load(swtest::SquareRoom(wall));
	// Outside the room beyond its far wall, looking back at it.
	LookFrom(&level, 128, 300, 64, 270);
	const auto before = Ranges();
	auto& line = thread.opaquePass->renderline;
	// The far wall (line 1) faces into the room, away from the view.
	line.Render(&level.segs[1], &level.subsectors[0], &level.sectors[0], nullptr, nullptr, nullptr, Fake3DOpaque::Plain);
	// The near wall (line 3) faces the view but lies outside a window of
	// columns 640 and on.
	thread.portal->windowLeft = 640;
	thread.portal->windowRight = 1000;
	line.Render(&level.segs[3], &level.subsectors[0], &level.sectors[0], nullptr, nullptr, nullptr, Fake3DOpaque::Plain);
	EXPECT_EQ(Ranges(), before);
	EXPECT_EQ(thread.drawSegments->SegmentsCount(), 0u);
	EXPECT_TRUE(CanvasIsBlank());
}

TEST_F(OpaqueWalk, AOneSidedWallWithAMiddleTextureClosesItsColumns)
{
	const FTextureID wall = AddTexture(40);
	Load(swtest::SquareRoom(wall));
	LookFrom(&level, 128, 128, 64, 90);
	auto& line = thread.opaquePass->renderline;
	line.Render(&level.segs[1], &level.subsectors[0], &level.sectors[0], nullptr, nullptr, nullptr, Fake3DOpaque::Plain);
	const int x1 = line.wallCoords.screenLeft, x2 = line.wallCoords.screenRight;
	ASSERT_LT(x1, x2);
	for (int x = x1; x < x2; x++)
	{
		ASSERT_EQ(thread.opaquePass->openTop[x], 400) << x;
		ASSERT_EQ(thread.opaquePass->openBottom[x], -1) << x;
	}
	EXPECT_FALSE(thread.clipSegments->IsVisible(x1, x2));
	EXPECT_EQ(thread.drawSegments->SegmentsCount(), 1u);
	// The wall's colour (index 40 through a colormap level) at the centre.
	EXPECT_GE(Pixel8(320, 200), 40);
	EXPECT_LT(Pixel8(320, 200), 40 + 32);
}

// The cull settings are squared in single precision when above 0, else no
// limit; walls beyond the line distance only close their columns, things
// beyond the sprite distance are not projected.
// A room with a low annex behind the top of its east wall: the left room
// 0..128 × 0..256 (sector 0), the annex 128..256 × 192..256 (sector 1),
// joined by the two-sided line at x = 128 from y = 256 down to 192; one
// node splits them at x = 128.
CodeLevel RoomWithAnnex()
{
	CodeLevel level;
	level.vertices = { { 0, 0 }, { 0, 256 }, { 128, 256 }, { 256, 256 }, { 256, 192 }, { 128, 192 }, { 128, 0 } };
	level.sectors = { {}, {} };
	level.lines = {
		{ 0, 1, 0, -1, {}, {}, {} },
		{ 1, 2, 0, -1, {}, {}, {} },
		{ 2, 5, 0, 1, {}, {}, {} },
		{ 5, 6, 0, -1, {}, {}, {} },
		{ 6, 0, 0, -1, {}, {}, {} },
		{ 2, 3, 1, -1, {}, {}, {} },
		{ 3, 4, 1, -1, {}, {}, {} },
		{ 4, 5, 1, -1, {}, {}, {} },
	};
	level.subsectors = {
		{ { 0, false }, { 1, false }, { 2, false }, { 3, false }, { 4, false } },
		{ { 5, false }, { 6, false }, { 7, false }, { 2, true } },
	};
	CodeLevel::Node node { 128, 0, 0, 256, {}, { -2, -1 } };
	const float annexBox[4] = { 256, 192, 128, 256 };
	const float leftBox[4] = { 256, 0, 0, 128 };
	std::memcpy(node.bbox[0], annexBox, sizeof(annexBox));
	std::memcpy(node.bbox[1], leftBox, sizeof(leftBox));
	level.nodes = { node };
	return level;
}

class OpaqueWalkThings : public OpaqueWalk
{
protected:
	void SetUp() override
	{
		OpaqueWalk::SetUp();
		objectstest::StartRegistry();
	}

	void TearDown() override
	{
		for (AActor* thing : things)
			P_DelSeclist<FRenderList>(thing->RenderSectorNodes);
		for (sector_t& sector : level.sectors)
			sector.thinglist = nullptr;
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		OpaqueWalk::TearDown();
	}

	// A thing showing the picture (which hangs below it, its left edge at
	// the thing), standing in its own sector and linked for rendering into
	// the sectors listed, as linking it into the world does for the
	// sectors its render radius reaches.
	AActor* Thing(TVector3<double> pos, FTextureID picture, int own, std::vector<int> reached)
	{
		auto* thing = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		thing->picnum = picture;
		thing->pos = thing->Prev = pos;
		thing->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		thing->Alpha = 1;
		thing->Scale = { 1, 1 };
		thing->Sector = &level.sectors[unsigned(own)];
		thing->snext = thing->Sector->thinglist;
		thing->Sector->thinglist = thing;
		thing->RenderSectorNodes = nullptr;
		for (int sector : reached)
			thing->RenderSectorNodes = P_AddSecnode<FRenderList>(&level.sectors[unsigned(sector)], thing, thing->RenderSectorNodes);
		things.push_back(thing);
		return thing;
	}

	// Pixels of the picture's colour index at any of its 32 light rows.
	int PicturePixels(int index)
	{
		int count = 0;
		for (int y = 0; y < 400; y++)
			for (int x = 0; x < 640; x++)
				count += Pixel8(x, y) >= index && Pixel8(x, y) < index + 32 ? 1 : 0;
		return count;
	}

	struct SliceScene : swrenderer::RenderScene
	{
		using RenderScene::RenderThreadSlice;
	};
	SliceScene scene;
	std::vector<AActor*> things;
};

// Looking south from the left room's north end, the annex lies wholly
// outside the view to the east, so the walk never enters it; a thing just
// inside the annex, 16 units ahead of the viewer, spreads its wide picture
// across the view from there. It is linked for rendering into the left room
// too, and is drawn through it.
TEST_F(OpaqueWalkThings, AThingWhoseOwnSectorIsNeverEnteredIsDrawnThroughASectorItsSpriteReaches)
{
	Load(RoomWithAnnex());
	const FTextureID wall = AddTexture(40);
	for (side_t& side : level.sides)
		side.SetTexture(side_t::mid, wall);
	const FTextureID picture = AddTexture(120, 128, 64);
	Thing({ 136, 200, 64 }, picture, 1, { 1, 0 });

	Fill8(0);
	LookFrom(&level, 64, 216, 32, 270);
	scene.RenderThreadSlice(&thread);
	ASSERT_EQ(Visited(), std::vector<uint32_t> { 0 }) << "the annex is not entered";
	EXPECT_GT(PicturePixels(120), 640 * 10) << "the thing is drawn across the view";
}

// A thing on the line between two visible rooms is in both rooms' render
// lists: it is gathered once, whichever room the walk enters first.
TEST_F(OpaqueWalkThings, AThingInTheRenderListsOfSeveralVisibleSectorsIsGatheredOnce)
{
	Load(swtest::TwoRooms({}, {}));
	const FTextureID picture = AddTexture(120, 16, 16);
	struct Case
	{
		const char* what;
		int own;
		std::vector<int> reached;
		double viewX;
	};
	const Case cases[] = {
		{ "standing in the near room", 0, { 0, 1 }, 32 },
		{ "standing in the far room", 1, { 1, 0 }, 32 },
		{ "seen from the other side", 0, { 0, 1 }, 224 },
	};
	for (const Case& c : cases)
	{
		AActor* thing = Thing({ 128, 128, 72 }, picture, c.own, c.reached);
		LookFrom(&level, c.viewX, 128, 64, c.viewX < 128 ? 0 : 180);
		thread.spriteList->Clear();
		thread.opaquePass->RenderScene(&level);
		EXPECT_EQ(Visited().size(), 2u) << c.what;
		EXPECT_EQ(thread.spriteList->collected.Size(), 1u) << c.what;
		P_DelSeclist<FRenderList>(thing->RenderSectorNodes);
		thing->RenderSectorNodes = nullptr;
		thing->Sector->thinglist = nullptr;
	}
}

TEST_F(OpaqueWalk, CullDistancesDropWallTexturesAndThingsBeyondThem)
{
	const float savedLine = r_line_distance_cull;
	const float savedSprite = r_sprite_distance_cull;
	const float savedModel = r_model_distance_cull;
	// The program runs the change callbacks once the console is up; the
	// test binary never enables them, so each is run as a change would.
	auto set = [](FFloatCVarRef& setting, float value) {
		setting = value;
		FBaseCVar* variable = FindCVar(setting->GetName(), nullptr);
		ASSERT_NE(variable, nullptr);
		ASSERT_NE(variable->GetCallback(), nullptr);
		variable->GetCallback()(*variable);
	};
	struct Case
	{
		float setting;
		double squared;
	};
	for (const Case& c : { Case { 100.1f, double(100.1f * 100.1f) }, Case { 0.0f, 1e16 }, Case { -5.0f, 1e16 } })
	{
		set(r_line_distance_cull, c.setting);
		set(r_sprite_distance_cull, c.setting);
		set(r_model_distance_cull, c.setting);
		EXPECT_EQ(swrenderer::LineCullDistanceSquared, c.squared) << c.setting;
		EXPECT_EQ(swrenderer::SpriteCullDistanceSquared, c.squared) << c.setting;
		EXPECT_EQ(swrenderer::ModelCullDistanceSquared, c.squared) << c.setting;
	}

	const FTextureID wall = AddTexture(40);
	Load(swtest::SquareRoom(wall));
	// Every corner of the room is 181 units from its centre.
	set(r_line_distance_cull, 100);
	LookFrom(&level, 128, 128, 64, 90);
	thread.opaquePass->RenderScene(&level);
	EXPECT_EQ(thread.drawSegments->SegmentsCount(), 0u) << "far-clip lines record no draw segment";
	EXPECT_FALSE(thread.clipSegments->IsVisible(0, 640)) << "they still close their columns";
	EXPECT_TRUE(CanvasIsBlank());
	set(r_line_distance_cull, 200);
	Walk();
	EXPECT_GT(thread.drawSegments->SegmentsCount(), 0u);
	EXPECT_FALSE(CanvasIsBlank());

	objectstest::StartRegistry();
	auto* thing = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	thing->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	thing->Alpha = 1;
	thing->pos = TVector3<double>(128, 228, 64);
	set(r_sprite_distance_cull, 99);
	EXPECT_FALSE(thread.opaquePass->IsPotentiallyVisible(thing)) << "100 units away";
	set(r_sprite_distance_cull, 101);
	EXPECT_TRUE(thread.opaquePass->IsPotentiallyVisible(thing));
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();

	set(r_line_distance_cull, savedLine);
	set(r_sprite_distance_cull, savedSprite);
	set(r_model_distance_cull, savedModel);
}

TEST_F(OpaqueWalk, LinesBetweenSectorsThatRenderAlikeAreSkipped)
{
	Load(swtest::TwoRooms({}, {}));
	LookFrom(&level, 64, 128, 64, 0);
	const auto before = Ranges();
	auto& line = thread.opaquePass->renderline;
	line.Render(&level.segs[2], &level.subsectors[0], &level.sectors[0], nullptr, nullptr, nullptr, Fake3DOpaque::Plain);
	EXPECT_EQ(Ranges(), before);
	EXPECT_EQ(thread.drawSegments->SegmentsCount(), 0u);
	EXPECT_NE(level.subsectors[0].flags & SSECF_SEEN, 0) << "only the drawn flag changes";

	// A different light makes the line a real edge of the planes.
	level.sectors[1].lightlevel = 100;
	StartSlice();
	line.Render(&level.segs[2], &level.subsectors[0], &level.sectors[0], nullptr, nullptr, nullptr, Fake3DOpaque::Plain);
	EXPECT_EQ(thread.drawSegments->SegmentsCount(), 1u);
	EXPECT_NE(level.lines[6].flags & ML_MAPPED, 0u);
}

TEST_F(OpaqueWalk, SkyCeilingsShowSkyDownToTheLowerBackCeiling)
{
	const FTextureID sky = AddTexture(7);
	const FTextureID wall = AddTexture(40);
	skyflatnum = sky;
	CodeLevel::SectorDef left, right;
	left.ceiling = 160;
	left.ceilingTex = sky;
	right.ceiling = 96;
	right.ceilingTex = sky;
	Load(swtest::TwoRooms(left, right, wall));
	LookFrom(&level, 64, 128, 64, 0);
	auto& line = thread.opaquePass->renderline;
	line.Render(&level.segs[2], &level.subsectors[0], &level.sectors[0], nullptr, nullptr, nullptr, Fake3DOpaque::Plain);
	EXPECT_EQ(line.topTexture, nullptr) << "no upper wall between two skies";
	swrenderer::ProjectedWallLine backCeiling;
	backCeiling.Project(thread.viewport.get(), 96 - 64, &line.wallCoords);
	for (int x = line.wallCoords.screenLeft; x < line.wallCoords.screenRight; x++)
		ASSERT_EQ(line.wallTop.screenRows[x], backCeiling.screenRows[x]) << x;
}

// A 3D floor in the right room: a slab from 32 to 48 modelled on a sector
// of its own.
struct Slab
{
	Slab(FLevelLocals& level, sector_t* target, double bottom, double top, uint32_t flags)
	{
		model.Level = &level;
		model.floorplane.SetAtHeight(bottom, 0);
		model.ceilingplane.SetAtHeight(top, 1);
		topPlane.SetAtHeight(top, 0);
		bottomPlane.SetAtHeight(bottom, 1);
		floor.flags = flags;
		floor.model = &model;
		floor.target = target;
		floor.top.plane = &topPlane;
		floor.bottom.plane = &bottomPlane;
		floor.top.model = floor.bottom.model = &model;
		floor.alpha = 255;
	}
	sector_t model;
	secplane_t topPlane, bottomPlane;
	F3DFloor floor;
};

TEST_F(OpaqueWalk, ThreeDFloorsAddHeightsPlanesAndBackSidesOnlyWhenEnabled)
{
	const FTextureID flat = AddTexture(20);
	CodeLevel::SectorDef room;
	room.floorTex = room.ceilingTex = flat;
	Load(swtest::TwoRooms(room, room));
	sector_t& right = level.sectors[1];
	right.e = new sectorextra_t;
	Slab slab(level, &right, 32, 48, 0x1 | 0x4 | 0x8);
	slab.model.SetTexture(sector_t::floor, flat);
	slab.model.SetTexture(sector_t::ceiling, flat);
	right.e->extraFloors.Push(&slab.floor);
	right.centerspot = DVector2(192, 128);
	level.sectors[0].e = new sectorextra_t;

	auto fakePlanes = [&] {
		int count = 0;
		for (auto* head : thread.planeList->visplanes)
			for (auto* p = head; p != nullptr; p = p->nextInBucket)
				count += p->skyOrFakeAlpha < 0;
		return count;
	};

	const bool saved = r_3dfloors;
	r_3dfloors = false;
	LookFrom(&level, 200, 128, 64, 90);
	thread.opaquePass->RenderScene(&level);
	EXPECT_FALSE(thread.clip3D->heightsUsed);
	EXPECT_EQ(fakePlanes(), 0);
	EXPECT_EQ(thread.clip3D->floorStates.size(), 0u) << "no 3D floor was looked at";

	r_3dfloors = true;
	Walk();
	r_3dfloors = saved;
	EXPECT_TRUE(thread.clip3D->heightsUsed);
	ASSERT_EQ(thread.clip3D->highestIndex, 1);
	EXPECT_EQ(thread.clip3D->heightFirst->height, 32);
	EXPECT_EQ(thread.clip3D->heightLast->height, 48);
	EXPECT_EQ(fakePlanes(), 1) << "the slab's top, seen from above";
}

TEST_F(OpaqueWalk, HeightsAreSortedUniqueAndInsideTheSector)
{
	Load(swtest::SquareRoom());
	LookFrom(&level, 128, 128, 64, 90);
	sector_t& sector = level.sectors[0];
	auto* clip = thread.clip3D.get();
	for (double h : { 64.0, 32.0, 64.0, 96.0, 0.0, 128.0, 200.0, 32.0 })
	{
		secplane_t plane;
		plane.SetAtHeight(h, 0);
		clip->AddHeight(&plane, &sector);
	}
	std::vector<double> heights;
	for (auto* e = clip->heightFirst; e != nullptr; e = e->next)
		heights.push_back(e->height);
	EXPECT_EQ(heights, (std::vector<double> { 32, 64, 96 }));
	EXPECT_EQ(clip->highestIndex, 2);
	clip->Cleanup();
	EXPECT_EQ(clip->heightFirst, nullptr);
	EXPECT_EQ(clip->highestIndex, -1);
}

TEST_F(OpaqueWalk, SlabsMarkedAsNoShadeAddNoHeight)
{
	Load(swtest::SquareRoom());
	sector_t& sector = level.sectors[0];
	sector.e = new sectorextra_t;
	sector.centerspot = DVector2(128, 128);
	Slab shaded(level, &sector, 32, 48, 0x1);
	Slab noShade(level, &sector, 64, 80, 0x1 | 0x20);
	sector.e->extraFloors.Push(&shaded.floor);
	sector.e->extraFloors.Push(&noShade.floor);
	LookFrom(&level, 128, 128, 56, 90);
	Walk();
	std::vector<double> heights;
	for (auto* e = thread.clip3D->heightFirst; e != nullptr; e = e->next)
		heights.push_back(e->height);
	EXPECT_EQ(heights, (std::vector<double> { 32, 48 }));
}

TEST_F(OpaqueWalk, ABackSidePassChangesOnlyTheSlabSnapshots)
{
	const FTextureID wall = AddTexture(40);
	Load(swtest::TwoRooms({}, {}, wall));
	LookFrom(&level, 64, 128, 40, 0);
	Slab slab(level, &level.sectors[1], 32, 48, 0x1 | 0x4 | 0x8);
	auto* clip = thread.clip3D.get();
	clip->SetFakeFloor(&slab.floor);
	clip->NewClip();
	std::vector<short> bottomBefore(clip->current3DFloor->floorClip, clip->current3DFloor->floorClip + 640);
	std::vector<short> topBefore(clip->current3DFloor->ceilingClip, clip->current3DFloor->ceilingClip + 640);
	std::vector<short> openTop(thread.opaquePass->openTop, thread.opaquePass->openTop + 640);
	std::vector<short> openBottom(thread.opaquePass->openBottom, thread.opaquePass->openBottom + 640);
	const auto ranges = Ranges();

	sector_t slabSector;
	std::memcpy(static_cast<void*>(&slabSector), static_cast<const void*>(&slab.model), sizeof(sector_t));
	slabSector.floorplane = slab.topPlane;
	slabSector.ceilingplane = slab.bottomPlane;
	thread.opaquePass->renderline.Render(&level.segs[2], &level.subsectors[0], &level.sectors[0], &slabSector, nullptr,
		nullptr, Fake3DOpaque::BackSide3D);
	std::memset(static_cast<void*>(&slabSector), 0, sizeof(sector_t));

	EXPECT_EQ(Ranges(), ranges);
	EXPECT_EQ(std::vector<short>(thread.opaquePass->openTop, thread.opaquePass->openTop + 640), openTop);
	EXPECT_EQ(std::vector<short>(thread.opaquePass->openBottom, thread.opaquePass->openBottom + 640), openBottom);
	EXPECT_NE(std::vector<short>(clip->current3DFloor->floorClip, clip->current3DFloor->floorClip + 640), bottomBefore);
	EXPECT_NE(std::vector<short>(clip->current3DFloor->ceilingClip, clip->current3DFloor->ceilingClip + 640), topBefore);
	EXPECT_EQ(thread.drawSegments->SegmentsCount(), 0u) << "only plain walls are kept for sprites";
	clip->ResetClip();
}

// --- planes -----------------------------------------------------------------------------------

TEST_F(OpaqueWalk, PlanesMergeOnlyWhenEverythingMatches)
{
	const FTextureID sky = AddTexture(7);
	const FTextureID flat = AddTexture(20);
	skyflatnum = sky;
	LookFrom(&level, 0, 0, 64, 90);
	auto* planes = thread.planeList.get();
	FTransform xform;
	secplane_t floor, ceiling, otherFloor;
	floor.SetAtHeight(0, 0);
	ceiling.SetAtHeight(128, 1);
	otherFloor.SetAtHeight(0, 0);

	VisiblePlane* skyFloor = planes->FindPlane(floor, sky, 160, false, 1, false, xform, 0, nullptr,
		&normalColormap, Fake3DOpaque::Plain, 0);
	VisiblePlane* skyCeiling = planes->FindPlane(ceiling, sky, 160, false, 1, false, xform, 0, nullptr,
		&normalColormap, Fake3DOpaque::Plain, 0);
	EXPECT_NE(skyFloor, skyCeiling) << "a floor sky and a ceiling sky never share";

	VisiblePlane* a = planes->FindPlane(floor, flat, 160, false, 1, false, xform, 0, nullptr,
		&normalColormap, Fake3DOpaque::Plain, 0);
	VisiblePlane* b = planes->FindPlane(otherFloor, flat, 160, false, 1, false, xform, 0, nullptr,
		&normalColormap, Fake3DOpaque::Plain, 0);
	EXPECT_EQ(a, b) << "equal floors of two sectors share one plane";
	VisiblePlane* darker = planes->FindPlane(floor, flat, 150, false, 1, false, xform, 0, nullptr,
		&normalColormap, Fake3DOpaque::Plain, 0);
	EXPECT_NE(a, darker);
	FTransform turned;
	turned.Angle = 45;
	EXPECT_NE(a, planes->FindPlane(floor, flat, 160, false, 1, false, turned, 0, nullptr, &normalColormap,
					  Fake3DOpaque::Plain, 0));
}

TEST_F(OpaqueWalk, GetRangeWidensOverUnusedColumnsAndSplitsOverUsedOnes)
{
	const FTextureID flat = AddTexture(20);
	LookFrom(&level, 0, 0, 64, 90);
	auto* planes = thread.planeList.get();
	secplane_t floor;
	floor.SetAtHeight(0, 0);
	VisiblePlane* plane = planes->FindPlane(floor, flat, 160, false, 1, false, FTransform(), 0, nullptr,
		&normalColormap, Fake3DOpaque::Plain, 0);
	ASSERT_EQ(planes->GetRange(plane, 10, 20), plane);
	EXPECT_EQ(plane->minX, 10);
	EXPECT_EQ(plane->maxX, 20);
	for (int x = 10; x < 20; x++)
	{
		plane->planeTop[x] = 300;
		plane->planeBottom[x] = 400;
	}
	EXPECT_EQ(planes->GetRange(plane, 30, 40), plane) << "columns it does not use widen it";
	EXPECT_EQ(plane->minX, 10);
	EXPECT_EQ(plane->maxX, 40);
	VisiblePlane* split = planes->GetRange(plane, 15, 25);
	ASSERT_NE(split, plane) << "columns it already uses make a new plane";
	EXPECT_EQ(split->minX, 15);
	EXPECT_EQ(split->maxX, 25);
	EXPECT_EQ(split->textureId, plane->textureId);
	EXPECT_EQ(split->planeTop[15], 0x7FFF);
}

TEST_F(OpaqueWalk, ThreeDFloorPlanesAreDrawnOnlyAtTheirHeight)
{
	const FTextureID flat = AddTexture(20);
	LookFrom(&level, 0, 0, 64, 90);
	auto* planes = thread.planeList.get();
	secplane_t top;
	top.SetAtHeight(32, 0);
	VisiblePlane* plane = planes->FindPlane(top, flat, 160, false, 1, false, FTransform(), 0, nullptr,
		&normalColormap, Fake3DOpaque::Floor3D, 0x10000);
	ASSERT_LT(plane->skyOrFakeAlpha, 0);
	planes->GetRange(plane, 100, 200);
	for (int x = 100; x < 200; x++)
	{
		plane->planeTop[x] = 300;
		plane->planeBottom[x] = 350;
	}
	EXPECT_EQ(planes->Render(), 0);
	EXPECT_TRUE(CanvasIsBlank());
	planes->RenderHeight(31);
	EXPECT_TRUE(CanvasIsBlank()) << "another height";
	planes->RenderHeight(32);
	EXPECT_NE(Pixel8(150, 320), 0);
	EXPECT_EQ(Pixel8(150, 290), 0);
}

TEST_F(OpaqueWalk, SlopedPlanesAreDrawnOpaqueWhateverTheirAlpha)
{
	const FTextureID flat = AddTexture(20);
	LookFrom(&level, 0, 0, 64, 90);
	auto* planes = thread.planeList.get();
	secplane_t slope;
	slope.normal = DVector3(0, 0.2, std::sqrt(1 - 0.04));
	slope.negiC = -1 / slope.normal.Z;
	slope.D = 0;
	VisiblePlane* plane = planes->FindPlane(slope, flat, 160, false, 1, false, FTransform(), 0, nullptr,
		&normalColormap, Fake3DOpaque::Plain, 0);
	planes->GetRange(plane, 100, 200);
	for (int x = 100; x < 200; x++)
	{
		plane->planeTop[x] = 300;
		plane->planeBottom[x] = 350;
	}
	// Drawn over a background of 3: a blend would show it.
	Fill8(3);
	plane->Render(&thread, 0x10000, false, false);
	std::vector<uint8_t> opaque(canvas->GetPixels(), canvas->GetPixels() + canvas->GetPitch() * 400);
	Fill8(3);
	plane->Render(&thread, 0x4000, true, true);
	EXPECT_EQ(std::vector<uint8_t>(canvas->GetPixels(), canvas->GetPixels() + canvas->GetPitch() * 400), opaque);
	EXPECT_NE(Pixel8(150, 320), 3);
}

TEST_F(OpaqueWalk, DynamicLightsBrightenFlatAndSlopedPlanes)
{
	const FTextureID flat = AddTexture(20);
	LookFrom(&level, 0, 0, 64, 90);
	auto* planes = thread.planeList.get();
	secplane_t floor;
	floor.SetAtHeight(0, 0);
	secplane_t slope;
	slope.normal = DVector3(0, 0.2, std::sqrt(1 - 0.04));
	slope.negiC = -1 / slope.normal.Z;
	slope.D = 0;
	for (const secplane_t* surface : { &floor, &slope })
	{
		const char* name = surface == &floor ? "flat" : "sloped";
		auto render = [&](FLightNode* lights) {
			StartSlice();
			Fill8(0);
			VisiblePlane* plane = planes->FindPlane(*surface, flat, 100, false, 1, false, FTransform(), 0, nullptr,
				&normalColormap, Fake3DOpaque::Plain, 0);
			plane->AddLights(&thread, lights);
			planes->GetRange(plane, 100, 200);
			for (int x = 100; x < 200; x++)
			{
				plane->planeTop[x] = 300;
				plane->planeBottom[x] = 350;
			}
			planes->Render();
			return std::vector<uint8_t>(canvas->GetPixels(), canvas->GetPixels() + canvas->GetPitch() * 400);
		};
		const std::vector<uint8_t> dark = render(nullptr);

		FDynamicLight light;
		light.active = true;
		light.Pos = TVector3<double>(0, 150, 16);
		light.intensity = 400;
		light.colorArgs[0] = light.colorArgs[1] = light.colorArgs[2] = 255;
		FLightNode node;
		node.lightsource = &light;
		const std::vector<uint8_t> lit = render(&node);
		EXPECT_NE(lit, dark) << name;

		light.Pos.Z = -40;
		EXPECT_EQ(render(&node), dark) << name << ": a light below the plane does not reach it";
	}
}

// --- height-transfer sectors and errors --------------------------------------------------------

TEST_F(OpaqueWalk, FakeFlatLeavesIgnoredAndPlainSectorsAlone)
{
	Load(swtest::TwoRooms({}, {}));
	LookFrom(&level, 64, 128, 64, 0);
	sector_t& s = level.sectors[0];
	swrenderer::TempSector temp;
	int floorLight = -1, ceilingLight = -1;
	EXPECT_EQ(thread.opaquePass->FakeFlat(&s, temp.get(), &floorLight, &ceilingLight, nullptr, 0, 0, 0, 0), &s);
	EXPECT_EQ(floorLight, 160);
	s.heightsec = &level.sectors[1];
	s.MoreFlags |= SECMF_IGNOREHEIGHTSEC;
	thread.opaquePass->waterSide = swrenderer::WaterFakeSide::AboveCeiling;
	EXPECT_EQ(thread.opaquePass->FakeFlat(&s, temp.get(), nullptr, nullptr, nullptr, 0, 0, 0, 0), &s);
	EXPECT_EQ(thread.opaquePass->waterSide, swrenderer::WaterFakeSide::Center);

	// Under a control sector's floor at 80 the view sees the water's planes.
	s.MoreFlags = 0;
	level.sectors[1].floorplane.SetAtHeight(80, 0);
	level.sectors[1].lightlevel = 90;
	level.sectors[0].heightsec = &level.sectors[1];
	FRenderViewpoint& vp = thread.viewport->viewpoint;
	vp.ViewSector = &s;
	sector_t* seen = thread.opaquePass->FakeFlat(&s, temp.get(), &floorLight, &ceilingLight, nullptr, 0, 0, 0, 0);
	ASSERT_EQ(seen, temp.get());
	EXPECT_EQ(thread.opaquePass->waterSide, swrenderer::WaterFakeSide::BelowFloor);
	EXPECT_DOUBLE_EQ(seen->ceilingplane.ZatPoint(0, 0), 80 - 1.0 / 65536);
	EXPECT_EQ(floorLight, 90);
	std::memset(static_cast<void*>(temp.get()), 0, sizeof(sector_t));
}

TEST_F(OpaqueWalk, RecoverableErrorsOfSpansAndSubsectors)
{
	LookFrom(&level, 0, 0, 64, 90);
	swrenderer::RenderFlatPlane plane(&thread);
	try
	{
		plane.RenderLine(-1, 0, 10);
		FAIL() << "a row above the view";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "R_MapPlane: 0, 10 at -1");
	}

	CodeLevel code = swtest::SquareRoom();
	code.subsectors.resize(5, code.subsectors[0]);
	Load(code);
	LookFrom(&level, 128, 128, 64, 90);
	thread.opaquePass->RenderScene(&level);
	const unsigned visited = thread.opaquePass->visitedSubsectors.Size();
	try
	{
		thread.opaquePass->RenderSubsector(level.subsectors.Data() + 5);
		FAIL() << "a subsector at the count";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "RenderSubsector: ss 5 with numss = 5");
	}
	EXPECT_EQ(thread.opaquePass->visitedSubsectors.Size(), visited) << "nothing recorded";
}

// Whole slices over broken level data: the sanitizer build checks that no
// array is read outside its bounds.
TEST_F(OpaqueWalk, BrokenLevelsRenderWithoutStrayReads)
{
	const FTextureID wall = AddTexture(40);
	const FTextureID flat = AddTexture(20);
	{
		CodeLevel code = swtest::SquareRoom(wall, flat);
		code.vertices.push_back({ 128, 200 });
		code.lines.push_back({ 4, 4, 0, -1, wall, {}, {} });
		code.subsectors[0].push_back({ 4, false });
		Load(code);
		LookFrom(&level, 128, 128, 64, 90);
		thread.opaquePass->RenderScene(&level);
		EXPECT_GT(thread.planeList->Render(), 0) << "a zero-length seg";
	}
	{
		FLevelLocals upsideDown;
		CodeLevel code = swtest::TwoRooms({}, {}, wall);
		code.sectors[0].floorTex = code.sectors[1].floorTex = flat;
		code.sectors[0].ceilingTex = code.sectors[1].ceilingTex = flat;
		code.sectors[1].floor = 200;
		code.sectors[1].ceiling = 100;
		code.Build(upsideDown);
		LookFrom(&upsideDown, 64, 128, 64, 0);
		thread.opaquePass->RenderScene(&upsideDown);
		thread.planeList->Render();
		SUCCEED() << "a sector whose floor lies above its ceiling";
	}
}

}
