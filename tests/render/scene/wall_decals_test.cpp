// Wall decals in the scene: which wall piece a decal lands on by its
// placement, decals cut off by a piece's edges, 3D-floor side blocks that
// take none, and decal pictures that cannot be drawn (ids outside the
// table, an empty slot).

#include "wall_scene.h"

#include "objects/objects_support.h"
#include "simulation/movement/decals.h"

namespace
{

using walltest::SideTextures;
using walltest::WallScene;

class WallDecalTest : public WallScene
{
protected:
	// A room (floor 0, ceiling 128) joined by line 0 to a step (floor 32,
	// ceiling 96): seen from the room, line 0 has an upper tier from 96 to
	// 128 and a lower tier from 0 to 32, and no middle texture.
	void SetUp() override
	{
		objectstest::StartRegistry();
		WallScene::SetUp();
		decalPicture = Texture("SCNDECAL", 16, 16, ETextureType::Decal);
		const SideTextures tiers = {wallTexture, FTextureID(), wallTexture};
		room = AddSector(0, 128);
		step = AddSector(32, 96);
		AddLine(0, 0, 0, 128, room, step, tiers, tiers);
		AddLine(0, 128, -128, 128, room, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(-128, 128, -128, 0, room, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(-128, 0, 0, 0, room, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(0, 128, 128, 128, step, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(128, 128, 128, 0, step, -1, {FTextureID(), wallTexture, FTextureID()});
		AddLine(128, 0, 0, 0, step, -1, {FTextureID(), wallTexture, FTextureID()});
		Finish();
		View(-64, 64, 41);
	}

	void TearDown() override
	{
		for (DBaseDecal* decal : made) decal->Destroy();
		WallScene::TearDown();
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
	}

	// A decal on the room's side of line 0, 64 along it, Z above the tier's
	// reference height.
	DBaseDecal* Stick(uint32_t placement, double z, FTextureID picture)
	{
		auto* decal = static_cast<DBaseDecal*>(RUNTIME_CLASS(DBaseDecal)->CreateNew());
		side_t* side = level.lines[0].sidedef[0];
		decal->Side = side;
		decal->Sector = side->sector;
		decal->PicNum = picture;
		decal->RenderFlags = placement;
		decal->LeftDistance = 64.0 / side->TexelLength;
		decal->Z = z;
		decal->ScaleX = decal->ScaleY = 1;
		decal->Alpha = 1;
		decal->WallNext = static_cast<DBaseDecal*>(side->AttachedDecals);
		side->AttachedDecals = decal;
		made.push_back(decal);
		return decal;
	}

	// The decal quads of the room's walls, with the lowest and highest
	// corner of each.
	std::vector<std::pair<float, float>> DecalQuads()
	{
		for (seg_t& seg : level.segs)
		{
			if (seg.frontsector != &level.sectors[unsigned(room)]) continue;
			HWWallDispatcher dispatcher(di.get());
			HWWall wall;
			wall.sub = seg.Subsector;
			wall.Process(&dispatcher, &seg, seg.frontsector, seg.backsector);
		}
		std::vector<std::pair<float, float>> quads;
		for (HWDecal* decal : di->decals[0])
		{
			float low = 1e9f, high = -1e9f;
			for (const HWDecalVertex& corner : decal->corners)
			{
				low = std::min(low, corner.z);
				high = std::max(high, corner.z);
			}
			quads.push_back({low, high});
		}
		di->decals[0].Clear();
		for (HWDrawList& list : di->drawLists) list.Reset();
		return quads;
	}

	FTextureID decalPicture;
	int room = 0, step = 0;
	std::vector<DBaseDecal*> made;
};

TEST_F(WallDecalTest, ADecalLandsOnlyOnThePieceItsPlacementNames)
{
	struct Case
	{
		const char* what;
		uint32_t placement;
		double z;
		size_t quads;
		float low, high;
	};
	const Case cases[] = {
		{"middle: neither tier of a line without a middle texture", DECAL_REL_MID, 60, 0, 0, 0},
		{"upper: on the upper tier, below the back ceiling it hangs from", DECAL_REL_UPPER, 16, 1, 96, 112},
		{"lower: on the lower tier, above the back floor", DECAL_REL_LOWER, -8, 1, 8, 24},
		{"upper, wholly above the tier's top edge", DECAL_REL_UPPER, 64, 0, 0, 0},
		{"upper, cut by the tier's top edge", DECAL_REL_UPPER, 40, 1, 120, 128},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		DBaseDecal* decal = Stick(c.placement, c.z, decalPicture);
		const auto quads = DecalQuads();
		ASSERT_EQ(quads.size(), c.quads);
		if (c.quads != 0)
		{
			EXPECT_NEAR(quads[0].first, c.low, 1e-3);
			EXPECT_NEAR(quads[0].second, c.high, 1e-3);
		}
		level.lines[0].sidedef[0]->AttachedDecals = nullptr;
		decal->WallNext = nullptr;
	}
}

// A decal takes the colour of the light probe nearest its own place on the
// wall: 112 up on line 0, not half as high.
TEST_F(WallDecalTest, ADecalIsLitByTheProbeAtItsHeight)
{
	DBaseDecal* decal = Stick(DECAL_REL_UPPER, 16, decalPicture);
	ASSERT_DOUBLE_EQ(decal->GetRealZ(decal->Side), 112);
	FLevelLightmaps& maps = level.lightmaps;
	maps.LightProbes.Push({ 0, 64, 112, 1, 0, 0 });
	maps.LightProbes.Push({ 0, 64, 56, 0, 1, 0 });
	maps.LPMinX = 0;
	maps.LPMinY = 64 / LightProbeCellSize;
	maps.LPWidth = maps.LPHeight = 1;
	maps.LPCells.Push({ &maps.LightProbes[0], 2 });
	for (seg_t& seg : level.segs)
	{
		if (seg.sidedef != decal->Side) continue;
		HWWallDispatcher dispatcher(di.get());
		HWWall wall;
		wall.sub = seg.Subsector;
		wall.Process(&dispatcher, &seg, seg.frontsector, seg.backsector);
	}
	ASSERT_EQ(di->decals[0].Size(), 1u);
	scenetest::RecordingRenderState state;
	di->decals[0][0]->DrawDecal(di.get(), state);
	ASSERT_EQ(state.draws.size(), 1u);
	EXPECT_EQ(state.draws[0].dynLightColor.X, 1.f);
	EXPECT_EQ(state.draws[0].dynLightColor.Y, 0.f);
	di->decals[0].Clear();
	for (HWDrawList& list : di->drawLists) list.Reset();
	maps.LPCells.Clear();
	maps.LightProbes.Clear();
	level.lines[0].sidedef[0]->AttachedDecals = nullptr;
}

TEST_F(WallDecalTest, APictureThatCannotBeDrawnDropsTheDecal)
{
	// A slot of the table that holds no picture.
	const FTextureID emptySlot = TexMan.AddGameTexture(std::make_unique<FGameTexture>("NOPICTUR", TexUse_Null));
	ASSERT_EQ(TexMan.GetGameTexture(emptySlot)->GetTexture(), nullptr);
	for (const FTextureID picture : {FTextureID(TexMan.NumTextures() + 5), FTextureID(0), FTextureID(-1), emptySlot})
	{
		Stick(DECAL_REL_UPPER, 16, picture);
		EXPECT_TRUE(DecalQuads().empty()) << picture.GetIndex();
		level.lines[0].sidedef[0]->AttachedDecals = nullptr;
	}
	Stick(DECAL_REL_UPPER, 16, decalPicture);
	EXPECT_EQ(DecalQuads().size(), 1u) << "a good picture on the same wall is drawn";
}

TEST_F(WallDecalTest, ASideBlockOfA3DFloorTakesDecalsOnlyWhenItsTextureIsSolid)
{
	// Line 0's upper tier (96 to 128) stands in for the side block of a 3D
	// floor: a middle decal lands on a solid block, never on a masked one
	// (it would hang in the holes) or on one without a texture.
	HWWall* upper = nullptr;
	for (seg_t& seg : level.segs)
	{
		if (seg.sidedef != level.lines[0].sidedef[0]) continue;
		HWWallDispatcher dispatcher(di.get());
		HWWall wall;
		wall.sub = seg.Subsector;
		wall.Process(&dispatcher, &seg, seg.frontsector, seg.backsector);
	}
	for (HWWall* wall : di->drawLists[DrawList_PlainWalls].walls)
	{
		if (wall->type == WallUpper) upper = wall;
	}
	ASSERT_NE(upper, nullptr);
	auto* maskedBase = new FTexture(64, 64);
	maskedBase->Masked = true;
	const FTextureID maskedId = TexMan.AddGameTexture(std::make_unique<FGameTexture>(maskedBase, "SCNGRATE", ETextureType::Wall));
	Stick(DECAL_REL_MID, -8, decalPicture);
	struct Case
	{
		const char* what;
		FGameTexture* texture;
		unsigned quads;
	};
	const Case cases[] = {
		{"solid", upper->texture, 1},
		{"masked", TexMan.GetGameTexture(maskedId), 0},
		{"no texture", nullptr, 0},
	};
	for (const Case& c : cases)
	{
		HWWall block = *upper;
		block.type = Wall3DBlock;
		block.texture = c.texture;
		block.ProcessDecals(di.get());
		EXPECT_EQ(di->decals[0].Size(), c.quads) << c.what;
		di->decals[0].Clear();
	}
	for (HWDrawList& list : di->drawLists) list.Reset();
	level.lines[0].sidedef[0]->AttachedDecals = nullptr;
}

TEST_F(WallDecalTest, AMirrorCopyTakesItsDecalsButNotTheWallsLights)
{
	// The upper tier of line 0 (96 to 128), made a mirror: its decals go to
	// the mirror's list, and the lights the wall had are not the copy's.
	for (seg_t& seg : level.segs)
	{
		if (seg.sidedef != level.lines[0].sidedef[0]) continue;
		HWWallDispatcher dispatcher(di.get());
		HWWall wall;
		wall.sub = seg.Subsector;
		wall.Process(&dispatcher, &seg, seg.frontsector, seg.backsector);
	}
	HWDrawList& plain = di->drawLists[DrawList_PlainWalls];
	HWWall* upper = nullptr;
	for (HWWall* wall : plain.walls)
	{
		if (wall->type == WallUpper) upper = wall;
	}
	ASSERT_NE(upper, nullptr);
	HWWall mirror = *upper;
	mirror.dynLightIndex = 7;
	Stick(DECAL_REL_MID, -8, decalPicture);
	di->AddMirrorSurface(&mirror);
	HWDrawList& border = di->drawLists[DrawList_TranslucentBorder];
	ASSERT_EQ(border.walls.Size(), 1u);
	EXPECT_EQ(border.walls[0]->type, WallMirrorSurface);
	EXPECT_EQ(border.walls[0]->dynLightIndex, -1);
	EXPECT_TRUE(di->decals[0].Size() == 0);
	ASSERT_EQ(di->decals[1].Size(), 1u) << "a middle decal lands on the mirror";
	for (const HWDecalVertex& corner : di->decals[1][0]->corners)
	{
		EXPECT_GE(corner.z, 104 - 1e-3);
		EXPECT_LE(corner.z, 120 + 1e-3);
	}
	di->decals[1].Clear();
	for (HWDrawList& list : di->drawLists) list.Reset();
	level.lines[0].sidedef[0]->AttachedDecals = nullptr;
}

} // namespace
