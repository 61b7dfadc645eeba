// Sliding along walls, following slopes, and bouncing and reflecting off
// walls and actors.

#include <gtest/gtest.h>

#include <cmath>

#include "movement_actors.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "simulation/movement/bounce.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/slide_move.h"
#include "simulation/movement/try_move.h"
#include "simulation/specials/actions/line_activation.h"
#include "support/sound_table.h"

namespace
{

using movementtest::LevelBuilder;

using SlideBounceTest = movementtest::MoverTest;

// A room east of x = 0 (sector 0) and one west of it (sector 1), joined by
// line 0; the east wall is line 1 at x = 300, facing west.
struct WalledRooms
{
	LevelBuilder map;
	WalledRooms()
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(0, -256, 0, 256, 0, 1);
		map.AddLine(300, 256, 300, -256, 0);
		map.AddLine(-300, -256, -300, 256, 1);
		map.SplitAtX(0, 1, 0);
		map.Finish();
	}
};

double Speed2D(const AActor* mobj)
{
	return std::sqrt(mobj->Vel.X * mobj->Vel.X + mobj->Vel.Y * mobj->Vel.Y);
}

TEST_F(SlideBounceTest, SlideThatTracesNoWallStepsYFirstThenX)
{
	struct Case
	{
		double blockerX, blockerY;
		double expectedX, expectedY;
	} cases[] = {
		{ 140, 100, 100, 110 }, // the y part alone is free
		{ 100, 140, 110, 100 }, // only the x part is
	};
	for (const Case& c : cases)
	{
		WalledRooms rooms;
		AActor* blocker = Put(rooms.map, c.blockerX, c.blockerY);
		blocker->flags |= MF_SOLID;
		AActor* mover = Put(rooms.map, 100, 100);
		mover->flags |= MF_SOLID;
		ASSERT_FALSE(P_TryMove(mover, { 110, 110 }, DROPOFF_ALLOW));
		P_SlideMove(mover, { 10, 10 }, 1);
		EXPECT_EQ(mover->pos.X, c.expectedX);
		EXPECT_EQ(mover->pos.Y, c.expectedY);
	}
}

TEST_F(SlideBounceTest, WallAtTheFudgeDistanceGivesNoPartialMoveAndSlidesTheRest)
{
	WalledRooms rooms;
	// The leading edge is 1 unit from the wall: 1/32 of the move.
	AActor* mover = Put(rooms.map, 283, 0);
	P_SlideMove(mover, { 32, 8 }, 2);
	EXPECT_EQ(mover->pos.X, 283);
	EXPECT_EQ(mover->pos.Y, 8 * 31. / 32);
	EXPECT_EQ(mover->Vel.X, 0);
	EXPECT_EQ(mover->Vel.Y, 2 * 8 * 31. / 32);
}

TEST_F(SlideBounceTest, PartialMoveStopsShortOfTheWallAndClipsThePlayersOwnSpeed)
{
	WalledRooms rooms;
	AActor* body = Put(rooms.map, 268, 0);
	players[0].mo = body;
	body->player = &players[0];
	players[0].Vel = { 30, 20 };
	P_SlideMove(body, { 32, 8 }, 1);
	// 16 of 32 units to the wall, less the fudge: half the move minus 1/32.
	EXPECT_EQ(body->pos.X, 268 + 32 * (0.5 - 1. / 32) + 0);
	EXPECT_EQ(body->Vel.X, 0);
	EXPECT_EQ(players[0].Vel.X, 0);
	EXPECT_EQ(players[0].Vel.Y, body->Vel.Y);
	EXPECT_LT(std::fabs(body->Vel.Y), 20);

	// A player held by reactiontime does not slide at all.
	AActor* held = Put(rooms.map, 100, -100);
	players[1].mo = held;
	held->player = &players[1];
	held->reactiontime = 5;
	P_SlideMove(held, { 10, 10 }, 1);
	EXPECT_EQ(held->pos.X, 100);
	EXPECT_EQ(held->pos.Y, -100);
}

// Sliding along the south wall into the corner with the east wall: the
// second pass follows the wall and stops short of the corner's other wall,
// instead of tracing the first move again and standing still.
TEST_F(SlideBounceTest, SlideAlongAWallReachesTheCorner)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddLine(0, 256, 0, -256, 0);
	map.AddLine(300, -256, 0, -256, 0);
	map.AddLine(300, 256, 300, -256, 0);
	map.AddLine(0, 256, 300, 256, 0);
	map.Finish();
	// Touching the south wall, 9 units from the east one.
	AActor* mover = Put(map, 275, -240);
	P_SlideMove(mover, { 12, -0.075 }, 1);
	EXPECT_GT(mover->pos.X, 283.5);
	EXPECT_LE(mover->pos.X, 284);
	EXPECT_EQ(mover->pos.Y, -240);
	EXPECT_EQ(mover->Vel.Y, 0);
}

// Sector 0's floor falls toward +x with the given normal; the actor stands
// on it at x and walks 10 units uphill (-x).
struct SlopeCase
{
	const char* what;
	double normalZ;
	double steepness;
	double actorX;
	bool pushedBack;
};

TEST_F(SlideBounceTest, SlopeWalkPushesOffTooSteepFloorsUnlessAWalkableOneIsNear)
{
	const SlopeCase cases[] = {
		{ "walkable slope", 0.8, 0.7, 40, false },
		{ "too steep, nothing walkable touched", 0.6, 0.7, 40, true },
		{ "too steep, touching the flat room", 0.6, 0.7, 10, false },
		{ "far too steep even next to it", 0.6, 0.95, 10, true },
	};
	for (const SlopeCase& c : cases)
	{
		WalledRooms rooms;
		secplane_t& floor = rooms.map.Sector(0)->floorplane;
		const double normalX = std::sqrt(1 - c.normalZ * c.normalZ);
		floor.normal = { normalX, 0, c.normalZ };
		floor.D = 0;
		floor.negiC = -1 / c.normalZ;
		const double z = floor.ZatPoint(c.actorX, 0);
		AActor* walker = Put(rooms.map, c.actorX, 0, 16, z);
		walker->MaxSlopeSteepness = c.steepness;
		DVector2 move{ -10, 0 };
		const secplane_t* plane = P_CheckSlopeWalk(walker, move);
		EXPECT_EQ(plane, &floor) << c.what;
		if (c.pushedBack)
		{
			EXPECT_EQ(move.X, normalX * 2) << c.what;
			EXPECT_EQ(walker->Vel.X, normalX * 2) << c.what;
		}
		else
		{
			// Slid onto the plane along its normal: shorter than asked.
			const double t = normalX * (c.actorX - 10) + c.normalZ * z;
			EXPECT_DOUBLE_EQ(move.X, -10 - normalX * t) << c.what;
			EXPECT_GT(move.X, -10) << c.what;
			EXPECT_EQ(walker->Vel.X, 0) << c.what;
		}
		walker->UnlinkFromWorld(nullptr);
	}
}

TEST_F(SlideBounceTest, SlopeWalkLeavesFlatFloorsAirborneAndWeightlessActorsAlone)
{
	WalledRooms rooms;
	AActor* walker = Put(rooms.map, 100, 0);
	DVector2 move{ 5, 5 };
	EXPECT_EQ(P_CheckSlopeWalk(walker, move), nullptr);
	EXPECT_EQ(move.X, 5);

	secplane_t& floor = rooms.map.Sector(0)->floorplane;
	floor.normal = { 0.6, 0, 0.8 };
	floor.negiC = -1 / 0.8;
	walker->pos.Z = floor.ZatPoint(100, 0) + 2;
	EXPECT_EQ(P_CheckSlopeWalk(walker, move), nullptr);
	walker->pos.Z -= 2;
	walker->flags |= MF_NOGRAVITY;
	EXPECT_EQ(P_CheckSlopeWalk(walker, move), nullptr);
	walker->flags &= ~MF_NOGRAVITY;
	// Downhill on the plane: the move is bent down onto it.
	EXPECT_EQ(P_CheckSlopeWalk(walker, move), &floor);
	EXPECT_GT(move.X, 5);
}

TEST_F(SlideBounceTest, WallBounceReflectsWithItsFactorAndAMinimumSpeed)
{
	struct Case
	{
		const char* what;
		double speed;
		double wallfactor;
		uint32_t extraBounce;
		uint32_t flags;
		double expectedSpeed;
	} cases[] = {
		{ "slow bounce leaves at 2", 1, 0.5, 0, 0, 2 },
		{ "plain factor", 8, 0.5, 0, 0, 4 },
		{ "MBF factor, weightless", 8, 0.5, BOUNCE_MBF, MF_NOGRAVITY, 8 },
		{ "MBF factor", 8, 0.9, BOUNCE_MBF, 0, 4 },
	};
	for (const Case& c : cases)
	{
		WalledRooms rooms;
		AActor* ball = Put(rooms.map, 283, 0, 16, 0, 16);
		ball->bounceflags = BOUNCE_BOUNCEONWALLS | c.extraBounce;
		ball->flags |= c.flags;
		ball->wallbouncefactor = c.wallfactor;
		ball->Vel = TVector3<double>(c.speed, 0, 0);
		ball->BlockingLine = rooms.map.Line(1);
		EXPECT_TRUE(P_BounceWall(ball)) << c.what;
		EXPECT_NEAR(ball->Vel.X, -c.expectedSpeed, 1e-9) << c.what;
		EXPECT_NEAR(ball->Vel.Y, 0, 1e-9) << c.what;
		EXPECT_EQ(ball->Angles.Yaw.Normalized360().Degrees(), 180) << c.what;
		EXPECT_FALSE(ball->Flags & FlagDestroyed) << c.what;
	}
}

TEST_F(SlideBounceTest, WallBounceEndsBouncersOutOfBouncesAndVanishesIntoHorizons)
{
	struct Case
	{
		const char* what;
		bool missile;
		int bouncecount;
		int special;
		bool destroyed;
		bool killed;
	} cases[] = {
		{ "missile on its last bounce explodes", true, 1, 0, true, false },
		// Without death states the dead thing is removed as well.
		{ "thing on its last bounce dies", false, 1, 0, true, true },
		{ "two bounces left", true, 2, 0, false, false },
		{ "horizon line", true, 0, 9, true, false },
	};
	for (const Case& c : cases)
	{
		WalledRooms rooms;
		rooms.map.Line(1)->special = c.special;
		AActor* ball = Put(rooms.map, 283, 0, 16, 0, 16);
		ball->bounceflags = BOUNCE_BOUNCEONWALLS;
		if (c.missile) ball->flags |= MF_MISSILE;
		ball->bouncecount = c.bouncecount;
		ball->wallbouncefactor = 1;
		ball->BounceSound = FSoundID(3);
		ball->SeeSound = FSoundID(4);
		ball->Vel = TVector3<double>(8, 0, 0);
		ball->BlockingLine = rooms.map.Line(1);
		EXPECT_TRUE(P_BounceWall(ball)) << c.what;
		EXPECT_EQ(bool(ball->Flags & FlagDestroyed), c.destroyed) << c.what;
		EXPECT_EQ(bool(ball->flags6 & MF6_KILLED), c.killed) << c.what;
		if (c.special == 9)
		{
			EXPECT_FALSE(ball->BounceSound.isvalid()) << c.what;
			EXPECT_FALSE(ball->SeeSound.isvalid()) << c.what;
		}
		if (!c.destroyed && !c.killed)
		{
			EXPECT_EQ(ball->bouncecount, 1) << c.what;
			EXPECT_NEAR(ball->Vel.X, -8, 1e-9) << c.what;
		}
		else if (!c.special)
		{
			EXPECT_EQ(ball->bouncecount, 0) << c.what;
		}
	}
	// Only bouncers bounce.
	WalledRooms rooms;
	AActor* rock = Put(rooms.map, 283, 0);
	rock->bounceflags = 0;
	EXPECT_FALSE(P_BounceWall(rock));
}

TEST_F(SlideBounceTest, ActorBounceSidewaysTurnsAwayFromTheBlocker)
{
	WalledRooms rooms;
	AActor* blocker = Put(rooms.map, 130, 0);
	blocker->flags |= MF_SOLID;
	AActor* ball = Put(rooms.map, 100, 0, 8, 0, 8);
	ball->bounceflags = BOUNCE_BOUNCEONACTORS;
	ball->wallbouncefactor = 0.5;
	ball->Vel = TVector3<double>(10, 0, 0);
	ball->flags7 |= MF7_HITTARGET;
	EXPECT_TRUE(P_BounceActor(ball, blocker, false));
	// Sines and cosines come from the trigonometry table.
	EXPECT_NEAR(Speed2D(ball), 5, 1e-5);
	const double angle = ball->Angles.Yaw.Normalized360().Degrees();
	// Straight back, turned by -8 to +7 degrees at random (the direction
	// itself may be off by a rounding step).
	EXPECT_GE(angle, 172 - 1e-6);
	EXPECT_LE(angle, 187 + 1e-6);
	EXPECT_EQ(ball->target.Get(), blocker);

	// Without BOUNCEONACTORS a monster stops the bounce.
	AActor* plain = Put(rooms.map, -100, 0, 8, 0, 8);
	plain->bounceflags = BOUNCE_BOUNCEONWALLS;
	blocker->flags3 |= MF3_ISMONSTER;
	EXPECT_FALSE(P_BounceActor(plain, blocker, false));
	EXPECT_FALSE(P_BounceActor(plain, nullptr, false));

	// On the last bounce a missile explodes on the blocker.
	AActor* last = Put(rooms.map, -150, 0, 8, 0, 8);
	last->flags |= MF_MISSILE;
	last->bounceflags = BOUNCE_BOUNCEONACTORS;
	last->bouncecount = 1;
	EXPECT_TRUE(P_BounceActor(last, blocker, false));
	EXPECT_TRUE(last->Flags & FlagDestroyed);
}

TEST_F(SlideBounceTest, ActorBounceOnTopKeepsItsShareOfTheFall)
{
	struct Case
	{
		const char* what;
		uint32_t bounce;
		double velZ;
		double expectedZ;
		double expectedX;
	} cases[] = {
		{ "plain bouncer", BOUNCE_BOUNCEONACTORS, -4, 2, 3 },
		{ "MBF bouncer", BOUNCE_BOUNCEONACTORS | BOUNCE_MBFBOUNCER | BOUNCE_MBF, -4, 4 * 0.45, 6 },
		// Slower than gravity x mass / 64 (1 x 100 / 64): it comes to rest.
		{ "MBF bouncer, slow", BOUNCE_BOUNCEONACTORS | BOUNCE_MBFBOUNCER | BOUNCE_MBF, -3, 0, 6 },
		{ "auto-off bouncer", BOUNCE_BOUNCEONACTORS | BOUNCE_BOUNCEAUTOOFF, -4, 2, 3 },
	};
	for (const Case& c : cases)
	{
		WalledRooms rooms;
		AActor* below = Put(rooms.map, 100, 0);
		AActor* ball = Put(rooms.map, 100, 0, 8, 56, 8);
		ball->bounceflags = c.bounce;
		ball->bouncefactor = 0.5;
		ball->Gravity = 1;
		ball->Mass = 100;
		ball->Vel = TVector3<double>(6, 0, c.velZ);
		EXPECT_TRUE(P_BounceActor(ball, below, true)) << c.what;
		EXPECT_NEAR(ball->Vel.Z, c.expectedZ, 1e-12) << c.what;
		EXPECT_NEAR(ball->Vel.X, c.expectedX, 1e-12) << c.what;
		if (c.bounce & BOUNCE_BOUNCEAUTOOFF)
		{
			EXPECT_EQ(ball->bounceflags, uint32_t(BOUNCE_BOUNCEONACTORS)) << c.what;
		}
	}
}

TEST_F(SlideBounceTest, ReflectionTurnsTheMissileAndMakesTheReflectorItsOwner)
{
	struct Case
	{
		const char* what;
		uint32_t flags7;
		bool reflects;
	} cases[] = {
		{ "not reflective", 0, false },
		{ "mirror", MF7_MIRRORREFLECT, true },
		{ "pass through", MF7_THRUREFLECT, true },
		{ "plain", 0, true },
	};
	for (const Case& c : cases)
	{
		WalledRooms rooms;
		AActor* shooter = Put(rooms.map, -100, 0);
		AActor* wall = Put(rooms.map, 130, 0);
		wall->flags7 |= c.flags7;
		if (c.reflects) wall->flags2 |= MF2_REFLECTIVE;
		AActor* missile = Put(rooms.map, 100, 0, 8, 0, 8);
		missile->flags |= MF_MISSILE;
		missile->flags2 |= MF2_SEEKERMISSILE;
		missile->target = shooter;
		missile->Speed = 10;
		missile->Vel = TVector3<double>(10, 0, 2);
		missile->Angles.Yaw = DAngle::fromDeg(0);
		EXPECT_EQ(P_ReflectOffActor(missile, wall), c.reflects) << c.what;
		if (!c.reflects)
		{
			EXPECT_EQ(missile->target.Get(), shooter) << c.what;
			continue;
		}
		EXPECT_EQ(missile->target.Get(), wall) << c.what;
		EXPECT_EQ(missile->tracer.Get(), shooter) << c.what;
		if (c.flags7 == MF7_MIRRORREFLECT)
		{
			EXPECT_EQ(missile->Vel, TVector3<double>(-5, 0, -1)) << c.what;
			EXPECT_EQ(missile->Angles.Yaw.Degrees(), 180) << c.what;
		}
		else if (c.flags7 == MF7_THRUREFLECT)
		{
			EXPECT_EQ(missile->Vel, TVector3<double>(10, 0, 2)) << c.what;
		}
		else
		{
			EXPECT_NEAR(Speed2D(missile), 5, 1e-5) << c.what;
			EXPECT_EQ(missile->Vel.Z, -1) << c.what;
			const double angle = missile->Angles.Yaw.Normalized360().Degrees();
			EXPECT_TRUE(angle >= 172 - 1e-6 && angle <= 187 + 1e-6) << c.what << " " << angle;
		}
	}
}

int GruntsHeard = 0;

// Running into a wall on ice bounces back at half speed with a grunt when
// the run is steep (45 to 135 degrees off the wall); a glancing run slides.
TEST_F(SlideBounceTest, IcyWallsBounceSteepRunsAndSlideGlancingOnes)
{
	struct Case
	{
		const char* what;
		bool ice;
		double incidence;
		bool bounces;
	} cases[] = {
		{ "ice, 60 degrees", true, 60, true },
		{ "ice, 30 degrees", true, 30, false },
		{ "dry, 60 degrees", false, 60, false },
	};
	static FSoundID grunt;
	grunt = FSoundID(testsupport::DefineSound("*grunt"));
	SoundStarted = [](AActor*, const TVector3<double>*, int channel, FSoundID sound, float, float) {
		GruntsHeard += channel == 2 && sound == grunt;
	};
	for (const Case& c : cases)
	{
		LevelBuilder map;
		map.AddSector(0, 128);
		map.AddLine(0, 0, 200, 200, 0);
		map.AddLine(200, 200, 200, -200, 0);
		map.AddLine(200, -200, 0, 0, 0);
		map.Finish();
		if (c.ice)
		{
			map.Sector(0)->Flags |= SECF_FRICTION;
			map.Sector(0)->friction = 0.97;
		}
		AActor* body = Put(map, 150, 50);
		body->health = 100;
		players[0].mo = body;
		body->player = &players[0];
		GruntsHeard = 0;
		body->Friction = 1;
		ASSERT_EQ(P_GetFriction(body, nullptr) > ORIG_FRICTION, c.ice) << c.what;

		FSlide slide;
		slide.slider = body;
		// The wall runs at 45 degrees; the actor is on its front side.
		const DAngle run = DAngle::fromDeg(45 + 180 - c.incidence);
		const TVector2<double> move = run.ToVector(10);
		slide.clipmove = { move.X, move.Y };
		slide.HitSlideLine(map.Line(0));
		const double length = std::sqrt(slide.clipmove.X * slide.clipmove.X + slide.clipmove.Y * slide.clipmove.Y);
		if (c.bounces)
		{
			EXPECT_NEAR(length, 5, 1e-5) << c.what;
			EXPECT_EQ(GruntsHeard, 1) << c.what;
		}
		else
		{
			// Along the wall, what of the run points that way.
			EXPECT_NEAR(slide.clipmove.X, slide.clipmove.Y, 1e-9) << c.what;
			EXPECT_NEAR(length, 10 * std::cos(c.incidence * 3.14159265358979323846 / 180), 1e-5) << c.what;
			EXPECT_EQ(GruntsHeard, 0) << c.what;
		}
		for (auto& player : players) player = player_t();
	}
	SoundStarted = nullptr;
}

} // namespace
