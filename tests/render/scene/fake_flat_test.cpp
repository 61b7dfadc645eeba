// The frame's copies of sectors with a height transfer: what a copy looks
// like from below and above, when a recorded copy is handed back, sectors
// whose ceiling lies below their floor, and the view-area and clip checks.

#include <gtest/gtest.h>

#include <memory>

#include "level/level_locals.h"
#include "render/scene/fake_flat.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

class FakeFlatTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		hw_ClearFakeFlat();
		for (int i = 0; i < 3; i++)
		{
			sectors[i].sectornum = i;
			sectors[i].floorplane.SetAtHeight(0, sector_t::floor);
			sectors[i].ceilingplane.SetAtHeight(128, sector_t::ceiling);
			sectors[i].SetPlaneTexZ(sector_t::floor, 0);
			sectors[i].SetPlaneTexZ(sector_t::ceiling, 128);
			sectors[i].lightlevel = 160;
		}
		water().floorplane.SetAtHeight(32, sector_t::floor);
		water().SetPlaneTexZ(sector_t::floor, 32);
		water().ceilingplane.SetAtHeight(300, sector_t::ceiling);
		water().SetPlaneTexZ(sector_t::ceiling, 300);
		water().lightlevel = 80;
		water().Colormap.FadeColor = 0x000040;
		pool().heightsec = &water();
	}

	void TearDown() override { hw_ClearFakeFlat(); }

	sector_t& pool() { return sectors[0]; }
	sector_t& water() { return sectors[1]; }
	sector_t& other() { return sectors[2]; }

	sector_t sectors[3];
};

TEST_F(FakeFlatTest, CopiesShowTheTransferredPlanes)
{
	sector_t* below = hw_FakeFlat(&pool(), area_below, false);
	ASSERT_NE(below, &pool());
	EXPECT_EQ(below->ceilingplane.ZatPoint(0, 0), 32) << "under the water the surface is the ceiling";
	EXPECT_EQ(below->floorplane.ZatPoint(0, 0), 0);
	EXPECT_EQ(below->lightlevel, 80);
	EXPECT_EQ(below->Colormap.FadeColor, 0x000040u);
	EXPECT_EQ(pool().lightlevel, 160) << "the map itself is never changed";
	EXPECT_EQ(pool().floorplane.ZatPoint(0, 0), 0);

	hw_ClearFakeFlat();
	sector_t* normal = hw_FakeFlat(&pool(), area_normal, false);
	EXPECT_EQ(normal->floorplane.ZatPoint(0, 0), 32);
	EXPECT_EQ(normal->lightlevel, 160);
}

TEST_F(FakeFlatTest, ARecordedCopyIsHandedBackWhateverTheArguments)
{
	sector_t* first = hw_FakeFlat(&pool(), area_below, false);
	sector_t own;
	for (area_t area : { area_normal, area_below, area_above, area_default })
	{
		for (bool back : { false, true })
		{
			EXPECT_EQ(hw_FakeFlat(&pool(), area, back), first);
			EXPECT_EQ(hw_FakeFlat(&pool(), area, back, &own), first);
		}
	}
	hw_ClearFakeFlat();
	sector_t* mine = hw_FakeFlat(&pool(), area_normal, false, &own);
	EXPECT_EQ(mine, &own) << "the caller's copy is filled";
	EXPECT_NE(hw_FakeFlat(&pool(), area_normal, false), &own) << "and never recorded";
}

TEST_F(FakeFlatTest, ACeilingBelowTheFloorIsCopiedForBackSidesOnly)
{
	other().MoreFlags |= 0x200;
	other().Portals[sector_t::floor] = 3;
	EXPECT_EQ(hw_FakeFlat(&other(), area_normal, false), &other());
	sector_t* back = hw_FakeFlat(&other(), area_normal, true);
	ASSERT_NE(back, &other());
	EXPECT_EQ(back->floorplane.ZatPoint(0, 0), 128) << "the floor takes the ceiling's plane";
	EXPECT_EQ(back->Portals[sector_t::floor], 0);
	EXPECT_EQ(hw_FakeFlat(&other(), area_normal, true), back);
	EXPECT_EQ(hw_FakeFlat(&other(), area_normal, false), &other());
}

TEST_F(FakeFlatTest, ATransferToItselfCountsAsNone)
{
	other().heightsec = &other();
	EXPECT_EQ(hw_FakeFlat(&other(), area_below, false), &other());
	other().heightsec = &water();
	other().MoreFlags |= 0x10;
	EXPECT_EQ(hw_FakeFlat(&other(), area_below, false), &other()) << "an ignored transfer";
}

TEST_F(FakeFlatTest, TheViewAreaBehindALine)
{
	vertex_t v1, v2;
	v1.set(0, 0);
	v2.set(64, 0);
	EXPECT_EQ(hw_CheckViewArea(&v1, &v2, &other(), &water()), area_default) << "no transfer behind";
	sector_t low;
	low.floorplane.SetAtHeight(0, sector_t::floor);
	low.ceilingplane.SetAtHeight(20, sector_t::ceiling);
	EXPECT_EQ(hw_CheckViewArea(&v1, &v2, &low, &pool()), area_below);
	EXPECT_EQ(hw_CheckViewArea(&v1, &v2, &other(), &pool()), area_normal);
	EXPECT_EQ(hw_CheckViewArea(&v1, &v2, &pool(), &pool()), area_default) << "a transfer in front too";
}

class ClipCheckTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedSky = skyflatnum;
		wall = TexMan.AddGameTexture(std::make_unique<FGameTexture>("CLIPWALL", ETextureType::Wall));
		sky = TexMan.AddGameTexture(std::make_unique<FGameTexture>("CLIPSKY", ETextureType::Flat));
		skyflatnum = sky;
		v1.set(0, 0);
		v2.set(0, 64);
		line.v1 = &v1;
		line.v2 = &v2;
		side.linedef = &line;
		side.SetTexture(side_t::top, wall);
		side.SetTexture(side_t::bottom, wall);
		for (sector_t* sector : { &front, &door })
		{
			sector->Level = &level;
			sector->floorplane.SetAtHeight(0, sector_t::floor);
		}
		front.ceilingplane.SetAtHeight(128, sector_t::ceiling);
		door.ceilingplane.SetAtHeight(0, sector_t::ceiling);
	}

	void TearDown() override { skyflatnum = savedSky; }

	FLevelLocals level;
	FTextureID savedSky, wall, sky;
	vertex_t v1, v2;
	line_t line;
	side_t side;
	sector_t front, door;
};

TEST_F(ClipCheckTest, ClosedDoorsBlockUnlessSkyOrPortalsShowThrough)
{
	EXPECT_TRUE(hw_CheckClip(&side, &front, &door)) << "a closed door";
	side.SetTexture(side_t::top, FTextureID());
	EXPECT_FALSE(hw_CheckClip(&side, &front, &door)) << "no upper texture, nothing to block with";
	side.SetTexture(side_t::top, wall);

	front.SetTexture(sector_t::ceiling, sky);
	door.SetTexture(sector_t::ceiling, sky);
	EXPECT_FALSE(hw_CheckClip(&side, &front, &door)) << "a closed door between two skies";
	front.SetTexture(sector_t::ceiling, wall);
	door.SetTexture(sector_t::ceiling, wall);

	level.sectorPortals.Resize(2);
	level.sectorPortals[1].mFlags = 0;
	door.Portals[sector_t::floor] = 1;
	EXPECT_FALSE(hw_CheckClip(&side, &front, &door)) << "a plane portal shows through";
	level.sectorPortals[1].mFlags = PORTSF_SKYFLATONLY;
	EXPECT_TRUE(hw_CheckClip(&side, &front, &door)) << "a sky-only portal does not";

	door.ceilingplane.SetAtHeight(100, sector_t::ceiling);
	EXPECT_FALSE(hw_CheckClip(&side, &front, &door)) << "an open door";
}

}
