// Staircases and donuts: step heights and arrival tics with their pauses,
// the stair locks, resets, synchronised and special-following stairs, the
// donut's pool and pillar, and a donut of freedoom's MAP05.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/floors.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "textures/textures.h"

using namespace testsupport;

namespace
{

class StairTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	// Four rooms in a row at floor 0 with one floor texture, the first
	// tagged 1; each joining line faces the next room.
	FLevelLocals* Rooms(int count = 4)
	{
		// The old kit goes first: its end unhooks the recorder.
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(count, 128, 0, {}, true);
		kit->map.sectors[0].tag = 1;
		return kit->Build();
	}

	double Floor(int sector) { return kit->Sector(sector)->floorplane.ZatPoint(kit->Sector(sector)->centerspot.X, 64.); }
	int Lock(int sector) { return kit->Sector(sector)->stairlock; }

	std::unique_ptr<LevelKit> kit;
};

}

TEST_F(StairTest, StepsRiseWithPausesAndUnlockWhenTheLastArrives)
{
	FLevelLocals* level = Rooms();
	ASSERT_TRUE(EV_BuildStairs(level, 1, DFloor::buildUp, nullptr, 8, 1, 10, 0, 0, 0));
	std::vector<int> arrived(4, 0);
	std::vector<int> locksAt61;
	for (int tic = 1; tic <= 62; tic++)
	{
		kit->RunTics(1);
		for (int s = 0; s < 4; s++)
		{
			if (arrived[size_t(s)] == 0 && kit->Sector(s)->floordata == nullptr) arrived[size_t(s)] = tic;
		}
		if (tic == 61)
		{
			for (int s = 0; s < 4; s++) locksAt61.push_back(Lock(s));
		}
	}
	EXPECT_EQ(arrived, (std::vector<int>{ 8, 26, 44, 62 }));
	for (int s = 0; s < 4; s++) EXPECT_EQ(Floor(s), 8. * (s + 1)) << s;
	EXPECT_EQ(locksAt61, (std::vector<int>{ 0, -1, -1, -2 }));
	for (int s = 0; s < 4; s++) EXPECT_EQ(Lock(s), 0) << s;
	EXPECT_EQ(kit->Sector(0)->nextsec, 1);
	EXPECT_EQ(kit->Sector(3)->prevsec, 2);
	EXPECT_EQ(kit->Sector(0)->prevsec, -1);

	EXPECT_FALSE(EV_BuildStairs(level, 1, DFloor::buildUp, nullptr, 8, 0, 10, 0, 0, 0)) << "speed 0";
}

TEST_F(StairTest, StepsReturnAfterTheirReset)
{
	FLevelLocals* level = Rooms();
	ASSERT_TRUE(EV_BuildStairs(level, 1, DFloor::buildUp, nullptr, 8, 1, 10, 40, 0, 0));
	kit->RunTics(39);
	for (int s = 0; s < 4; s++)
	{
		auto* step = static_cast<DFloor*>(kit->Sector(s)->floordata);
		ASSERT_NE(step, nullptr) << s;
		EXPECT_NE(step->m_Type, DFloor::resetStair) << s;
	}
	kit->RunTics(1);
	for (int s = 0; s < 4; s++)
	{
		auto* step = static_cast<DFloor*>(kit->Sector(s)->floordata);
		ASSERT_NE(step, nullptr) << s;
		EXPECT_EQ(step->m_Type, DFloor::resetStair) << s;
		EXPECT_EQ(step->m_Direction, -1) << s;
	}
	kit->RunTics(200);
	for (int s = 0; s < 4; s++)
	{
		EXPECT_EQ(Floor(s), 0) << s;
		EXPECT_EQ(kit->Sector(s)->floordata, nullptr) << s;
		EXPECT_EQ(Lock(s), 0) << s;
	}

	// Without a reset nothing comes back.
	level = Rooms();
	ASSERT_TRUE(EV_BuildStairs(level, 1, DFloor::buildUp, nullptr, 8, 1, 10, 0, 0, 0));
	kit->RunTics(300);
	for (int s = 0; s < 4; s++) EXPECT_EQ(Floor(s), 8. * (s + 1)) << s;
}

TEST_F(StairTest, SynchronisedAndSpecialFollowingStairs)
{
	// Synchronised: every step arrives on the same tic.
	FLevelLocals* level = Rooms();
	ASSERT_TRUE(EV_BuildStairs(level, 1, DFloor::buildUp, nullptr, 8, 1, 0, 0, 0, 2));
	for (int s = 1; s < 4; s++)
	{
		EXPECT_DOUBLE_EQ(static_cast<DFloor*>(kit->Sector(s)->floordata)->m_Speed, s + 1.) << s;
	}
	// A step size of 0 keeps the plain speed rather than dividing by it.
	level = Rooms();
	ASSERT_TRUE(EV_BuildStairs(level, 1, DFloor::buildUp, nullptr, 0, 1, 0, 0, 0, 2));
	for (int s = 0; s < 4; s++)
	{
		auto* step = static_cast<DFloor*>(kit->Sector(s)->floordata);
		ASSERT_NE(step, nullptr) << s;
		EXPECT_EQ(step->m_Speed, 1.) << s;
	}

	// Following specials 26 and 27 across textures; a busy step is passed
	// over and still counts a step of height.
	level = Rooms();
	const int specials[] = { 0, 26, 27, 26 };
	for (int s = 0; s < 4; s++) kit->Sector(s)->special = specials[s];
	kit->Sector(2)->stairlock = 5;
	ASSERT_TRUE(EV_BuildStairs(level, 1, DFloor::buildDown, nullptr, 8, 1, 0, 0, 0, 1));
	EXPECT_NE(kit->Sector(1)->floordata, nullptr);
	EXPECT_EQ(kit->Sector(2)->floordata, nullptr);
	auto* last = static_cast<DFloor*>(kit->Sector(3)->floordata);
	ASSERT_NE(last, nullptr);
	EXPECT_DOUBLE_EQ(-last->m_FloorDestDist, -32) << "four steps down";
	EXPECT_EQ(kit->Sector(3)->prevsec, 1) << "the last step that moved";
	EXPECT_EQ(kit->Sector(2)->nextsec, 3);
}

TEST_F(StairTest, DonutPoolAndPillar)
{
	// Pillar (sector 0) in the middle; pool (1) around it; the outer room
	// (2) at 0 with texture FLAT5. The pillar's first line faces the pool.
	auto build = [&](bool poolBusy, bool compat) {
		// The old kit goes first: its end unhooks the recorder.
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[0].floor = 64;
		kit->map.sectors[0].tag = 1;
		kit->map.sectors[1].floor = -24;
		kit->map.sectors[2].floorTexture = "FLAT5";
		FLevelLocals* level = kit->Build();
		if (compat) level->i_compatflags2 |= 0x2;
		if (poolBusy) CreateFloor(level, kit->Sector(1), DFloor::floorRaiseByValue, nullptr, 1, 8, -1, 0, false, false);
		return level;
	};
	FLevelLocals* level = build(false, false);
	// The chain's first line is the pillar room's west wall: one-sided, so
	// nothing is made.
	EXPECT_TRUE(EV_DoDonut(level, 1, nullptr, 0.5, 0.5));
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
	EXPECT_EQ(kit->Sector(0)->floordata, nullptr);

	// The pillar's first line made the joining line: the donut runs.
	for (const bool busy : { false, true })
	{
		for (const bool compat : { false, true })
		{
			SCOPED_TRACE(std::to_string(busy) + " " + std::to_string(compat));
			level = build(busy, compat);
			sector_t* pillar = kit->Sector(0);
			for (int i = 0; i < pillar->LinesCount; i++)
			{
				if (pillar->Lines[i]->backsector != nullptr) std::swap(pillar->Lines[0], pillar->Lines[i]);
			}
			// As in a drawn donut, the pool's first line with a back sector
			// has the outer room behind it.
			sector_t* pool = kit->Sector(1);
			for (int i = 0; i < pool->LinesCount; i++)
			{
				if (pool->Lines[i]->backsector == kit->Sector(2)) std::swap(pool->Lines[0], pool->Lines[i]);
			}
			EXPECT_TRUE(EV_DoDonut(level, 1, nullptr, 0.5, 0.5));
			const bool made = !busy || compat;
			EXPECT_EQ(pillar->floordata != nullptr, made);
			if (!made) continue;
			kit->RunTics(300);
			EXPECT_EQ(kit->Sector(1)->floorplane.ZatPoint(192., 64.), 0);
			EXPECT_EQ(pillar->floorplane.ZatPoint(64., 64.), 0);
			EXPECT_EQ(kit->Sector(1)->GetTexture(sector_t::floor), kit->Sector(2)->GetTexture(sector_t::floor));
		}
	}
}

TEST_F(StairTest, FreedoomMap05Donut)
{
	kit = std::make_unique<LevelKit>();
	FLevelLocals* level = kit->LoadFreedoom("freedoom2.wad", "MAP05");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	ASSERT_GT(level->lines.Size(), 345u);
	sector_t* pool = kit->Sector(53);
	sector_t* pillar = kit->Sector(54);
	ASSERT_TRUE(EV_DoDonut(level, 4, kit->Line(345), 0.5, 0.5));
	ASSERT_NE(pool->floordata, nullptr);
	ASSERT_NE(pillar->floordata, nullptr);
	// The outer floor's texture ("GRASS1"), which the pool takes on arrival.
	const FTextureID outer = static_cast<DFloor*>(pool->floordata)->m_Texture;
	auto poolHeight = [&] { return -pool->floorplane.D / pool->floorplane.normal.Z; };
	auto pillarHeight = [&] { return -pillar->floorplane.D / pillar->floorplane.normal.Z; };
	EXPECT_EQ(poolHeight(), -24);
	EXPECT_EQ(pillarHeight(), 128);
	kit->RunTics(47);
	EXPECT_NE(pool->floordata, nullptr);
	kit->RunTics(1);
	EXPECT_EQ(poolHeight(), 0) << "48 tics";
	EXPECT_EQ(pool->floordata, nullptr);
	EXPECT_EQ(pool->special, 0);
	EXPECT_EQ(pool->GetTexture(sector_t::floor), outer);
	kit->RunTics(207);
	EXPECT_NE(pillar->floordata, nullptr);
	kit->RunTics(1);
	EXPECT_EQ(pillarHeight(), 0) << "256 tics";
	EXPECT_EQ(pillar->floordata, nullptr);
}

TEST_F(StairTest, FreedoomMap15StaircaseRises)
{
	kit.reset();
	kit = std::make_unique<LevelKit>();
	FLevelLocals* level = kit->LoadFreedoom("freedoom2.wad", "MAP15");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	// The map's switch of Doom type 7 (line 4201), translated to
	// Stairs_BuildUpDoom.
	line_t* stairsLine = nullptr;
	for (line_t& line : level->lines)
	{
		if (line.special == 217) stairsLine = &line;
	}
	ASSERT_NE(stairsLine, nullptr);
	const int tag = stairsLine->args[0];
	ASSERT_NE(tag, 0);
	std::vector<double> before;
	for (const sector_t& sector : level->sectors) before.push_back(sector.floorplane.ZatPoint(sector.centerspot.X, sector.centerspot.Y));
	EXPECT_EQ(P_ExecuteSpecial(level, 217, stairsLine, nullptr, false, stairsLine->args[0], stairsLine->args[1],
		stairsLine->args[2], stairsLine->args[3], stairsLine->args[4]), 1);
	int steps = 0;
	for (const sector_t& sector : level->sectors)
	{
		if (sector.floordata != nullptr) steps++;
	}
	EXPECT_GE(steps, 2) << "a staircase of several steps";
	kit->RunTics(35 * 30);
	int raised = 0;
	for (unsigned i = 0; i < level->sectors.Size(); i++)
	{
		const sector_t& sector = level->sectors[i];
		EXPECT_EQ(sector.floordata, nullptr) << i;
		EXPECT_EQ(sector.stairlock, 0) << i;
		const double now = sector.floorplane.ZatPoint(sector.centerspot.X, sector.centerspot.Y);
		if (now != before[i])
		{
			raised++;
			EXPECT_EQ(std::fmod(now - before[i], double(stairsLine->args[2])), 0) << "whole steps, sector " << i;
		}
	}
	EXPECT_EQ(raised, steps);
}

TEST_F(StairTest, RepeatableGenericStairsBuildTheOtherWayNextTime)
{
	FLevelLocals* level = Rooms();
	line_t* line = kit->Line(0);
	line->special = 204;
	line->flags |= ML_REPEAT_SPECIAL;
	const int args[5] = { 1, 8, 8, 1, 0 };
	for (int i = 0; i < 5; i++) line->args[i] = args[i];
	for (const int direction : { 1, -1, 1 })
	{
		SCOPED_TRACE(direction);
		ASSERT_EQ(P_ExecuteSpecial(level, 204, line, nullptr, false, line->args[0], line->args[1], line->args[2],
			line->args[3], line->args[4]), 1);
		auto* first = static_cast<DFloor*>(kit->Sector(0)->floordata);
		ASSERT_NE(first, nullptr);
		EXPECT_EQ(first->m_Direction, direction);
		kit->RunTics(100);
		EXPECT_EQ(kit->Sector(3)->floordata, nullptr) << "the staircase ended";
	}
	EXPECT_EQ(line->args[3], 0) << "flipped three times";
}
