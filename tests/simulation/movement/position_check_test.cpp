// Position checking: the thing pass, the line pass and the location test.

#include <gtest/gtest.h>

#include <vector>

#include "movement_actors.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"
#include "simulation/specials/actions/line_activation.h"

namespace
{

using movementtest::ActivatedBy;
using movementtest::LevelBuilder;
using movementtest::LineRun;
using movementtest::LineRunEffect;
using movementtest::LineRuns;
using movementtest::RecordLineRun;

std::vector<AActor*>& Damaged = testsupport::DamagedTargets;
std::vector<AActor*> Touched;

// The things' "Touch": the touched item is recorded.
int RecordTouch(VMValue* params, int, VMReturn*, int)
{
	Touched.push_back(static_cast<AActor*>(params[0].a));
	return 0;
}


class PositionCheckTest : public movementtest::MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		Damaged.clear();
		Touched.clear();
		LineRuns.Clear();
		RecordedSpecialHook = RecordLineRun;
		OverrideThingDamage(testsupport::RecordDamagedTarget);
		hooks->Install(actor, "Touch", RecordTouch);
		hooks->Install(thingClass, "Touch", RecordTouch);
	}

	void TearDown() override
	{
		RecordedSpecialHook = nullptr;
		for (auto& player : players) player = player_t();
		specialhits.Clear();
		portalhits.Clear();
		MovementTest::TearDown();
	}

	AActor* Put(LevelBuilder& map, double x, double y, double radius = 16, double z = 0, double height = 56)
	{
		AActor* mobj = Place(map, x, y, radius, z, height);
		mobj->MaxStepHeight = 24;
		mobj->MaxDropOffHeight = 24;
		mobj->MaxSlopeSteepness = 0.7;
		mobj->floorz = map.level.sectors[0].floorplane.ZatPoint(x, y);
		mobj->ceilingz = 128;
		return mobj;
	}
};

// One room, 1024 wide, floor 0, ceiling 128.
struct Room
{
	LevelBuilder map;
	Room()
	{
		map.AddSector(0, 128);
		map.Box(-512, -512, 512, 512, 0);
		map.Finish();
	}
};

// Two rooms either side of a two-sided line at x = 0 (front east, floor 0;
// back west, floor backFloor), and a one-sided wall at x = 300 with a special.
struct TwoRooms
{
	LevelBuilder map;
	explicit TwoRooms(double backFloor, uint32_t lineFlags)
	{
		map.AddSector(0, 128);
		map.AddSector(backFloor, 128);
		map.AddLine(0, -256, 0, 256, 0, 1, lineFlags);
		map.AddLine(300, 256, 300, -256, 0);
		map.AddLine(-300, -256, -300, 256, 1);
		map.SplitAtX(0, 1, 0);
		map.Finish();
	}
};

TEST_F(PositionCheckTest, MonstersStepOntoBridgesOthersDoNot)
{
	Room room;
	AActor* bridge = Put(room.map, 64, 0, 32, 0, 16);
	bridge->flags |= MF_SOLID;
	bridge->flags4 |= MF4_ACTLIKEBRIDGE;
	for (bool monster : { true, false })
	{
		AActor* walker = Put(room.map, 0, 0, 16);
		walker->flags |= MF_SOLID;
		if (monster) walker->flags3 |= MF3_ISMONSTER;
		// The thing pass alone: the line pass measures the floor afresh and
		// keeps the bridge's top as the drop-off instead.
		FCheckPosition tm;
		P_CheckPosition(walker, { 30, 0 }, tm, true);
		if (monster)
		{
			EXPECT_EQ(tm.floorz, 16);
			EXPECT_EQ(tm.stepthing, bridge);
		}
		else
		{
			EXPECT_EQ(tm.floorz, 0);
			EXPECT_EQ(tm.stepthing, nullptr);
		}
		walker->UnlinkFromWorld(nullptr);
	}
}

TEST_F(PositionCheckTest, RipperDamagesOncePerRecordAndClearsSpecialHits)
{
	Room room;
	AActor* victim = Put(room.map, 40, 0, 16);
	victim->flags |= MF_SHOOTABLE | MF_SOLID;
	AActor* missile = Put(room.map, 0, 0, 8, 0, 8);
	missile->flags |= MF_MISSILE;
	missile->flags2 |= MF2_RIPPER;
	missile->Damage = 1;

	FCheckPosition tm(true);
	specialhits.Push({ nullptr, {}, {} });
	EXPECT_TRUE(P_CheckPosition(missile, { 30, 0 }, tm));
	EXPECT_TRUE(P_CheckPosition(missile, { 32, 0 }, tm));
	EXPECT_EQ(Damaged.size(), 1u);
	EXPECT_EQ(specialhits.Size(), 0u);

	FCheckPosition fresh(true);
	P_CheckPosition(missile, { 32, 0 }, fresh);
	EXPECT_EQ(Damaged.size(), 2u);
}

TEST_F(PositionCheckTest, PlayerAtItsOwnPositionIsNeverBlockedByAnOverlappedThing)
{
	Room room;
	AActor* pillar = Put(room.map, 10, 0, 16);
	pillar->flags |= MF_SOLID;
	AActor* body = Put(room.map, 0, 0, 16);
	body->flags |= MF_SOLID;
	players[0].mo = body;
	body->player = &players[0];
	EXPECT_TRUE(P_CheckPosition(body, { 0, 0 }));
	// Moving deeper into it is refused.
	EXPECT_FALSE(P_CheckPosition(body, { 5, 0 }));
	// Moving away from it is allowed while they overlap in height.
	EXPECT_TRUE(P_CheckPosition(body, { -5, 0 }));
}

TEST_F(PositionCheckTest, JumpoverRaisesTheOpeningUnlessRailingCompatibilityDisagrees)
{
	// The actor stands in the back room (floor 8) and reaches the line.
	struct Case
	{
		bool compatRailing;
		double actorX;
		double expectedFloor;
	} cases[] = {
		{ false, 10, 40 }, // front floor 0, back 8: the bottom is 8, raised to 40
		{ true, -10, 40 }, // the bottom equals the actor's own floor: raised
		{ true, 10, 8 },   // the actor's own floor (0) differs: not raised
	};
	for (const Case& c : cases)
	{
		TwoRooms rooms(8, 0x20000);
		rooms.map.level.i_compatflags2 = c.compatRailing ? COMPATF2_RAILING : decltype(COMPATF2_RAILING) {};
		AActor* walker = Put(rooms.map, c.actorX, 0, 16, 40);
		FCheckPosition tm;
		P_CheckPosition(walker, { c.actorX, 0 }, tm);
		EXPECT_EQ(tm.floorz, c.expectedFloor) << c.compatRailing << " " << c.actorX;
	}
}

TEST_F(PositionCheckTest, SteepSlopeBlocksOnlyWalkers)
{
	TwoRooms rooms(0, 0);
	rooms.map.Sector(1)->floorplane.normal.Z = 0.6;
	struct Case
	{
		uint32_t flags;
		bool passes;
	} cases[] = { { 0, false }, { MF_NOGRAVITY, true }, { MF_DROPOFF, true }, { MF_NOCLIP, true } };
	for (const Case& c : cases)
	{
		AActor* walker = Put(rooms.map, 20, 0, 16);
		walker->flags |= c.flags;
		EXPECT_EQ(P_CheckPosition(walker, { 10, 0 }), c.passes) << c.flags;
		walker->UnlinkFromWorld(nullptr);
	}
}

TEST_F(PositionCheckTest, WallsWithSpecialsArePushedUnlessTheActorFits)
{
	TwoRooms rooms(0, 0x1);
	ActivatedBy(rooms.map.Line(1), 0x10);
	ActivatedBy(rooms.map.Line(0), 0x10);
	AActor* pusher = Put(rooms.map, 200, 0, 16);
	pusher->flags2 |= MF2_CANPUSHWALLS;
	EXPECT_FALSE(P_CheckPosition(pusher, { 290, 0 }));
	EXPECT_EQ(pusher->BlockingLine, rooms.map.Line(1));
	// The line lets only a push through.
	ASSERT_EQ(LineRuns.Size(), 1u);
	EXPECT_EQ(LineRuns[0].line, rooms.map.Line(1));
	EXPECT_EQ(LineRuns[0].side, 0);

	LineRuns.Clear();
	EXPECT_FALSE(P_CheckPosition(pusher, { 10, 0 }));
	EXPECT_EQ(pusher->BlockingLine, rooms.map.Line(0));
	EXPECT_EQ(LineRuns.Size(), 0u);
}

TEST_F(PositionCheckTest, LocationTestRestoresFlagsAndPicksNothingUp)
{
	Room room;
	AActor* item = Put(room.map, 10, 0, 16);
	item->flags |= MF_SPECIAL;
	AActor* walker = Put(room.map, 0, 0, 16);
	walker->flags |= MF_PICKUP | MF_SOLID;
	walker->health = 100;
	EXPECT_TRUE(P_TestMobjLocation(walker));
	EXPECT_TRUE(Touched.empty());
	EXPECT_TRUE(walker->flags & MF_PICKUP);
	// A plain check does pick it up.
	P_CheckPosition(walker, { 0, 0 });
	EXPECT_EQ(Touched.size(), 1u);

	AActor* pillar = Put(room.map, -100, 0, 16);
	pillar->flags |= MF_SOLID;
	AActor* charger = Put(room.map, -90, 0, 16);
	charger->flags |= MF_SKULLFLY | MF_SOLID;
	const uint32_t before = charger->flags;
	// The slam into the pillar clears SKULLFLY during the check; the whole
	// word comes back.
	EXPECT_FALSE(P_TestMobjLocation(charger));
	EXPECT_EQ(charger->flags, before);
}

} // namespace
