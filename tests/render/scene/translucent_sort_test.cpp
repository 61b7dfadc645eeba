// The draw lists of a view on a small room: the list each wall joins, and
// the translucent list's sort (sprite order, walls cut by planes and walls,
// models kept on both sides of a plane) as the drawing sees it.

#include "wall_scene.h"

#include <set>
#include <utility>

#include "render/scene/render_state.h"
#include "render/scene/sprite.h"
#include "render/scene/surface_lights.h"
#include "utility/render_style.h"

namespace
{

using walltest::WallScene;

constexpr float NoSplit = 1000000.f;

class TranslucentSortTest : public WallScene
{
protected:
	// A room 256 square, floor 0, ceiling 128; the view at its west side
	// looking east, below the water plane the cases put at 64.
	void SetUp() override
	{
		WallScene::SetUp();
		room = AddSector(0, 128);
		Box(0, 0, 256, 256, room, {FTextureID(), wallTexture, FTextureID()});
		Finish();
		di->currentSubsector = &level.subsectors[unsigned(room)];
		View(16, 128, 41);
	}

	void TearDown() override
	{
		SortNodes.Release(0);
		// Cutting walls counts them; other tests read the statistics pages.
		wallSplitCount = 0;
		WallScene::TearDown();
	}

	// A translucent copy of what processing made of the line's middle.
	HWWall TranslucentWall(int line)
	{
		ProcessLine(line);
		HWWall wall = *di->drawLists[DrawList_PlainWalls].walls.Last();
		for (HWDrawList& list : di->drawLists) list.Reset();
		wall.flags |= HWF_TRANSLUCENT;
		wall.alpha = 0.5f;
		wall.renderStyle = STYLE_Translucent;
		return wall;
	}

	// The room's floor raised to height as a translucent 3D-floor plane.
	HWFlat TranslucentFloor(float height)
	{
		HWFlat flat;
		flat.section = static_cast<FSection*>(level.subsectors[unsigned(room)].section);
		flat.ProcessSector(di.get(), &level.sectors[0]);
		HWFlat floor;
		for (HWFlat* made : Flats())
		{
			if (!made->ceiling) floor = *made;
		}
		for (HWDrawList& list : di->drawLists) list.Reset();
		floor.z = height;
		floor.alpha = 0.5f;
		floor.renderFlags |= SSRF_RENDER3DPLANES;
		return floor;
	}

	// The clip split of every wall draw of the translucent list.
	std::vector<std::pair<float, float>> WallSplits()
	{
		scenetest::RecordingRenderState state;
		di->drawLists[DrawList_Translucent].DrawSorted(di.get(), state);
		std::vector<std::pair<float, float>> splits;
		for (const scenetest::DrawRecord& draw : state.draws)
		{
			if (draw.call == "Draw") splits.push_back({draw.clipSplitBottom, draw.clipSplitTop});
		}
		EXPECT_EQ(state.ClipSplitBottom(), -NoSplit) << "the split is open again after the list";
		EXPECT_EQ(state.ClipSplitTop(), NoSplit);
		return splits;
	}

	int room = 0;
};

TEST_F(TranslucentSortTest, WallsJoinTheListTheirLookChooses)
{
	HWWall plain = TranslucentWall(0);
	plain.flags &= ~HWF_TRANSLUCENT;
	FGameTexture* masked = TexMan.GetGameTexture(Texture("SCNMASK", 64, 128, TexUse_Wall));
	masked->GetTexture()->Masked = true;
	struct Case
	{
		const char* name;
		uint8_t type;
		uint16_t flags;
		bool maskedTexture;
		EDrawListKind expected;
	};
	const Case cases[] = {
		{"translucent", WallMiddle, HWF_TRANSLUCENT, false, DrawList_Translucent},
		{"translucent masked", WallMiddle, HWF_TRANSLUCENT, true, DrawList_Translucent},
		{"sky-hacked middle", WallMiddle, HWF_SKYHACK, true, DrawList_MaskedWallsOffset},
		{"sky-hacked upper", WallUpper, HWF_SKYHACK, false, DrawList_PlainWalls},
		{"masked middle", WallMiddle, 0, true, DrawList_MaskedWalls},
		// A one-sided middle is drawn solid whatever its texture holds.
		{"masked one-sided", WallMiddleOneSided, 0, true, DrawList_PlainWalls},
		{"plain", WallMiddle, 0, false, DrawList_PlainWalls},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		for (HWDrawList& list : di->drawLists) list.Reset();
		HWWall wall = plain;
		wall.type = c.type;
		wall.flags = c.flags;
		wall.texture = c.maskedTexture ? masked : plain.texture;
		di->AddWall(&wall);
		for (int list = 0; list < DrawList_Count; list++)
		{
			EXPECT_EQ(di->drawLists[list].walls.Size(), list == c.expected ? 1u : 0u) << "list " << list;
		}
	}
}

TEST_F(TranslucentSortTest, SpritesAloneDrawByDepthThenSpawnOrder)
{
	struct Item
	{
		float depth;
		int sortIndex;
	};
	const Item items[] = {{100, 3}, {300, 1}, {100, 1}, {200, 2}, {100, 2}};
	const auto order = [&](bool reverse) {
		for (HWDrawList& list : di->drawLists) list.Reset();
		SortNodes.Release(0);
		level.i_compatflags = reverse ? COMPATF_SPRITESORT : decltype(COMPATF_SPRITESORT) {};
		for (const Item& item : items)
		{
			HWSprite sprite;
			sprite.depth = item.depth;
			sprite.sortIndex = item.sortIndex;
			di->AddSprite(&sprite, true);
		}
		HWDrawList& list = di->drawLists[DrawList_Translucent];
		list.Sort(di.get());
		std::vector<std::pair<float, int>> drawn;
		for (SortNode* node = list.sorted; node != nullptr; node = node->equal)
		{
			EXPECT_EQ(node->left, nullptr);
			EXPECT_EQ(node->right, nullptr);
			const HWSprite* sprite = list.sprites[unsigned(list.drawitems[unsigned(node->itemindex)].index)];
			drawn.push_back({sprite->depth, sprite->sortIndex});
		}
		return drawn;
	};
	const std::vector<std::pair<float, int>> farFirst = {{300, 1}, {200, 2}, {100, 1}, {100, 2}, {100, 3}};
	EXPECT_EQ(order(false), farFirst);
	const std::vector<std::pair<float, int>> tiesReversed = {{300, 1}, {200, 2}, {100, 3}, {100, 2}, {100, 1}};
	EXPECT_EQ(order(true), tiesReversed) << "the compatibility bit turns the ties around";
}

TEST_F(TranslucentSortTest, AWallThroughATranslucentPlaneDrawsOnceOnEachSideOfIt)
{
	HWWall wall = TranslucentWall(1);
	HWFlat water = TranslucentFloor(64);
	di->AddFlat(&water, false);
	di->AddWall(&wall);
	ASSERT_EQ(di->drawLists[DrawList_Translucent].Size(), 2u);

	const auto splits = WallSplits();
	// The plane is above the eye: the part above it is farther and drawn
	// first, cut at the plane's height from below.
	const std::vector<std::pair<float, float>> expected = {{64, NoSplit}, {-NoSplit, 64}};
	EXPECT_EQ(splits, expected);
	EXPECT_EQ(di->drawLists[DrawList_Translucent].walls.Size(), 2u) << "the wall was copied, not cut";
}

TEST_F(TranslucentSortTest, CrossingWallsAreCutWhereTheyMeetAndDrawnBackToFront)
{
	// Line 1 runs along x = 256 (the east wall, facing the view); a second
	// wall crosses it at right angles from x = 192 to x = 320 at y = 64.
	HWWall east = TranslucentWall(1);
	HWWall crossing = east;
	crossing.glseg.x1 = 192;
	crossing.glseg.y1 = 64;
	crossing.glseg.x2 = 320;
	crossing.glseg.y2 = 64;
	crossing.glseg.fracLeft = 0;
	crossing.glseg.fracRight = 1;
	crossing.texCoords[UpperLeft].u = crossing.texCoords[LowerLeft].u = 0;
	crossing.texCoords[UpperRight].u = crossing.texCoords[LowerRight].u = 2;
	crossing.viewDistance = 1e9f;
	crossing.vertexCount = 0;
	east.viewDistance = 100;
	di->AddWall(&crossing);
	di->AddWall(&east);
	// A third, far wall makes the east wall the one nearest the middle
	// distance, so that it splits the others.
	HWWall far = east;
	far.glseg.x1 = far.glseg.x2 = 512;
	far.viewDistance = 0;
	di->AddWall(&far);

	HWDrawList& list = di->drawLists[DrawList_Translucent];
	list.Sort(di.get());
	ASSERT_EQ(list.walls.Size(), 4u) << "the crossing wall was cut in two";
	const SortNode* root = list.sorted;
	ASSERT_NE(root, nullptr);
	const HWWall* splitter = list.walls[unsigned(list.drawitems[unsigned(root->itemindex)].index)];
	EXPECT_EQ(splitter->glseg.x1, 256) << "the east wall splits";
	std::set<std::pair<float, float>> pieces;
	for (HWWall* made : list.walls)
	{
		if (made->glseg.y1 == 64 && made->glseg.y2 == 64)
		{
			pieces.insert({made->glseg.x1, made->glseg.x2});
			EXPECT_NE(made->vertexCount, 0u) << "each half gets vertices of its own";
		}
	}
	const std::set<std::pair<float, float>> halves = {{192, 256}, {256, 320}};
	EXPECT_EQ(pieces, halves);
	for (HWWall* made : list.walls)
	{
		if (made->glseg.y1 != 64) continue;
		const float cutU = made->glseg.x1 == 256 ? made->texCoords[UpperLeft].u : made->texCoords[UpperRight].u;
		EXPECT_FLOAT_EQ(cutU, 1) << "the texture meets at the cut";
	}
}

TEST_F(TranslucentSortTest, AModelNearATranslucentPlaneIsDrawnOnBothSides)
{
	HWFlat water = TranslucentFloor(64);
	di->AddFlat(&water, false);
	HWSprite model;
	// Well below the plane: a sprite would only go to the far side.
	model.z1 = 20;
	model.z2 = 0;
	model.modelFrame = reinterpret_cast<FSpriteModelFrame*>(&water);
	HWSprite sprite = model;
	sprite.modelFrame = nullptr;
	di->AddSprite(&model, true);
	di->AddSprite(&sprite, true);

	HWDrawList& list = di->drawLists[DrawList_Translucent];
	list.Sort(di.get());
	EXPECT_EQ(list.sprites.Size(), 3u);
	const SortNode* root = list.sorted;
	ASSERT_NE(root, nullptr);
	ASSERT_EQ(list.drawitems[unsigned(root->itemindex)].rendertype, DrawType_FLAT);
	const auto sideHolds = [&](const SortNode* side) {
		std::vector<bool> models;
		for (const SortNode* node = side; node != nullptr; node = node->equal)
		{
			models.push_back(list.sprites[unsigned(list.drawitems[unsigned(node->itemindex)].index)]->modelFrame != nullptr);
		}
		return models;
	};
	// The plane is above the eye: what lies below it is on the near side.
	EXPECT_EQ(sideHolds(root->left), std::vector<bool>{true});
	EXPECT_EQ(sideHolds(root->right).size(), 2u);
}

} // namespace
