// The floor and ceiling searches through solid 3D floors with the flags that
// restrict them: spawn positions that keep an actor inside a slab, and
// searches that count slabs alone.

#include <gtest/gtest.h>

#include "movement_actors.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/sector_heights.h"

namespace
{

using movementtest::LevelBuilder;

constexpr uint32_t SolidSlab = FF_EXISTS | FF_SOLID | FF_RENDERSIDES | FF_RENDERPLANES;

// Sector 0 (floor 0, ceiling 256) holds a slab from 64 to 96 made from
// sector 1; sector 2 (floor 0, ceiling 256) stands apart without one.
class SlabHeightsTest : public movementtest::MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		map.AddSector(0, 256);
		map.AddSector(64, 96);
		map.AddSector(0, 256);
		map.Box(0, 0, 128, 128, 0);
		map.Box(512, 0, 640, 128, 2);
		map.Finish();
		for (sector_t& sector : map.level.sectors) sector.centerspot = { 64, 64 };
		P_Add3DFloor(&map.level.sectors[0], &map.level.sectors[1], map.Line(0), SolidSlab, 255);
	}

	void TearDown() override
	{
		ClearDynamic3DFloorData(&map.level);
		MovementTest::TearDown();
	}

	sector_t* Slabbed() { return &map.level.sectors[0]; }
	sector_t* Plain() { return &map.level.sectors[2]; }

	LevelBuilder map;
};

TEST_F(SlabHeightsTest, FloorSearchHonoursTheSpawnRestriction)
{
	struct Case
	{
		double z;
		int flags;
		double floor;
	} cases[] = {
		// Within step height below the top: stepped onto, unless only the
		// spawn position counts.
		{ 80, 0, 96 },
		{ 80, FFCF_3DRESTRICT, 0 },
		// Standing on it or above it: the top either way.
		{ 96, 0, 96 },
		{ 96, FFCF_3DRESTRICT, 96 },
		{ 120, FFCF_3DRESTRICT, 96 },
		// Far below: the sector's floor.
		{ 10, 0, 0 },
	};
	for (const Case& c : cases)
	{
		F3DFloor* slab = nullptr;
		sector_t* found = nullptr;
		EXPECT_EQ(NextLowestFloorAt(Slabbed(), 64, 64, c.z, c.flags, 24, &found, &slab), c.floor)
			<< "z " << c.z << " flags " << c.flags;
		EXPECT_EQ(slab != nullptr, c.floor == 96) << "z " << c.z << " flags " << c.flags;
		EXPECT_EQ(found, Slabbed());
	}

	// An actor spawned inside the slab keeps the sector's floor; found again
	// without the restriction it stands on the slab.
	AActor* mobj = Place(map, 64, 64, 16, 80, 8);
	mobj->MaxStepHeight = 24;
	P_FindFloorCeiling(mobj, FFCF_ONLYSPAWNPOS);
	EXPECT_EQ(mobj->floorz, 0);
	P_FindFloorCeiling(mobj, 0);
	EXPECT_EQ(mobj->floorz, 96);
}

TEST_F(SlabHeightsTest, WithoutASlabTheSectorsOwnPlanesBoundEverySearch)
{
	sector_t* found = nullptr;
	EXPECT_EQ(NextLowestFloorAt(Slabbed(), 64, 64, 120, FFCF_ONLY3DFLOORS, 24, &found, nullptr), 96);
	EXPECT_EQ(NextHighestCeilingAt(Slabbed(), 64, 64, 10, 20, FFCF_ONLY3DFLOORS, &found, nullptr), 64);
	// The slab-only flag of line openings does not make the planes vanish:
	// map things are placed with it and must stand on their floor.
	EXPECT_EQ(NextLowestFloorAt(Plain(), 576, 64, 120, FFCF_ONLY3DFLOORS, 24, &found, nullptr), 0);
	EXPECT_EQ(found, Plain());
	EXPECT_EQ(NextHighestCeilingAt(Plain(), 576, 64, 10, 20, FFCF_ONLY3DFLOORS, &found, nullptr), 256);
	EXPECT_EQ(NextLowestFloorAt(Plain(), 576, 64, 120, 0, 24, &found, nullptr), 0);
	EXPECT_EQ(NextHighestCeilingAt(Plain(), 576, 64, 10, 20, 0, &found, nullptr), 256);
}

} // namespace
