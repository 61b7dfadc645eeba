// Moving through the map: steps, refusals, special lines and line portals.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "world/world_state.h"
#include "movement_actors.h"
#include "level/interpolation_path.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/try_move.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/sector_actions.h"

namespace
{

using movementtest::ActivatedBy;
using movementtest::LevelBuilder;
using movementtest::LineRun;
using movementtest::LineRunEffect;
using movementtest::LineRuns;
using movementtest::RecordLineRun;

class TryMoveTest : public movementtest::MoverTest
{
protected:
	AActor* MakePlayer(LevelBuilder& map, double x, double y, int number = 0)
	{
		AActor* body = Put(map, x, y);
		body->flags |= MF_SOLID;
		players[number].mo = body;
		body->player = &players[number];
		players[number].viewheight = 41;
		return body;
	}
};

// A room east of x = 0 (floor 0) and one west of it (floor westFloor),
// joined by the two-sided line 0; a wall at x = 300 and one at x = -300.
struct SteppedRooms
{
	LevelBuilder map;
	explicit SteppedRooms(double westFloor, uint32_t lineFlags = 0)
	{
		map.AddSector(0, 128);
		map.AddSector(westFloor, 128);
		map.AddLine(0, -256, 0, 256, 0, 1, lineFlags);
		map.AddLine(300, 256, 300, -256, 0);
		map.AddLine(-300, -256, -300, 256, 1);
		map.SplitAtX(0, 1, 0);
		map.Finish();
	}
};

TEST_F(TryMoveTest, CrossedSpecialLinesActivateByWhatCrossesThem)
{
	struct Case
	{
		const char* what;
		int special;
		uint32_t flags, flags2;
		bool player;
		int expected;
	} cases[] = {
		{ "missile through a teleport", 70, MF_MISSILE, 0, false, 0x4 },
		{ "missile through a teleport without fog", 71, MF_MISSILE, 0, false, 0x4 },
		{ "projectile-cross missile", 70, MF_MISSILE, MF2_ACTIVATEPCROSS, false, 0x20 },
		{ "monster-cross missile", testsupport::RecordedSpecial, MF_MISSILE, MF2_ACTIVATEMCROSS | MF2_ACTIVATEPCROSS, false, 0x4 },
		{ "missile through another special", testsupport::RecordedSpecial, MF_MISSILE, 0, false, 0x80 },
		{ "player", 70, 0, 0, true, 0x1 },
	};
	// The teleports run for real: what crosses them arrives at the spot
	// with thing id 5.
	PClassActor* destination = Derive("TeleportDest");
	for (const Case& c : cases)
	{
		SteppedRooms room(0);
		ActivatedBy(room.map.Line(0), uint32_t(c.expected), c.special);
		const bool teleport = c.special != testsupport::RecordedSpecial;
		if (teleport)
		{
			room.map.Line(0)->args[0] = 5;
			PClassActor* things = thingClass;
			thingClass = destination;
			AActor* spot = Make(room.map, 200, 100, 8);
			thingClass = things;
			spot->flags = MF_NOBLOCKMAP | MF_NOSECTOR;
			spot->LinkToWorld(nullptr);
			spot->SetTID(5);
		}
		AActor* mover = c.player ? MakePlayer(room.map, 20, 0) : Put(room.map, 20, 0, 8, 0, 8);
		mover->flags |= c.flags;
		mover->flags2 |= c.flags2;
		LineRuns.Clear();
		// Lines are crossed only by a step that ends overlapping them.
		ASSERT_TRUE(P_TryMove(mover, { -4, 0 }, DROPOFF_ALLOW)) << c.what;
		EXPECT_FALSE(mover->flags6 & MF6_INTRYMOVE) << c.what;
		// The line lets only the expected kind of activation through.
		if (teleport)
		{
			EXPECT_EQ(mover->pos.X, 200) << c.what;
			EXPECT_EQ(mover->pos.Y, 100) << c.what;
		}
		else
		{
			EXPECT_EQ(mover->pos.X, -4) << c.what;
			ASSERT_EQ(LineRuns.Size(), 1u) << c.what;
			EXPECT_EQ(LineRuns[0].side, 0) << c.what;
			EXPECT_EQ(LineRuns[0].activator, mover) << c.what;
		}
		EXPECT_EQ(specialhits.Size(), 0u) << c.what;
		mover->UnlinkFromWorld(nullptr);
		for (auto& player : players) player = player_t();
	}
}

TEST_F(TryMoveTest, NoTriggerAndTeleportingActorsCrossSilently)
{
	for (bool teleport : { false, true })
	{
		SteppedRooms room(0);
		ActivatedBy(room.map.Line(0), 0x3FFF);
		AActor* mover = Put(room.map, 20, 0, 8, 0, 8);
		if (teleport) mover->flags |= MF_TELEPORT;
		else mover->flags6 |= MF6_NOTRIGGER;
		EXPECT_TRUE(P_TryMove(mover, { -4, 0 }, DROPOFF_ALLOW));
		EXPECT_EQ(LineRuns.Size(), 0u);
		mover->UnlinkFromWorld(nullptr);
	}
}

// A special that teleports the activator checks its new position, which
// empties the hit list; one that walks into more lines refills it. The walk
// must neither read past the emptied list nor miss what was added.
TEST_F(TryMoveTest, SpecialLineWalkSurvivesSpecialsThatChangeTheList)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddLine(0, -256, 0, 256, 0, 1);
	map.AddLine(-4, -256, -4, 256, 1, 0);
	map.AddLine(300, 256, 300, -256, 0);
	map.AddLine(-300, -256, -300, 256, 1);
	map.SplitAtX(0, 1, 0);
	map.Finish();
	// An actor that is neither player nor missile crosses as anything does.
	ActivatedBy(map.Line(0), 0x80);
	ActivatedBy(map.Line(1), 0x80);

	AActor* mover = Put(map, 4, 0, 8, 0, 8);
	// Both lines are crossed; the one found last runs first.
	ASSERT_TRUE(P_TryMove(mover, { -6, 0 }, DROPOFF_ALLOW));
	ASSERT_EQ(LineRuns.Size(), 2u);
	EXPECT_EQ(LineRuns[0].line, map.Line(1));
	EXPECT_EQ(LineRuns[1].line, map.Line(0));

	LineRuns.Clear();
	LineRunEffect = [](const LineRun&) { specialhits.Clear(); };
	ASSERT_TRUE(P_TryMove(mover, { 3, 0 }, DROPOFF_ALLOW));
	EXPECT_EQ(LineRuns.Size(), 1u);

	LineRuns.Clear();
	static line_t* extra;
	extra = map.Line(2);
	ActivatedBy(extra, 0x80);
	LineRunEffect = [](const LineRun& call) {
		if (call.line != extra && LineRuns.Size() == 1) specialhits.Push({ extra, { 299, 0 }, { 301, 0 } });
	};
	ASSERT_TRUE(P_TryMove(mover, { -6, 0 }, DROPOFF_ALLOW));
	ASSERT_EQ(LineRuns.Size(), 3u);
	EXPECT_EQ(LineRuns[1].line, extra);
	EXPECT_EQ(specialhits.Size(), 0u);
}

TEST_F(TryMoveTest, MonsterStepsOntoALedgeOnlyWhenNothingStandsThere)
{
	for (bool occupied : { false, true })
	{
		SteppedRooms room(24);
		AActor* monster = Put(room.map, 20, 0);
		monster->flags |= MF_SOLID;
		monster->flags3 |= MF3_ISMONSTER;
		if (occupied)
		{
			// Above the monster where it stands, in its way once it is up.
			AActor* sitter = Put(room.map, -10, 0, 16, 60, 40);
			sitter->flags |= MF_SOLID;
		}
		const bool moved = P_TryMove(monster, { 10, 0 }, DROPOFF_REFUSE);
		EXPECT_EQ(moved, !occupied);
		EXPECT_EQ(monster->pos.X, occupied ? 20 : 10);
		EXPECT_EQ(monster->pos.Z, 0);
		if (moved)
		{
			EXPECT_EQ(monster->floorz, 24);
		}
	}
	// A 25-unit ledge is too high.
	SteppedRooms high(25);
	AActor* monster = Put(high.map, 20, 0);
	EXPECT_FALSE(P_TryMove(monster, { 10, 0 }, DROPOFF_REFUSE));
}

TEST_F(TryMoveTest, PlayerPassesOverALowMonsterOnlyWithCanPass)
{
	for (bool canpass : { false, true })
	{
		SteppedRooms room(0);
		// Impact specials of lines the player overlaps would be pushed by a
		// refusal that went to the blocked end.
		room.map.level.i_compatflags2 |= COMPATF2_PUSHWINDOW;
		ActivatedBy(room.map.Line(0), 0x3FFF);
		AActor* monster = Put(room.map, -20, 0, 16, 0, 20);
		monster->flags |= MF_SOLID;
		monster->flags3 |= MF3_ISMONSTER;
		AActor* body = MakePlayer(room.map, 30, 0);
		body->flags2 |= MF2_ACTIVATEIMPACT;
		if (canpass) body->flags2 |= MF2_CANPASS;
		LineRuns.Clear();
		EXPECT_EQ(P_TryMove(body, { 10, 0 }, DROPOFF_ALLOW), canpass);
		EXPECT_EQ(body->pos.X, canpass ? 10 : 30);
		EXPECT_EQ(LineRuns.Size(), 0u);
		for (auto& player : players) player = player_t();
	}
}

// Sector 1 as a closed door: its ceiling on its floor.
TEST_F(TryMoveTest, BlockedMovesPushTheLinesTheyRanInto)
{
	SteppedRooms room(0);
	room.map.Sector(1)->ceilingplane.SetAtHeight(0, sector_t::ceiling);
	ActivatedBy(room.map.Line(0), 0x10);
	AActor* pusher = Put(room.map, 20, 0);
	pusher->flags2 |= MF2_CANPUSHWALLS;
	EXPECT_FALSE(P_TryMove(pusher, { 10, 0 }, DROPOFF_ALLOW));
	EXPECT_EQ(pusher->pos.X, 20);
	// The line lets only a push through.
	ASSERT_EQ(LineRuns.Size(), 1u);
	EXPECT_EQ(LineRuns[0].line, room.map.Line(0));
	EXPECT_EQ(LineRuns[0].side, 0);
	EXPECT_FALSE(pusher->flags6 & MF6_INTRYMOVE);

	// Monster walking finds the door it ran into in the record.
	LineRuns.Clear();
	AActor* monster = Put(room.map, 100, 0);
	monster->pos.X = 20;
	EXPECT_FALSE(P_TryMove(monster, { 10, 0 }, DROPOFF_REFUSE));
	ASSERT_EQ(specialhits.Size(), 1u);
	EXPECT_EQ(specialhits[0].line, room.map.Line(0));
}

// Every refusal gives the actor back the z it had, including the drop-off
// test of a monster being walked off a ledge and the step limit of MBF
// bouncers, where a following plane has already moved it.
TEST_F(TryMoveTest, RefusalsRestoreTheActorsHeight)
{
	secplane_t plane;
	plane.SetAtHeight(7, sector_t::floor);
	enum Kind
	{
		Avoiding,
		Bouncer,
		HighStep,
		LowCeiling,
	};
	struct Case
	{
		const char* what;
		Kind kind;
		double westFloor;
	} cases[] = {
		{ "avoiding drop-off", Avoiding, -40 },
		{ "MBF bouncer step", Bouncer, 24 },
		{ "too high a step", HighStep, 40 },
		{ "ceiling too low", LowCeiling, 0 },
	};
	for (const Case& c : cases)
	{
		SteppedRooms room(c.westFloor);
		AActor* mover = Put(room.map, 20, 0);
		mover->floorsector = nullptr;
		if (c.kind == Avoiding) mover->flags5 |= MF5_AVOIDINGDROPOFF;
		if (c.kind == Bouncer)
		{
			mover->bounceflags |= BOUNCE_MBFBOUNCER;
			mover->health = 0;
			mover->SeeState = nullptr;
		}
		if (c.kind == LowCeiling) room.map.Sector(1)->ceilingplane.SetAtHeight(30, sector_t::ceiling);
		EXPECT_FALSE(P_TryMove(mover, { -30, 0 }, DROPOFF_REFUSE, &plane)) << c.what;
		EXPECT_EQ(mover->pos.Z, 0) << c.what;
		EXPECT_EQ(mover->pos.X, 20) << c.what;
		EXPECT_FALSE(mover->flags6 & MF6_INTRYMOVE) << c.what;
	}
}

TEST_F(TryMoveTest, DropOffsAndJumpingDown)
{
	struct Case
	{
		const char* what;
		double westFloor;
		int dropoff;
		double targetZ;
		bool moves;
	} cases[] = {
		{ "refused drop-off", -100, DROPOFF_REFUSE, -100, false },
		{ "allowed drop-off", -100, DROPOFF_ALLOW, -100, true },
		{ "jump down to a target below", -100, DROPOFF_JUMPDOWN, -100, true },
		{ "no jump to a target above", -100, DROPOFF_JUMPDOWN, 0, false },
		{ "no jump deeper than 128", -130, DROPOFF_JUMPDOWN, -130, false },
		{ "a step down is no drop-off", -24, DROPOFF_REFUSE, 0, true },
	};
	for (const Case& c : cases)
	{
		SteppedRooms room(c.westFloor);
		AActor* target = Put(room.map, -200, 100, 16, c.targetZ);
		AActor* monster = Put(room.map, 20, 0);
		monster->target = target;
		EXPECT_EQ(P_TryMove(monster, { 10, 0 }, c.dropoff), c.moves) << c.what;
	}
}

TEST_F(TryMoveTest, CheckMoveChangesNothingAndCanIgnoreBlockers)
{
	SteppedRooms room(0, 0x1);
	AActor* blocker = Put(room.map, 100, 0);
	blocker->flags |= MF_SOLID;
	AActor* mover = Put(room.map, 60, 0);
	mover->flags |= MF_SOLID | MF_PICKUP;
	EXPECT_FALSE(P_CheckMove(mover, { 80, 0 }));
	EXPECT_TRUE(P_CheckMove(mover, { 80, 0 }, PCM_NOACTORS));
	EXPECT_EQ(mover->pos.X, 60);
	EXPECT_TRUE(mover->flags & MF_PICKUP);
	// The blocking line still counts when only actors are ignored.
	EXPECT_FALSE(P_CheckMove(mover, { 10, 0 }, PCM_NOACTORS));
	EXPECT_TRUE(P_CheckMove(mover, { 10, 0 }, PCM_NOLINES));
	// A drop-off is only looked at when asked for.
	SteppedRooms deep(-100);
	AActor* walker = Put(deep.map, 20, 0);
	EXPECT_TRUE(P_CheckMove(walker, { 10, 0 }));
	EXPECT_FALSE(P_CheckMove(walker, { 10, 0 }, PCM_DROPOFF));
}

// Room A (sector 0, x -512..256) and room B (sector 2, x 1000..1256), each
// with a closet behind its portal wall (sectors 1 and 3).
struct CrossingRooms
{
	LevelBuilder map;
	explicit CrossingRooms(uint8_t type)
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(256, 256, 256, 0, 0, 1);
		if (type == LinePortalType::Linked) map.AddLine(1000, 0, 1000, 256, 2, 3);
		else map.AddLine(1256, 0, 1000, 0, 2, 3);
		map.AddLine(-512, 0, -512, 256, 0);
		map.AddLine(-512, 256, 256, 256, 0);
		map.AddLine(256, 0, -512, 0, 0);
		map.AddLine(1256, 256, 1256, 0, 2);
		map.SplitAtX(628, 0, 2);
		map.Finish();
		map.LinePortal(0, 1, type);
		map.LinePortal(1, 0, type);
		map.level.FinalizePortals();
	}
};

TEST_F(TryMoveTest, LinkedPortalCarriesTheActorIntoTheOtherGroup)
{
	CrossingRooms rooms(LinePortalType::Linked);
	AActor* mover = MakePlayer(rooms.map, 236, 128);
	mover->Prev = mover->pos;
	players[consoleplayer].camera = mover;
	ASSERT_TRUE(P_TryMove(mover, { 266, 128 }, DROPOFF_ALLOW));
	EXPECT_EQ(mover->pos.X, 266 + 744);
	EXPECT_EQ(mover->pos.Y, 128);
	EXPECT_EQ(mover->Sector, rooms.map.Sector(2));
	EXPECT_EQ(mover->Sector->PortalGroup, rooms.map.Sector(2)->PortalGroup);
	// The view does not jump: the previous position moved along.
	EXPECT_EQ(mover->Prev.X, 236 + 744);
	// The crossing point on both sides.
	ASSERT_EQ(InterpolationPath.Size(), 2u);
	EXPECT_NEAR(InterpolationPath[0].pos.X, 256, 1e-9);
	EXPECT_NEAR(InterpolationPath[1].pos.X, 1000, 1e-9);
	EXPECT_EQ(InterpolationPath[1].pos.Y, 128);
	EXPECT_FALSE(players[consoleplayer].portalCrossMark);
}

TEST_F(TryMoveTest, TeleportingPortalTurnsTheActorAndResetsItsInterpolation)
{
	CrossingRooms rooms(LinePortalType::Teleport);
	AActor* mover = MakePlayer(rooms.map, 236, 128);
	mover->Prev = mover->pos;
	mover->Vel = TVector3<double>(30, 0, 0);
	mover->Angles.Yaw = DAngle::fromDeg(0);
	players[consoleplayer].camera = mover;

	double x = 266, y = 128, vx = 30, vy = 0;
	P_TranslatePortalXY(rooms.map.Line(0), x, y);
	P_TranslatePortalVXVY(rooms.map.Line(0), vx, vy);
	ASSERT_TRUE(P_TryMove(mover, { 266, 128 }, DROPOFF_ALLOW));
	EXPECT_EQ(mover->pos.X, x);
	EXPECT_EQ(mover->pos.Y, y);
	EXPECT_EQ(mover->Sector, rooms.map.Sector(2));
	EXPECT_EQ(mover->Prev, mover->pos);
	EXPECT_EQ(mover->PrevRotation, mover->Angles);
	EXPECT_EQ(mover->Vel.X, vx);
	EXPECT_EQ(mover->Vel.Y, vy);
	EXPECT_NEAR(vy, 30, 1e-9);
	EXPECT_EQ(mover->Angles.Yaw.Degrees(), 90);
	EXPECT_TRUE(players[consoleplayer].portalCrossMark);
	ASSERT_EQ(InterpolationPath.Size(), 2u);
	EXPECT_EQ(InterpolationPath[1].angle.Degrees(), 90);

	// Someone standing just behind the far side refuses the crossing.
	double bx = 266, by = 64;
	P_TranslatePortalXY(rooms.map.Line(0), bx, by);
	AActor* back = Put(rooms.map, bx, by + 20);
	back->flags |= MF_SOLID;
	AActor* second = Put(rooms.map, 236, 64);
	second->flags |= MF_SOLID;
	EXPECT_FALSE(P_TryMove(second, { 266, 64 }, DROPOFF_ALLOW));
	EXPECT_EQ(second->pos.X, 236);
	EXPECT_EQ(second->pos.Y, 64);
	EXPECT_EQ(second->pos.Z, 0);
	EXPECT_FALSE(second->flags6 & MF6_INTRYMOVE);
	// Nor does a plane the move would have followed leave its height.
	secplane_t raised;
	raised.SetAtHeight(5, sector_t::floor);
	second->floorsector = nullptr;
	EXPECT_FALSE(P_TryMove(second, { 266, 64 }, DROPOFF_ALLOW, &raised));
	EXPECT_EQ(second->pos.Z, 0);
}

std::vector<int> SectorActionsRun;

// Eyes rising out of or sinking into a height-transfer sector's fake water
// run the sector actions of the sector entered.
TEST_F(TryMoveTest, EyesCrossingAFakeFloorTriggerSectorActions)
{
	const SectorActionRunner savedRunner = RunSectorActions;
	RunSectorActions = [](sector_t*, AActor*, int activation) {
		// Entering the sector runs its enter actions as well; only the eyes'
		// crossings are looked at here.
		if (activation & 0x3C0) SectorActionsRun.push_back(activation);
		return true;
	};
	struct Case
	{
		const char* what;
		double fromZ, toZ;
		std::vector<int> expected;
	} cases[] = {
		{ "eyes rise above the fake floor", 0, 20, { 0x80 } },
		{ "eyes sink below it", 20, 0, { 0x40 } },
		{ "eyes rise above the fake ceiling too", 0, 80, { 0x80, 0x200 } },
		{ "eyes stay under", 0, 4, {} },
	};
	for (const Case& c : cases)
	{
		LevelBuilder map;
		map.AddSector(0, 256);
		map.AddSector(0, 256);
		map.AddSector(40, 100);
		map.AddLine(0, -256, 0, 256, 0, 1);
		map.AddLine(300, 256, 300, -256, 0);
		map.AddLine(-300, -256, -300, 256, 1);
		map.SplitAtX(0, 1, 0);
		map.Finish();
		map.Sector(0)->heightsec = map.Sector(2);
		map.Sector(1)->heightsec = map.Sector(2);
		AActor* mover = Put(map, 20, 0, 16, c.fromZ);
		mover->ceilingz = 256;
		map.Sector(1)->SecActTarget = Put(map, -200, 0);
		secplane_t plane;
		plane.SetAtHeight(c.toZ, sector_t::floor);
		mover->floorsector = nullptr;
		SectorActionsRun.clear();
		ASSERT_TRUE(P_TryMove(mover, { -20, 0 }, DROPOFF_ALLOW, &plane)) << c.what;
		EXPECT_EQ(SectorActionsRun, c.expected) << c.what;
	}
	// A destroyed action list is dropped instead.
	LevelBuilder map;
	map.AddSector(0, 256);
	map.AddSector(0, 256);
	map.AddSector(40, 100);
	map.AddLine(0, -256, 0, 256, 0, 1);
	map.SplitAtX(0, 1, 0);
	map.Finish();
	map.Sector(0)->heightsec = map.Sector(2);
	map.Sector(1)->heightsec = map.Sector(2);
	AActor* gone = Put(map, -200, 0);
	map.Sector(1)->SecActTarget = gone;
	gone->Destroy();
	AActor* mover = Put(map, 20, 0);
	mover->ceilingz = 256;
	SectorActionsRun.clear();
	ASSERT_TRUE(P_TryMove(mover, { -20, 0 }, DROPOFF_ALLOW));
	EXPECT_EQ(map.Sector(1)->SecActTarget, nullptr);
	EXPECT_TRUE(SectorActionsRun.empty());
	RunSectorActions = savedRunner;
}

TEST_F(TryMoveTest, ScriptsMoveCheckAndBounceThroughNatives)
{
	SteppedRooms room(0, 0x1);
	AActor* mover = Put(room.map, 100, 0);
	const auto call = [](const char* name, std::initializer_list<VMValue> values) {
		const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", name);
		EXPECT_NE(record, nullptr) << name;
		EXPECT_NE(record->DirectEntry, nullptr) << name;
		std::vector<VMValue> args(values);
		int result = -1;
		VMReturn ret(&result);
		record->Entry(args.data(), int(args.size()), &ret, 1);
		return result;
	};
	const VMValue self(static_cast<DObject*>(mover));
	EXPECT_EQ(call("CheckMove", { self, VMValue(120.), VMValue(0.), VMValue(0) }), 1);
	EXPECT_EQ(mover->pos.X, 100);
	EXPECT_EQ(call("CheckMove", { self, VMValue(10.), VMValue(0.), VMValue(PCM_NOLINES) }), 1);
	EXPECT_EQ(call("CheckMove", { self, VMValue(10.), VMValue(0.), VMValue(0) }), 0);
	FCheckPosition tm;
	EXPECT_EQ(call("TryMove", { self, VMValue(120.), VMValue(0.), VMValue(0), VMValue(0), VMValue(static_cast<void*>(&tm)) }), 1);
	EXPECT_EQ(mover->pos.X, 120);
	EXPECT_EQ(tm.thing, mover);
	EXPECT_EQ(call("BounceWall", { self }), 0);
	EXPECT_EQ(call("BounceActor", { self, VMValue(static_cast<DObject*>(nullptr)), VMValue(0) }), 0);

	for (const char* name : { "TryMove", "CheckMove", "BounceWall", "BounceActor", "ReflectOffActor" })
	{
		VMValue args[6] = {};
		EXPECT_THROW(actortest::FindNativeRecord("AActor", name)->Entry(args, 6, nullptr, 0), CVMAbortException) << name;
	}
	VMValue reflect[2] = { self, VMValue(static_cast<DObject*>(nullptr)) };
	EXPECT_THROW(actortest::FindNativeRecord("AActor", "ReflectOffActor")->Entry(reflect, 2, nullptr, 0), CVMAbortException);
}

} // namespace
