// The use key: the walk ahead of the user that presses usable lines, passes
// open doorways and stops at walls.
#include <gtest/gtest.h>

#include "world/player.h"
#include "simulation/movement/use_lines.h"
#include "simulation/specials/movers/doors.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

class UseLinesTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		if (user != nullptr) user->player = nullptr;
		kit.reset();
		ActorWorld::TearDown();
	}

	// Rooms 0, 1 and 2 in a row, 128 wide, each line joining two rooms
	// facing the earlier one; closed: the rooms whose ceiling is down.
	FLevelLocals* Rooms(std::initializer_list<int> closed)
	{
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		for (int room : closed) kit->map.sectors[size_t(room)].ceiling = 0;
		FLevelLocals* level = kit->Build();
		user = kit->Place(actor, 0, 100, 64);
		user->player = &player;
		return level;
	}

	// The line whose back is the room.
	line_t* Into(int room)
	{
		for (line_t& line : kit->level->lines)
		{
			if (line.backsector == kit->Sector(room)) return &line;
		}
		return nullptr;
	}

	bool Use(double reach, bool& foundline)
	{
		foundline = false;
		return P_UseTraverse(user, DVector2(100, 64), DVector2(100 + reach, 64), foundline);
	}

	std::unique_ptr<LevelKit> kit;
	AActor* user = nullptr;
	player_t player;
};

}

TEST_F(UseLinesTest, AUsableLineAheadIsPressed)
{
	ASSERT_NE(Rooms({ 1 }), nullptr);
	line_t* door = Into(1);
	ASSERT_NE(door, nullptr);
	door->special = 11;
	door->args[1] = 16;
	door->activation = SPAC_Use;
	bool foundline;
	EXPECT_TRUE(Use(64, foundline));
	EXPECT_FALSE(foundline);
	EXPECT_NE(dynamic_cast<DDoor*>(kit->Sector(1)->ceilingdata), nullptr) << "the door behind the line opens";
	EXPECT_FALSE(Use(16, foundline)) << "out of reach nothing is met";
}

TEST_F(UseLinesTest, AUseGoesThroughAnOpenDoorwayToTheSwitchBehind)
{
	ASSERT_NE(Rooms({ 2 }), nullptr);
	line_t* door = Into(2);
	door->special = 11;
	door->args[1] = 16;
	door->activation = SPAC_Use;
	bool foundline;
	EXPECT_TRUE(Use(200, foundline));
	EXPECT_TRUE(foundline) << "the open doorway was passed";
	EXPECT_NE(kit->Sector(2)->ceilingdata, nullptr);
}

TEST_F(UseLinesTest, BackOnlyLinesAndWalls)
{
	ASSERT_NE(Rooms({}), nullptr);
	line_t* line = Into(1);
	line->special = 11;
	line->args[1] = 16;
	line->activation = SPAC_UseBack;
	bool foundline;
	// From the front the line is a plain open line: passed, nothing run.
	EXPECT_FALSE(Use(64, foundline));
	EXPECT_TRUE(foundline);
	EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr);
	// Used from behind it runs.
	user->pos = TVector3<double>(150, 64, 0);
	EXPECT_TRUE(P_UseTraverse(user, DVector2(150, 64), DVector2(100, 64), foundline));
	EXPECT_NE(kit->Sector(1)->ceilingdata, nullptr);

	// No way ahead: the far wall of the last room; an open line is a way.
	EXPECT_TRUE(P_NoWayTraverse(user, DVector2(350, 64), DVector2(420, 64)));
	EXPECT_FALSE(P_NoWayTraverse(user, DVector2(200, 64), DVector2(300, 64)));
}
