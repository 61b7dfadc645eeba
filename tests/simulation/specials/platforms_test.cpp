// Lifts: the down-wait-up cycle, the low end never above the floor, stasis
// and restart of perpetual lifts, the special conversions, and a lift of
// freedoom's MAP01.
#include <gtest/gtest.h>

#include "objects/thinker_iterator.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/platforms.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

class PlatformTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	// A hall (sector 0, floor 0) beside a lift (sector 1, tag 1) whose floor
	// is at liftFloor.
	FLevelLocals* Hall(int16_t liftFloor)
	{
		kit = std::make_unique<LevelKit>();
		kit->map.chain(2, 128, 0, {}, true);
		kit->map.sectors[1].floor = liftFloor;
		kit->map.sectors[1].tag = 1;
		return kit->Build();
	}

	DPlat* Lift() { return dynamic_cast<DPlat*>(kit->Sector(1)->floordata); }
	double LiftFloor() { return kit->Sector(1)->floorplane.ZatPoint(64., 64.); }

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0)
	{
		return P_ExecuteSpecial(kit->level.get(), special, nullptr, nullptr, false, a0, a1, a2, a3, a4);
	}

	std::unique_ptr<LevelKit> kit;
};

}

TEST_F(PlatformTest, DownWaitUpStayLowersWaitsAndComesBack)
{
	ASSERT_NE(Hall(64), nullptr);
	// Speed 4 a tic, a wait of 10 tics, a lip of 8 above the hall's floor.
	EXPECT_EQ(Run(62, 1, 32, 10), 1);
	DPlat* lift = Lift();
	ASSERT_NE(lift, nullptr);
	EXPECT_EQ(lift->m_Status, DPlat::down);
	EXPECT_EQ(Run(62, 1, 32, 10), 0) << "the floor is busy";
	kit->RunTics(14);
	EXPECT_DOUBLE_EQ(LiftFloor(), 8);
	EXPECT_EQ(lift->m_Status, DPlat::waiting);
	kit->RunTics(10);
	EXPECT_EQ(lift->m_Status, DPlat::up);
	kit->RunTics(14);
	EXPECT_DOUBLE_EQ(LiftFloor(), 64);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr) << "a one-shot lift ends at its top";
}

TEST_F(PlatformTest, ALowestNeighbourAboveTheFloorKeepsTheLiftWhereItIs)
{
	ASSERT_NE(Hall(-64), nullptr);
	EXPECT_EQ(Run(206, 1, 32, 5, 8), 1);
	kit->RunTics(1);
	EXPECT_DOUBLE_EQ(LiftFloor(), -64) << "the low end is the floor itself";
	kit->RunTics(10);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr) << "it waited and ended";
	EXPECT_DOUBLE_EQ(LiftFloor(), -64);
}

TEST_F(PlatformTest, PerpetualLiftsRestInStasisAndRestart)
{
	ASSERT_NE(Hall(64), nullptr);
	EXPECT_EQ(Run(61, 7), 1) << "Plat_Stop answers 1 whatever it found";
	EXPECT_EQ(Run(60, 1, 32, 10), 1);
	DPlat* lift = Lift();
	ASSERT_NE(lift, nullptr);
	kit->RunTics(1);
	const DPlat::EPlatState moving = lift->m_Status;
	EXPECT_EQ(Run(61, 1, 1), 1);
	EXPECT_EQ(lift->m_Status, DPlat::in_stasis);
	const double stopped = LiftFloor();
	kit->RunTics(5);
	EXPECT_DOUBLE_EQ(LiftFloor(), stopped) << "stasis holds the floor";
	EXPECT_EQ(Run(60, 1, 32, 10), 0) << "restarted, but no new lift on the busy floor";
	EXPECT_EQ(lift->m_Status, moving) << "restarted as it was";
	EXPECT_EQ(Run(61, 1, 2), 1);
	kit->RunTics(1);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr) << "removed";
}

TEST_F(PlatformTest, SpecialsPickTheirKinds)
{
	const struct
	{
		int special;
		int args[5];
		DPlat::EPlatType type;
		double low, high;
	} cases[] = {
		{ 206, { 1, 16, 0, 16, 1 }, DPlat::platDownWaitUpStayStone, 16, 64 },
		{ 203, { 1, 16, 0, 0, 4 }, DPlat::platUpByValue, 64, 96 },
		{ 203, { 1, 16, 0, 5, 4 }, DPlat::platUpByValue, 64, 96 },
		{ 203, { 1, 16, 0, 1, 0 }, DPlat::platDownWaitUpStay, 0, 64 },
		{ 64, { 1, 16, 0 }, DPlat::platUpWaitDownStay, 64, 64 },
		{ 63, { 1, 16, 0, 2 }, DPlat::platDownByValue, 48, 64 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.special);
		ASSERT_NE(Hall(64), nullptr);
		EXPECT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]), 1);
		DPlat* lift = Lift();
		ASSERT_NE(lift, nullptr);
		EXPECT_EQ(lift->m_Type, c.type);
		// Plane distances of a flat floor are minus its height.
		EXPECT_DOUBLE_EQ(-lift->m_Low, c.low);
		EXPECT_DOUBLE_EQ(-lift->m_High, c.high);
	}
}

TEST_F(PlatformTest, FreedoomMap01LiftLowersAndReturns)
{
	kit = std::make_unique<LevelKit>();
	FLevelLocals* level = kit->LoadFreedoom("freedoom2.wad", "MAP01");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	// The walk-over lift line of the map: its special and tag as the map's
	// translation gave them.
	line_t* liftLine = nullptr;
	for (line_t& line : level->lines)
	{
		if (line.special == 206 && line.args[0] != 0) liftLine = &line;
	}
	ASSERT_NE(liftLine, nullptr) << "MAP01 has lifts";
	EXPECT_EQ(P_ExecuteSpecial(level, liftLine->special, liftLine, nullptr, false, liftLine->args[0],
				  liftLine->args[1], liftLine->args[2], liftLine->args[3], liftLine->args[4]),
		1);
	TThinkerIterator<DPlat> it(level);
	DPlat* lift = it.Next();
	ASSERT_NE(lift, nullptr);
	sector_t* sector = lift->m_Sector;
	const double top = sector->floorplane.D;
	kit->RunTics(35 * 6);
	EXPECT_EQ(sector->floordata, nullptr) << "down, a wait, up and done";
	EXPECT_DOUBLE_EQ(sector->floorplane.D, top);
}
