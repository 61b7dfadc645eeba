// Lifts: the down-wait-up cycle, the low end never above the floor, stasis
// and restart of perpetual lifts, the special conversions, and a lift of
// freedoom's MAP01.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "level/gamedefs/game_info.h"
#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/doors.h"
#include "simulation/specials/movers/linked_sectors.h"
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
		gameinfo.gametype = savedGame;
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
	int savedGame = gameinfo.gametype;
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

TEST_F(PlatformTest, ABlockedLiftGoesBackUpWaitsAndComesDownAgain)
{
	// The lift (room 1, floor -64) mirrors its floor into room 2: while
	// the lift comes down, room 2's floor rises into a tall thing there.
	kit = std::make_unique<LevelKit>();
	kit->map.chain(3, 128, 0, {}, true);
	kit->map.sectors[1].floor = -64;
	kit->map.sectors[1].tag = 1;
	FLevelLocals* level = kit->Build();
	ASSERT_NE(level, nullptr);
	ChainNodes(*kit, 3, 128);
	kit->Sector(1)->e->FloorLinks.Push({ kit->Sector(2), LINK_FLOOR | LINK_FLOORMIRROR });
	ASSERT_EQ(Run(64, 1, 32, 5), 1);
	DPlat* lift = Lift();
	ASSERT_NE(lift, nullptr);
	kit->RunTics(16);
	ASSERT_EQ(lift->m_Status, DPlat::waiting) << "up at the highest neighbour";
	ASSERT_DOUBLE_EQ(kit->Sector(2)->floorplane.ZatPoint(320., 64.), -64);
	PClassActor* tall = Derive("LiftBlock");
	Defaults(tall)->flags |= MF_SOLID | MF_SHOOTABLE;
	Defaults(tall)->radius = 16;
	Defaults(tall)->Height = 170;
	AActor* block = kit->Place(tall, 2, 320, 64);
	ASSERT_NE(block, nullptr);
	// It has no states to run: in a list the tics pass by, it stays.
	block->ChangeStatNum(1);

	std::vector<DPlat::EPlatState> seen;
	for (int tic = 0; tic < 60 && Lift() != nullptr; tic++)
	{
		kit->RunTics(1);
		if (Lift() != nullptr && (seen.empty() || seen.back() != lift->m_Status)) seen.push_back(lift->m_Status);
		ASSERT_LE(kit->Sector(2)->floorplane.ZatPoint(320., 64.), 128 - 170) << "the thing is never crushed";
	}
	const std::vector<DPlat::EPlatState> expected = { DPlat::waiting, DPlat::down, DPlat::up, DPlat::waiting, DPlat::down };
	ASSERT_GE(seen.size(), expected.size());
	EXPECT_EQ(std::vector<DPlat::EPlatState>(seen.begin(), seen.begin() + 5), expected);
}

TEST_F(PlatformTest, TogglesFlipAndLockedLiftsStayBusy)
{
	ASSERT_NE(Hall(64), nullptr);
	ASSERT_EQ(Run(231, 1), 1);
	DPlat* toggle = Lift();
	ASSERT_NE(toggle, nullptr);
	EXPECT_EQ(toggle->m_Crush, 10);
	kit->RunTics(1);
	EXPECT_DOUBLE_EQ(LiftFloor(), 128) << "a toggle's low end is the lowest ceiling point";
	EXPECT_EQ(toggle->m_Status, DPlat::in_stasis);
	EXPECT_EQ(Run(231, 1), 1);
	EXPECT_EQ(toggle->m_Status, DPlat::up) << "the other way from its last travel";
	kit->RunTics(1);
	EXPECT_DOUBLE_EQ(LiftFloor(), 64);
	EXPECT_EQ(Run(231, 1), 1);
	EXPECT_EQ(toggle->m_Status, DPlat::down);

	// Kind 12 keeps the floor busy once it arrived.
	ASSERT_NE(Hall(-64), nullptr);
	ASSERT_EQ(Run(228, 1, 64, 2), 1);
	EXPECT_EQ(Lift()->m_Type, DPlat::platRaiseAndStayLockout);
	kit->RunTics(10);
	EXPECT_EQ(kit->Sector(1)->floordata, nullptr);
	EXPECT_DOUBLE_EQ(LiftFloor(), 0);
	EXPECT_NE(kit->Sector(1)->planes[sector_t::floor].Flags & 2, 0);
	EXPECT_EQ(Run(20, 1, 8, 8), 0) << "no floor starts on a locked floor";
	EXPECT_EQ(Run(62, 1, 8, 8), 0);

	const struct
	{
		int game, lockout;
		DPlat::EPlatType type;
	} lockouts[] = {
		{ GAME_Heretic, 0, DPlat::platRaiseAndStayLockout },
		{ GAME_Doom, 0, DPlat::platRaiseAndStay },
		{ GAME_Heretic, 1, DPlat::platRaiseAndStay },
		{ GAME_Doom, 2, DPlat::platRaiseAndStayLockout },
	};
	for (const auto& c : lockouts)
	{
		SCOPED_TRACE(c.lockout);
		ASSERT_NE(Hall(-64), nullptr);
		gameinfo.gametype = c.game;
		ASSERT_EQ(Run(228, 1, 64, c.lockout), 1);
		EXPECT_EQ(Lift()->m_Type, c.type);
	}
}

TEST_F(PlatformTest, KindsOutsideTheTableStartNothing)
{
	ASSERT_NE(Hall(64), nullptr);
	for (const int kind : { 13, -1 })
	{
		EXPECT_FALSE(EV_DoPlat(kit->level.get(), 1, nullptr, DPlat::EPlatType(kind), 0, 1, 0, 0, 0)) << kind;
		EXPECT_EQ(kit->Sector(1)->floordata, nullptr) << kind;
	}
}

TEST_F(PlatformTest, PerpetualLiftsStartByTheGameRandomSequence)
{
	auto firstMoves = [&]() {
		std::vector<DPlat::EPlatState> moves;
		for (uint32_t seed = 1; seed <= 8; seed++)
		{
			Hall(64);
			LevelKit::Seed(seed);
			EXPECT_EQ(Run(60, 1, 32, 10), 1);
			moves.push_back(Lift() != nullptr ? Lift()->m_Status : DPlat::in_stasis);
		}
		return moves;
	};
	const std::vector<DPlat::EPlatState> first = firstMoves();
	EXPECT_EQ(firstMoves(), first) << "the same seed starts the same way";
	EXPECT_NE(std::count(first.begin(), first.end(), DPlat::up), 0);
	EXPECT_NE(std::count(first.begin(), first.end(), DPlat::down), 0);
}

TEST_F(PlatformTest, DoorsKeepTheirBottomOverLiftsButFollowFloors)
{
	const struct
	{
		const char* what;
		int special;
		int args[3];
		double bottom;
	} cases[] = {
		{ "lift", 62, { 1, 32, 10 }, 64 },
		{ "stone lift", 206, { 1, 32, 10 }, 64 },
		{ "floor", 20, { 1, 32, 24 }, 40 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_NE(Hall(64), nullptr);
		ASSERT_EQ(Run(12, 1, 16, 150), 1);
		auto* door = dynamic_cast<DDoor*>(kit->Sector(1)->ceilingdata);
		ASSERT_NE(door, nullptr);
		ASSERT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2]), 1);
		kit->RunTics(10);
		EXPECT_LT(LiftFloor(), 64);
		EXPECT_DOUBLE_EQ(door->m_BotDist, c.bottom);
	}
}
