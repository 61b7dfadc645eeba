// Walls from segs: vertices with and without seamless edge splits, the
// upper and lower tiers, crossed planes, missing-texture requests, the
// middle texture's clipping, skew and bands, 3D-floor sides, and how walls
// are drawn (dithered tiers, light bands).

#include "wall_scene.h"

#include <algorithm>
#include <filesystem>

#include "console/cvars.h"
#include "level/mapload/map_loader.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "simulation/movement/extra_floors.h"
#include "support/map_load_support.h"
#include "support/node_builder_support.h"

namespace
{

using walltest::SideTextures;
using walltest::WallScene;

// gl_seamless for one case.
class SeamlessSetting
{
public:
	explicit SeamlessSetting(bool on) : saved(gl_seamless) { gl_seamless = on; }
	~SeamlessSetting() { gl_seamless = saved; }

private:
	bool saved;
};

class WallTest : public WallScene
{
protected:
	// A room (sector 0, floor 0, ceiling 128) joined by line 0 to a step
	// (sector 1, floor 32, ceiling 96): line 0 has an upper and a lower
	// tier seen from the room.
	void StepScene(SideTextures joinTextures)
	{
		room = AddSector(0, 128);
		step = AddSector(32, 96);
		join = AddLine(0, 0, 0, 128, room, step, joinTextures, joinTextures);
		AddLine(0, 128, -128, 128, room, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(-128, 128, -128, 0, room, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(-128, 0, 0, 0, room, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(0, 128, 128, 128, step, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(128, 128, 128, 0, step, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(128, 0, 0, 0, step, -1, {FTextureID(), wallTexture, FTextureID()});
		Finish();
		View(-64, 64, 41);
	}

	void ProcessAll()
	{
		for (seg_t& seg : level.segs)
		{
			HWWallDispatcher dispatcher(di.get());
			HWWall wall;
			wall.sub = seg.Subsector;
			wall.Process(&dispatcher, &seg, seg.frontsector, seg.backsector);
		}
	}

	int room = 0, step = 0, join = 0;
};

TEST_F(WallTest, WithoutSeamlessEveryWallHasFourVerticesAndWithItTheEdgesMeetTheNeighbours)
{
	StepScene({wallTexture, FTextureID(), wallTexture});
	{
		SeamlessSetting seamless(false);
		ProcessAll();
		ASSERT_GT(Walls().size(), 6u);
		for (HWWall* wall : Walls()) EXPECT_EQ(wall->vertexCount, 4u) << "type " << int(wall->type);
	}
	for (HWDrawList& list : di->drawLists) list.Reset();
	{
		SeamlessSetting seamless(true);
		ProcessAll();
		unsigned split = 0;
		for (HWWall* wall : Walls())
		{
			EXPECT_EQ(wall->vertexCount, unsigned(wall->CountVertices()));
			split += wall->vertexCount > 4;
		}
		// The room's full-height walls meet the step's floor and ceiling at
		// the shared vertices (0,0) and (0,128).
		EXPECT_GE(split, 2u);
	}
}

TEST_F(WallTest, PolyobjectSideSpansItsSegOnlyAndIsNeverSplit)
{
	StepScene({wallTexture, FTextureID(), wallTexture});
	SeamlessSetting seamless(true);
	side_t* side = level.lines[unsigned(join)].sidedef[0];
	side->Flags |= 0x40;
	seg_t* seg = side->segs[0];
	vertex_t half;
	half.set(0, 64);
	seg->v2 = &half;
	HWWallDispatcher dispatcher(di.get());
	HWWall wall;
	wall.sub = seg->Subsector;
	wall.Process(&dispatcher, seg, seg->frontsector, seg->backsector);
	const auto walls = Walls();
	ASSERT_FALSE(walls.empty());
	for (HWWall* piece : walls)
	{
		EXPECT_FLOAT_EQ(piece->glseg.fracLeft, 0);
		EXPECT_FLOAT_EQ(piece->glseg.fracRight, 0.5f);
		EXPECT_FLOAT_EQ(piece->glseg.y2, 64);
		EXPECT_EQ(piece->vertexCount, 4u);
	}
}

// The lower tier is pegged to the bottom: its texture top is the front
// floor plus the texture height less the vertical offset, which is the front
// floor minus the back ceiling (96) under skies and minus the front ceiling
// (128) otherwise. Whole repeats are taken off the v's.
struct SkyCase
{
	bool skies;
	size_t upperTiers;
	float lowerTopV;
};

class SkyTierTest : public WallTest, public ::testing::WithParamInterface<SkyCase>
{
};

TEST_P(SkyTierTest, SkyCeilingsOnBothSidesDropTheUpperTierAndOffsetTheLowerFromTheBackCeiling)
{
	const SkyCase c = GetParam();
	StepScene({wallTexture, FTextureID(), wallTexture});
	level.lines[unsigned(join)].flags |= 0x10;
	if (c.skies)
	{
		level.sectors[unsigned(room)].SetTexture(sector_t::ceiling, skyTexture);
		level.sectors[unsigned(step)].SetTexture(sector_t::ceiling, skyTexture);
	}
	ProcessLine(join);
	EXPECT_EQ(WallsOfType(WallUpper).size(), c.upperTiers);
	const auto lower = WallsOfType(WallLower);
	ASSERT_EQ(lower.size(), 1u);
	EXPECT_FLOAT_EQ(lower[0]->texCoords[UpperLeft].v, c.lowerTopV);
	EXPECT_FLOAT_EQ(lower[0]->texCoords[LowerLeft].v - lower[0]->texCoords[UpperLeft].v, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Skies, SkyTierTest, ::testing::Values(SkyCase{true, 0, -0.5f}, SkyCase{false, 1, -0.25f}));

TEST_F(WallTest, CrossedPlanesClipThePieceToItsOpenPart)
{
	const int sector = AddSector(0, 128);
	const int line = AddLine(0, 0, 100, 0, sector, -1, {FTextureID(), wallTexture, FTextureID()});
	AddLine(100, 0, 100, 100, sector, -1, {FTextureID(), wallTexture, FTextureID()});
	AddLine(100, 100, 0, 0, sector, -1, {FTextureID(), wallTexture, FTextureID()});
	Finish();
	View(50, 50, 40);
	// The ceiling is 10 below the floor at the line's start and rises by
	// 1.1 per unit along it.
	secplane_t& ceiling = level.sectors[unsigned(sector)].ceilingplane;
	ceiling.normal = DVector3(1.1, 0, -1);
	ceiling.negiC = 1;
	ceiling.D = -10;
	ProcessLine(line);
	const auto walls = WallsOfType(WallMiddleOneSided);
	ASSERT_EQ(walls.size(), 1u);
	const float t = 10.f / 110.f;
	EXPECT_FLOAT_EQ(walls[0]->glseg.fracLeft, t);
	EXPECT_FLOAT_EQ(walls[0]->glseg.x1, 100 * t);
	EXPECT_NEAR(walls[0]->zTop[0], 0, 1e-4);
	EXPECT_NEAR(walls[0]->zBottom[0], 0, 1e-4);
	EXPECT_FLOAT_EQ(walls[0]->zTop[1], 100);
}

class MissingLowerTest : public WallTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MissingLowerTest, UntexturedLowerTiersAskForAFillUnlessTheBackFloorIsSky)
{
	const bool skyFloor = GetParam();
	StepScene({wallTexture, FTextureID(), FTextureID()});
	if (skyFloor) level.sectors[unsigned(step)].SetTexture(sector_t::floor, skyTexture);
	ProcessLine(join);
	EXPECT_EQ(di->lowerMissingTextures.Size(), skyFloor ? 0u : 1u);
	const std::vector<FSceneCall> logged = calls.Calls();
	EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
				  [](const FSceneCall& call) { return call.kind == ESceneCall::LowerMissingTexture; }),
		skyFloor ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(BackFloors, MissingLowerTest, ::testing::Bool());

TEST_F(WallTest, NullTexturesMakeNoPieceAndFullbrightViewsDropUntexturedOnes)
{
	const FTextureID nothing = Texture("SCNNULL", 64, 64, TexUse_Null);
	StepScene({nothing, FTextureID(), wallTexture});
	ProcessLine(join);
	EXPECT_TRUE(WallsOfType(WallUpper).empty()) << "a texture of the null type is no texture";
	const auto lower = WallsOfType(WallLower);
	ASSERT_EQ(lower.size(), 1u);
	HWWall wall = *lower[0];
	for (HWDrawList& list : di->drawLists) list.Reset();

	di->fullbrightFlags = 1;
	HWWallDispatcher dispatcher(di.get());
	HWWall untextured = wall;
	untextured.texture = nullptr;
	untextured.type = WallColor;
	untextured.PutWall(&dispatcher, false);
	EXPECT_TRUE(Walls().empty());
	wall.colormap.LightColor = 0x203040;
	wall.PutWall(&dispatcher, false);
	ASSERT_EQ(Walls().size(), 1u);
	EXPECT_EQ(Walls()[0]->colormap.LightColor, 0xFFFFFFu) << "fullbright pieces lose their light colour";
}

TEST_F(WallTest, InvisibleMiddlesStillDrawTheirFogSheet)
{
	StepScene({FTextureID(), wallTexture, FTextureID()});
	level.sectors[unsigned(room)].Colormap.FadeColor = 0x800000;
	level.lines[unsigned(join)].alpha = 0;
	ProcessLine(join);
	EXPECT_TRUE(WallsOfType(WallMiddle).empty());
	EXPECT_TRUE(WallsOfType(WallMiddleNoFog).empty());
	const auto fog = WallsOfType(WallFogBoundary);
	ASSERT_EQ(fog.size(), 1u);
	EXPECT_EQ(fog[0]->texture, nullptr);
	EXPECT_EQ(di->drawLists[DrawList_Translucent].walls.Size(), 1u);
}

struct SkewCase
{
	int skew;
	size_t pieces;
};

class MiddleSkewTest : public WallTest, public ::testing::WithParamInterface<SkewCase>
{
};

TEST_P(MiddleSkewTest, OneSectorOnBothSidesHangsTheMiddleUnclippedAndSkewStopsTheBands)
{
	// The texture's opaque rows: two bands a quarter high.
	static FloatRect bands[] = {{-1, 0, -1, 0.25f}, {-1, 0.5f, -1, 0.25f}};
	const FTextureID masked = Texture("SCNMASK", 64, 128, TexUse_Wall);
	FTexture* base = TexMan.GetGameTexture(masked)->GetTexture();
	base->Areas = bands;
	base->AreaCount = 2;
	base->Masked = true;
	const SkewCase c = GetParam();
	const int sector = AddSector(0, 100);
	const int line = AddLine(0, 0, 64, 0, sector, sector, {FTextureID(), masked, FTextureID()},
		{FTextureID(), masked, FTextureID()});
	AddLine(64, 0, 64, 64, sector, -1, {FTextureID(), wallTexture, FTextureID()});
	AddLine(64, 64, 0, 0, sector, -1, {FTextureID(), wallTexture, FTextureID()});
	Finish();
	View(40, 20, 41);
	// The floor rises by 0.1 per unit along the line: a skew of 6.4.
	secplane_t& floor = level.sectors[unsigned(sector)].floorplane;
	floor.normal = DVector3(-0.1, 0, 1);
	floor.negiC = -1;
	floor.D = 0;
	level.lines[unsigned(line)].sidedef[0]->textures[side_t::mid].skew = c.skew;
	ProcessLine(line);
	const auto middles = WallsOfType(WallMiddle);
	ASSERT_EQ(middles.size(), c.pieces);
	for (HWWall* piece : middles) EXPECT_TRUE(piece->flags & HWF_NOSPLIT);
	if (c.skew == 0)
	{
		// Not clipped to the planes: the lower band reaches below the floor.
		EXPECT_FLOAT_EQ(middles[0]->zTop[0], 100);
		EXPECT_FLOAT_EQ(middles[1]->zBottom[0], 100 - 96);
	}
	else
	{
		EXPECT_FLOAT_EQ(middles[0]->zTop[0], 100);
		EXPECT_NEAR(middles[0]->zTop[1] - middles[0]->zTop[0], 6.4f, 1e-4);
		EXPECT_FLOAT_EQ(middles[0]->zBottom[0], 100 - 128);
	}
}

INSTANTIATE_TEST_SUITE_P(Skews, MiddleSkewTest, ::testing::Values(SkewCase{0, 2}, SkewCase{1, 1}));

class ExtraFloorWallTest : public WallTest
{
protected:
	// Sectors 0 (front) and 1 (back) joined by line 0, and an unseen model
	// sector 2 whose planes (32 and 64) the 3D floors borrow.
	void Scene()
	{
		front = AddSector(0, 128);
		back = AddSector(0, 128);
		model = AddSector(32, 64);
		join = AddLine(0, 0, 0, 128, front, back, {}, {});
		AddLine(0, 128, -128, 128, front, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(-128, 128, -128, 0, front, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(-128, 0, 0, 0, front, -1, {FTextureID(), wallTexture, FTextureID()});
		master = AddLine(500, 0, 500, 64, model, -1, {FTextureID(), wallTexture, FTextureID()});
		Finish();
		View(-64, 64, 100);
	}

	F3DFloor* AddFloor(int target, uint32_t flags, sector_t* planes = nullptr)
	{
		sector_t* source = planes != nullptr ? planes : &level.sectors[unsigned(model)];
		auto* floor = new F3DFloor;
		floor->model = source;
		floor->target = &level.sectors[unsigned(target)];
		floor->master = &level.lines[unsigned(master)];
		floor->flags = flags;
		floor->alpha = 128;
		floor->top.plane = &source->ceilingplane;
		floor->top.model = source;
		floor->top.isCeiling = sector_t::ceiling;
		floor->bottom.plane = &source->floorplane;
		floor->bottom.model = source;
		floor->bottom.isCeiling = sector_t::floor;
		level.sectors[unsigned(target)].e->extraFloors.Push(floor);
		return floor;
	}

	int front = 0, back = 0, model = 0, master = 0;
};

class InsideFloorTest : public ExtraFloorWallTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(InsideFloorTest, ABackFloorInsideALikeFrontFloorBuildsNothing)
{
	constexpr uint32_t Water = FF_EXISTS | FF_RENDERSIDES | FF_RENDERPLANES | FF_TRANSLUCENT | FF_SWIMMABLE;
	const bool frontHasOne = GetParam();
	Scene();
	AddFloor(back, Water);
	if (frontHasOne) AddFloor(front, Water);
	ProcessLine(join);
	EXPECT_EQ(Walls().size(), frontHasOne ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(FrontFloors, InsideFloorTest, ::testing::Bool());

TEST_F(ExtraFloorWallTest, FogFloorsMakeAnUntexturedPieceInTheFadeColour)
{
	Scene();
	level.sectors[unsigned(back)].Colormap.FadeColor = 0x00FF00;
	AddFloor(back, FF_EXISTS | FF_RENDERSIDES | FF_FOG);
	ProcessLine(join);
	const auto pieces = WallsOfType(WallColor);
	ASSERT_EQ(pieces.size(), 1u);
	EXPECT_EQ(pieces[0]->texture, nullptr);
	EXPECT_TRUE(pieces[0]->flags & HWF_TRANSLUCENT);
	EXPECT_EQ(pieces[0]->colormap.LightColor, 0x00FF00u);
	EXPECT_FLOAT_EQ(pieces[0]->zTop[0], 64);
	EXPECT_FLOAT_EQ(pieces[0]->zBottom[0], 32);
}

TEST_F(ExtraFloorWallTest, InverseFloorsSkipInvertedBlocksAndKeepTheirTop)
{
	Scene();
	// Sector 3's planes are upside down (top 40, bottom 60); sector 4's run
	// from 10 to 80.
	sector_t upsideDown;
	upsideDown.floorplane.SetAtHeight(60, sector_t::floor);
	upsideDown.ceilingplane.SetAtHeight(40, sector_t::ceiling);
	sector_t tall;
	tall.floorplane.SetAtHeight(10, sector_t::floor);
	tall.ceilingplane.SetAtHeight(80, sector_t::ceiling);
	constexpr uint32_t Sides = FF_EXISTS | FF_RENDERSIDES | FF_ALLSIDES;
	AddFloor(front, Sides, &upsideDown);
	AddFloor(front, Sides, &tall);
	seg_t* seg = level.lines[unsigned(join)].sidedef[0]->segs[0];
	HWWallDispatcher dispatcher(di.get());
	HWWall wall{};
	wall.sub = seg->Subsector;
	wall.seg = seg;
	wall.frontsector = seg->frontsector;
	wall.backsector = seg->backsector;
	wall.glseg = {0, 0, 0, 128, 0, 1};
	wall.vertexes[0] = seg->v1;
	wall.vertexes[1] = seg->v2;
	wall.lightLevel = 160;
	wall.dynLightIndex = -1;
	wall.InverseFloors(&dispatcher, seg, seg->frontsector, 100, 100, 0, 0);
	const auto blocks = Walls();
	ASSERT_EQ(blocks.size(), 1u);
	EXPECT_FLOAT_EQ(blocks[0]->zTop[0], 80) << "the skipped block leaves the top where it was";
	EXPECT_FLOAT_EQ(blocks[0]->zBottom[0], 10);
}

// A render state that also notes the split planes of each draw.
class BandRecorder : public scenetest::RecordingRenderState
{
public:
	void Draw(int primitive, int first, int count, bool apply) override
	{
		splitTops.push_back(mStreamData.uSplitTopPlane.W);
		splitOn.push_back(SwitchIsOn(RSW_Split));
		RecordingRenderState::Draw(primitive, first, count, apply);
	}
	std::vector<float> splitTops;
	std::vector<bool> splitOn;
};

TEST_F(WallTest, DitheredUpperAndLowerTiersDrawDitheredOnce)
{
	StepScene({wallTexture, FTextureID(), wallTexture});
	ProcessLine(join);
	side_t* side = level.lines[unsigned(join)].sidedef[0];
	HWWallDispatcher dispatcher(di.get());
	for (const int type : {int(WallUpper), int(WallLower)})
	{
		const auto walls = WallsOfType(type);
		ASSERT_EQ(walls.size(), 1u);
		side->Flags |= 0x2000 | 0x8000;
		const uint16_t bit = type == WallUpper ? 0x2000 : 0x8000;
		scenetest::RecordingRenderState state;
		walls[0]->DrawWall(&dispatcher, state, false);
		walls[0]->DrawWall(&dispatcher, state, false);
		ASSERT_EQ(state.draws.size(), 2u);
		EXPECT_EQ(state.draws[0].effect, EFF_DITHERTRANS);
		EXPECT_EQ(state.draws[1].effect, EFF_NONE);
		EXPECT_FALSE(side->Flags & bit);
		EXPECT_EQ(state.mSpecialEffect, EFF_NONE);
	}
}

TEST_F(WallTest, WallsInLightBandsDrawOncePerBandTopFirst)
{
	StepScene({wallTexture, FTextureID(), wallTexture});
	sector_t& sector = level.sectors[unsigned(room)];
	// Three bands: from the ceiling, from 96 down and from 200 below the
	// floor: the last never reaches the wall.
	for (const double height : {128.0, 96.0, -200.0})
	{
		lightlist_t band;
		band.plane.SetAtHeight(height, sector_t::ceiling);
		band.lightLevelRef = &sector.lightlevel;
		sector.e->lightList.Push(band);
	}
	ProcessLine(level.lines.Size() > 1 ? 1 : 0);
	auto walls = WallsOfType(WallMiddleOneSided);
	ASSERT_FALSE(walls.empty());
	HWWall wall = *walls.back();
	wall.zTop[0] = wall.zTop[1] = 128;
	wall.zBottom[0] = wall.zBottom[1] = 0;
	wall.lightList = &sector.e->lightList;
	HWWallDispatcher dispatcher(di.get());
	BandRecorder state;
	wall.DrawWall(&dispatcher, state, false);
	ASSERT_EQ(state.draws.size(), 2u);
	EXPECT_FLOAT_EQ(state.splitTops[0], 128) << "the top band first";
	EXPECT_FLOAT_EQ(state.splitTops[1], 96);
	EXPECT_TRUE(state.splitOn[0] && state.splitOn[1]);
	EXPECT_FALSE(state.SwitchIsOn(RSW_Split));
	EXPECT_EQ(state.mStreamData.uSplitTopPlane.W, 0) << "the split planes are forgotten with the switch";
}

TEST(WallFreedoom, CountedVerticesAreTheVerticesWrittenOnEveryWallOfMap01)
{
	const auto wad = testsupport::FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(maptest::Mount({wad.string()}));
	TexMan.Init();
	TexMan.AddTextures(nullptr, nullptr, nullptr);
	maptest::Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	FNodeBuilder::FLevel description;
	nodetest::BuildNodes(*load.level, description);
	load.Structures();
	load.loader->SetRenderSector();
	load.loader->CalcIndices();
	load.loader->InitRenderInfo();
	FLevelLocals& level = *load.level;
	CreateSections(&level);

	scenetest::RecordingFrameBuffer device;
	scenetest::ActiveDevice active(&device);
	FFlatVertexBuffer vertices(640, 400);
	device.flatVertices = &vertices;
	vertices.Map();
	SeamlessSetting seamless(true);
	HWDrawInfo di;
	di.level = &level;
	di.ClearBuffers();
	di.view.Pos = TVector3<double>(level.playerstarts[0].pos.X, level.playerstarts[0].pos.Y, 41);

	unsigned walls = 0;
	unsigned split = 0;
	for (seg_t& seg : level.segs)
	{
		if (seg.sidedef == nullptr) continue;
		HWWallDispatcher dispatcher(&di);
		HWWall wall;
		wall.sub = seg.Subsector;
		wall.Process(&dispatcher, &seg, seg.frontsector, seg.backsector);
		for (HWDrawList& list : di.drawLists)
		{
			for (HWWall* made : list.walls)
			{
				std::vector<FFlatVertex> scratch(size_t(made->CountVertices()) + 64);
				FFlatVertex* ptr = scratch.data();
				const int written = made->CreateVertices(ptr, true);
				EXPECT_EQ(made->CountVertices(), written) << "seg " << seg.segnum << " type " << int(made->type);
				walls++;
				split += written > 4;
			}
			list.Reset();
		}
		ResetRenderDataAllocator();
	}
	EXPECT_GT(walls, 500u);
	EXPECT_GT(split, 0u) << "some walls meet neighbouring planes";
	device.flatVertices = nullptr;
	load.level->ClearLevelData(true);
	wallTSplitCount = 0;
}

}
