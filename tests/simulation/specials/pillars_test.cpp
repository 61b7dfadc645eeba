// Pillars: floor and ceiling timed to meet (or part) together, the state of
// the sector each kind needs, and a plane that arrives early waiting for
// the other.
#include <gtest/gtest.h>

#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/pillars.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

class PillarTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	// Three rooms; the middle one (tag 1) has the given planes, the others
	// floor 0 and ceiling 128 (room 2's floor at lowFloor).
	FLevelLocals* Rooms(int16_t floor, int16_t ceiling, int16_t lowFloor = 0)
	{
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[1].floor = floor;
		kit->map.sectors[1].ceiling = ceiling;
		kit->map.sectors[1].tag = 1;
		kit->map.sectors[2].floor = lowFloor;
		level = kit->Build();
		return level;
	}

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0)
	{
		return P_ExecuteSpecial(level, special, nullptr, nullptr, false, a0, a1, a2, a3, a4);
	}

	DPillar* Pillar() { return dynamic_cast<DPillar*>(kit->Sector(1)->floordata); }
	double Floor() { return kit->Sector(1)->floorplane.ZatPoint(192., 64.); }
	double Ceiling() { return kit->Sector(1)->ceilingplane.ZatPoint(192., 64.); }

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
};

}

TEST_F(PillarTest, BuildingMeetsWhereTheWaysSay)
{
	const struct
	{
		const char* what;
		int height;
		double floorSpeed, ceilingSpeed, meet;
		int tics;
	} cases[] = {
		{ "half way", 0, 2, 2, 64, 32 },
		{ "floor 96 up", 96, 2, 2 * 32 / 96., 96, 48 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_NE(Rooms(0, 128), nullptr);
		ASSERT_EQ(Run(29, 1, 16, c.height), 1);
		DPillar* pillar = Pillar();
		ASSERT_NE(pillar, nullptr);
		EXPECT_EQ(kit->Sector(1)->ceilingdata, pillar);
		EXPECT_DOUBLE_EQ(pillar->m_FloorSpeed, c.floorSpeed);
		EXPECT_DOUBLE_EQ(pillar->m_CeilingSpeed, c.ceilingSpeed);
		kit->RunTics(c.tics - 1);
		EXPECT_LT(Floor(), c.meet);
		EXPECT_GT(Ceiling(), c.meet);
		kit->RunTics(1);
		EXPECT_DOUBLE_EQ(Floor(), c.meet);
		EXPECT_DOUBLE_EQ(Ceiling(), c.meet);
		EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
		EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr);
		EXPECT_EQ(Run(29, 1, 16, 0), 0) << "a closed sector builds no pillar";
	}
}

TEST_F(PillarTest, OpeningNeedsAClosedSectorAndGoesToTheNeighbours)
{
	ASSERT_NE(Rooms(0, 128), nullptr);
	EXPECT_EQ(Run(30, 1, 8), 0) << "only a closed pillar opens";

	// Closed at 64; the lowest neighbouring floor is -32 (room 2), the
	// highest ceiling 128: ways of 96 and 64.
	ASSERT_NE(Rooms(64, 64, -32), nullptr);
	ASSERT_EQ(Run(30, 1, 8), 1);
	DPillar* pillar = Pillar();
	ASSERT_NE(pillar, nullptr);
	EXPECT_DOUBLE_EQ(pillar->m_FloorSpeed, 1);
	EXPECT_DOUBLE_EQ(pillar->m_CeilingSpeed, 64 / 96.);
	kit->RunTics(96);
	EXPECT_DOUBLE_EQ(Floor(), -32);
	EXPECT_DOUBLE_EQ(Ceiling(), 128);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);

	// Given ways of 16 down and 32 up.
	ASSERT_NE(Rooms(64, 64), nullptr);
	ASSERT_EQ(Run(30, 1, 8, 16, 32), 1);
	kit->RunTics(32);
	EXPECT_DOUBLE_EQ(Floor(), 48);
	EXPECT_DOUBLE_EQ(Ceiling(), 96);

	// Neighbours at the closed height give two ways of nothing: both
	// planes take the speed and the pillar ends on its first tic.
	kit.reset();
	kit = std::make_unique<LevelKit>();
	kit->map.chain(3, 128, 0, {}, true);
	for (auto& sector : kit->map.sectors)
	{
		sector.floor = 64;
		sector.ceiling = 64;
	}
	kit->map.sectors[1].tag = 1;
	level = kit->Build();
	ASSERT_NE(level, nullptr);
	ASSERT_EQ(Run(30, 1, 8), 1);
	pillar = Pillar();
	ASSERT_NE(pillar, nullptr);
	EXPECT_EQ(pillar->m_FloorSpeed, 1);
	EXPECT_EQ(pillar->m_CeilingSpeed, 1);
	kit->RunTics(1);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
	EXPECT_EQ(Floor(), 64);
}

TEST_F(PillarTest, APlaneThatArrivedWaitsForTheOther)
{
	ASSERT_NE(Rooms(0, 128), nullptr);
	ASSERT_EQ(Run(29, 1, 8, 0), 1);
	DPillar* pillar = Pillar();
	ASSERT_NE(pillar, nullptr);
	// The floor gets there in one tic, the ceiling takes 64.
	pillar->m_FloorSpeed = 100;
	kit->RunTics(1);
	EXPECT_DOUBLE_EQ(Floor(), 64);
	kit->RunTics(62);
	EXPECT_EQ(Pillar(), pillar) << "still running for the ceiling";
	EXPECT_DOUBLE_EQ(Floor(), 64) << "the arrived floor stays";
	EXPECT_DOUBLE_EQ(Ceiling(), 65);
	kit->RunTics(1);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
	EXPECT_DOUBLE_EQ(Ceiling(), 64);

	// A crushing pillar passes its crush and rule on.
	ASSERT_NE(Rooms(0, 128), nullptr);
	ASSERT_EQ(Run(94, 1, 8, 0, 10, 2), 1);
	EXPECT_EQ(Pillar()->m_Crush, 10);
	EXPECT_TRUE(Pillar()->m_HexenCrush);
}
