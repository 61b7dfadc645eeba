// Floors: targets from the neighbours and by value, instant floors, the
// texture change at the end, stopping, and the special conversions.
#include <gtest/gtest.h>

#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/floors.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

class FloorTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	// Three rooms in a row: 0 (floor first), 1 (floor middle, tag 1, the
	// mover's), 2 (floor last, texture "FLAT5").
	FLevelLocals* Rooms(int16_t first, int16_t middle, int16_t last)
	{
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[0].floor = first;
		kit->map.sectors[1].floor = middle;
		kit->map.sectors[1].tag = 1;
		kit->map.sectors[2].floor = last;
		kit->map.sectors[2].floorTexture = "FLAT5";
		return kit->Build();
	}

	DFloor* Mover() { return dynamic_cast<DFloor*>(kit->Sector(1)->floordata); }
	double Height() { return kit->Sector(1)->floorplane.ZatPoint(192., 64.); }

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, line_t* line = nullptr)
	{
		return P_ExecuteSpecial(kit->level.get(), special, line, nullptr, false, a0, a1, a2, a3, a4);
	}

	std::unique_ptr<LevelKit> kit;
};

}

TEST_F(FloorTest, TargetsFromNeighboursAndValues)
{
	const struct
	{
		const char* what;
		int special;
		int args[5];
		double destination;
		int direction;
	} cases[] = {
		{ "lower to lowest", 21, { 1, 8 }, -16, -1 },
		{ "lower to nearest", 22, { 1, 8 }, -16, -1 },
		{ "lower to highest, Doom's adjust", 242, { 1, 8, 128 }, 64, -1 },
		{ "lower by value", 20, { 1, 8, 24 }, 8, -1 },
		{ "raise to highest", 24, { 1, 8 }, 64, 1 },
		{ "raise by value times 8", 35, { 1, 8, 2 }, 48, 1 },
		{ "raise to lowest ceiling", 238, { 1, 8 }, 128, 1 },
		{ "generic: up to the next higher", 200, { 1, 8, 0, 3, 8 }, 64, 1 },
		{ "generic: target 7 moves by value", 200, { 1, 8, 16, 7, 8 }, 48, 1 },
		{ "move to value, negative", 37, { 1, 8, 10, 1 }, -10, -1 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_NE(Rooms(-16, 32, 64), nullptr);
		EXPECT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]), 1);
		DFloor* floor = Mover();
		ASSERT_NE(floor, nullptr);
		EXPECT_DOUBLE_EQ(-floor->m_FloorDestDist, c.destination);
		EXPECT_EQ(floor->m_Direction, c.direction);
	}
}

TEST_F(FloorTest, AFloorRunsToItsDestinationAndEnds)
{
	ASSERT_NE(Rooms(-16, 32, 64), nullptr);
	// Doom's "lower floor to highest neighbour": speed 1 a tic, no adjust.
	EXPECT_EQ(Run(242, 1, 8, 128), 1);
	EXPECT_EQ(Run(242, 1, 8, 128), 0) << "the floor is busy";
	kit->RunTics(1);
	EXPECT_DOUBLE_EQ(Height(), 64) << "a destination above a lowering floor is reached at once";
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);

	ASSERT_NE(Rooms(-16, 96, 64), nullptr);
	EXPECT_EQ(Run(242, 1, 16, 128), 1);
	kit->RunTics(15);
	EXPECT_DOUBLE_EQ(Height(), 66);
	kit->RunTics(1);
	EXPECT_DOUBLE_EQ(Height(), 64);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
}

TEST_F(FloorTest, InstantFloorsAndTheTextureChange)
{
	ASSERT_NE(Rooms(-16, 32, 64), nullptr);
	// A destination one step away is reached at once, silently.
	EXPECT_EQ(Run(66, 1, 0, 2), 1);
	EXPECT_TRUE(Mover()->m_Instant);
	kit->RunTics(1);
	EXPECT_DOUBLE_EQ(Height(), 16);

	// Raise to the highest neighbour, the texture of the neighbour at the
	// destination (change 6: numeric model, texture only).
	ASSERT_NE(Rooms(-16, 32, 64), nullptr);
	kit->Sector(2)->SetTexture(sector_t::floor, FTextureID(7));
	kit->Sector(2)->special = 9;
	const FTextureID before = kit->Sector(1)->GetTexture(sector_t::floor);
	EXPECT_EQ(Run(24, 1, 64, 6), 1);
	EXPECT_EQ(Mover()->m_Type, DFloor::genFloorChg);
	kit->RunTics(1);
	EXPECT_EQ(kit->Sector(1)->GetTexture(sector_t::floor), before) << "changed only on arrival";
	kit->RunTics(4);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
	EXPECT_EQ(kit->Sector(1)->GetTexture(sector_t::floor), kit->Sector(2)->GetTexture(sector_t::floor));
	EXPECT_NE(before, kit->Sector(2)->GetTexture(sector_t::floor));
	EXPECT_EQ(kit->Sector(1)->special, 0) << "the texture only";
}

TEST_F(FloorTest, StopsEndCrushersOrEveryFloor)
{
	ASSERT_NE(Rooms(-16, 32, 64), nullptr);
	EXPECT_EQ(Run(21, 1, 8), 1);
	EXPECT_EQ(Run(46, 1), 1);
	EXPECT_NE(Mover(), nullptr) << "only crushers stop";
	EXPECT_EQ(Run(275, 1), 1);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
	EXPECT_EQ(Run(28, 1, 8, 10), 1);
	EXPECT_EQ(Mover()->m_Crush, 10);
	EXPECT_EQ(Run(46, 1), 1);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
}

TEST_F(FloorTest, SpecialsConvertTheirArguments)
{
	const struct
	{
		const char* what;
		int special;
		int args[5];
		DFloor::EFloor type;
		int crush;
	} cases[] = {
		{ "change 6: the neighbour's texture", 24, { 1, 8, 6 }, DFloor::genFloorChg, -1 },
		{ "change 8 is no change", 24, { 1, 8, 8 }, DFloor::floorRaiseToHighest, -1 },
		{ "change -1 is no change", 24, { 1, 8, -1 }, DFloor::floorRaiseToHighest, -1 },
		{ "raise and crush passes 0", 28, { 1, 8, 0 }, DFloor::floorRaiseAndCrush, 0 },
		{ "raise and crush passes -5", 28, { 1, 8, -5 }, DFloor::floorRaiseAndCrush, -5 },
		{ "move to value and crush: 1 is 0", 279, { 1, 8, 40, 1 }, DFloor::floorMoveToValue, 0 },
		{ "move to value and crush: 0 is -2", 279, { 1, 8, 40, 0 }, DFloor::floorMoveToValue, -2 },
		{ "generic with flag 16 crushes", 200, { 1, 8, 0, 1, 8 | 16 }, DFloor::floorRaiseToHighest, 20 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_NE(Rooms(-16, 32, 64), nullptr);
		EXPECT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]), 1);
		DFloor* floor = Mover();
		ASSERT_NE(floor, nullptr);
		EXPECT_EQ(floor->m_Type, c.type);
		EXPECT_EQ(floor->m_Crush, c.crush);
	}
}

TEST_F(FloorTest, LowerFloorAndRaiseCeilingTogether)
{
	// The middle room's ceiling goes to the highest neighbouring ceiling,
	// its floor to the lowest neighbouring floor.
	ASSERT_NE(Rooms(-16, 32, 64), nullptr);
	kit->Sector(2)->ceilingplane.D = 200;
	EXPECT_EQ(Run(251, 1, 8, 8), 1);
	EXPECT_NE(Mover(), nullptr);
	EXPECT_NE(kit->Sector(1)->ceilingdata, nullptr);
	kit->RunTics(80);
	EXPECT_DOUBLE_EQ(Height(), -16);
	EXPECT_DOUBLE_EQ(kit->Sector(1)->ceilingplane.ZatPoint(192., 64.), 200);

	// With 1998 a ceiling that started leaves the floor alone.
	ASSERT_NE(Rooms(-16, 32, 64), nullptr);
	kit->Sector(2)->ceilingplane.D = 200;
	EXPECT_EQ(Run(251, 1, 8, 8, 1998), 1);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
	EXPECT_NE(kit->Sector(1)->ceilingdata, nullptr);
}
