// Horizontal movement: the steps of a move, floor scrolling, the speed
// limit, friction, and what blocks a step.

#include "tick_world.h"

#include <gtest/gtest.h>

#include "textures/palette.h"

namespace
{

class HorizontalMovementTest : public ticktest::TickWorld
{
protected:
	// Sector 0 west of x = 0 (ceiling 256), sector 1 east of it (ceiling
	// eastCeiling), joined by a two-sided line whose back is sector 1.
	void Rooms(double eastCeiling = 256)
	{
		TwoRooms(eastCeiling).Finish();
		Use();
	}

	AActor* Glider(double x, double y, double radius)
	{
		AActor* mo = SpawnAt(x, y);
		mo->flags |= MF_NOGRAVITY;
		mo->flags8 |= MF8_NOFRICTION;
		mo->radius = radius;
		return mo;
	}
};

TEST_F(HorizontalMovementTest, MovesAreCutIntoStepsShorterThanTheRadius)
{
	Rooms();
	// Under the wall-running compatibility every step counts a pass of its
	// own, so the passes tell the steps.
	level->i_compatflags |= COMPATF_WALLRUN;
	struct Case
	{
		double radius, vx, vy;
		int steps;
	};
	const Case cases[] = {
		{ 1, 10, 0, 1 },     // radius 1: the step limit falls back to 30
		{ 1, 45, 0, 2 },
		{ 20, 50, 10, 3 },   // 50 / 19 + 1
		{ 20, 19, -19, 1 },
		{ 20, 10, -40, 3 },  // the y part is the longer one
	};
	for (const Case& c : cases)
	{
		AActor* mo = Glider(-500, 0, c.radius);
		mo->Vel = { c.vx, c.vy, 0 };
		const int before = MovementPassCount;
		P_MoveXY(mo, 0, 0);
		EXPECT_EQ(MovementPassCount - before, 1 + c.steps) << c.radius << " " << c.vx << " " << c.vy;
		EXPECT_DOUBLE_EQ(mo->pos.X, -500 + c.vx);
		EXPECT_DOUBLE_EQ(mo->pos.Y, c.vy);
	}
	// A move of nothing counts no pass.
	level->i_compatflags &= ~COMPATF_WALLRUN;
	AActor* still = Glider(-300, 300, 16);
	still->Vel = {};
	const int before = MovementPassCount;
	P_MoveXY(still, 0, 0);
	EXPECT_EQ(MovementPassCount, before);
}

TEST_F(HorizontalMovementTest, SlowScrollMovesFastScrollBecomesVelocity)
{
	Rooms();
	AActor* mo = Glider(-500, 0, 16);
	mo->Vel = {};
	P_MoveXY(mo, 0.6, 0);
	EXPECT_DOUBLE_EQ(mo->pos.X, -499.4);
	EXPECT_EQ(mo->Vel.X, 0);
	EXPECT_FALSE(mo->flags4 & MF4_SCROLLMOVE);
	P_MoveXY(mo, 0, 1.0);
	EXPECT_EQ(mo->Vel.Y, 0.09375);
	EXPECT_DOUBLE_EQ(mo->pos.Y, 0.09375);
	EXPECT_TRUE(mo->flags4 & MF4_SCROLLMOVE);
}

TEST_F(HorizontalMovementTest, SpeedIsCappedAt5000)
{
	Rooms();
	AActor* mo = Glider(-500, 0, 16);
	mo->flags |= MF_NOCLIP;
	mo->Vel = { 3600, 4800, 0 };
	P_MoveXY(mo, 0, 0);
	EXPECT_DOUBLE_EQ(mo->Vel.X, 3000);
	EXPECT_DOUBLE_EQ(mo->Vel.Y, 4000);
	EXPECT_DOUBLE_EQ(mo->pos.X, 2500);
}

// An actor with no horizontal speed is still moved by wind, its whole
// velocity still capped, and a charge at rest still ended.
TEST_F(HorizontalMovementTest, AnActorAtRestIsStillBlownCappedAndStopped)
{
	Rooms();
	// Special 40 blows east at 5/32 a tic on actors that take wind.
	map->Sector(0)->special = 40;
	AActor* blown = Glider(-500, 0, 16);
	blown->flags2 |= MF2_WINDTHRUST;
	blown->Vel = {};
	P_MoveXY(blown, 0, 0);
	EXPECT_EQ(blown->Vel.X, 5. / 32);
	EXPECT_DOUBLE_EQ(blown->pos.X, -500 + 5. / 32);
	AActor* calm = Glider(-500, 100, 16);
	calm->Vel = {};
	P_MoveXY(calm, 0, 0);
	EXPECT_EQ(calm->Vel.X, 0);
	EXPECT_EQ(calm->pos.X, -500);
	map->Sector(0)->special = 0;

	// A fall faster than the cap is capped though nothing moves sideways.
	AActor* faller = Glider(-400, 0, 16);
	faller->Vel = { 0, 0, -6000 };
	P_MoveXY(faller, 0, 0);
	EXPECT_DOUBLE_EQ(faller->Vel.Z, -5000);

	// A charge that goes nowhere ends, every speed dropped.
	AActor* charger = Glider(-300, 0, 16);
	charger->flags |= MF_SKULLFLY;
	charger->flags4 |= MF4_SCROLLMOVE;
	charger->Vel = { 0, 0, 3 };
	const double floor = charger->floorz;
	EXPECT_EQ(P_MoveXY(charger, 0, 0), floor);
	EXPECT_FALSE(charger->flags & MF_SKULLFLY);
	EXPECT_FALSE(charger->flags4 & MF4_SCROLLMOVE);
	EXPECT_EQ(charger->Vel.Z, 0);
	EXPECT_FALSE(charger->Flags & FlagDestroyed);
}

TEST_F(HorizontalMovementTest, FrictionSlowsAndStopsWalkers)
{
	Rooms();
	AActor* mo = SpawnAt(-500, 0);
	mo->Vel = { 4, 0, 0 };
	P_MoveXY(mo, 0, 0);
	EXPECT_EQ(mo->pos.X, -496);
	EXPECT_EQ(mo->Vel.X, 4 * 0.90625);
	mo->Vel = { 0.05, -0.05, 0 };
	P_MoveXY(mo, 0, 0);
	EXPECT_EQ(mo->Vel.X, 0);
	EXPECT_EQ(mo->Vel.Y, 0);
	// A player pressing forward keeps being slowed, not stopped.
	AActor* pawn = SpawnAt(-300, 0);
	pawn->player = &players[0];
	players[0].mo = pawn;
	players[0].cmd.ucmd.forwardmove = 10;
	pawn->Vel = { 0.05, 0, 0 };
	P_MoveXY(pawn, 0, 0);
	EXPECT_EQ(pawn->Vel.X, 0.05 * 0.90625);
}

TEST_F(HorizontalMovementTest, BlockedWalkerStopsAtTheWall)
{
	Rooms();
	AActor* mo = SpawnAt(-1000, 0);
	mo->Vel = { -20, 0, 0 };
	P_MoveXY(mo, 0, 0);
	EXPECT_EQ(mo->Vel.X, 0);
	EXPECT_EQ(mo->pos.X, -1000);
	EXPECT_NE(mo->MovementBlockingLine, nullptr);
}

TEST_F(HorizontalMovementTest, MissileIntoASkyAboveTheLineVanishes)
{
	Rooms(128);
	const FTextureID previousSky = skyflatnum;
	skyflatnum = FTextureID(9);
	map->Sector(1)->SetTexture(sector_t::ceiling, FTextureID(9));
	AActor* missile = Glider(-20, 0, 8);
	missile->flags |= MF_MISSILE;
	missile->Height = 8;
	missile->pos.Z = 150;
	missile->Vel = { 20, 0, 0 };
	P_MoveXY(missile, 0, 0);
	EXPECT_TRUE(missile->Flags & FlagDestroyed);
	// Gone without exploding: an explosion stops the missile first.
	EXPECT_EQ(missile->Vel.X, 20);
	// A SKYEXPLODE missile explodes against the sky instead.
	AActor* exploder = Glider(-20, -200, 8);
	exploder->flags |= MF_MISSILE;
	exploder->flags3 |= MF3_SKYEXPLODE;
	exploder->Height = 8;
	exploder->pos.Z = 150;
	exploder->Vel = { 20, 0, 0 };
	P_MoveXY(exploder, 0, 0);
	// Without a death state its explosion ends it.
	EXPECT_TRUE(exploder->Flags & FlagDestroyed);
	EXPECT_EQ(exploder->Vel.X, 0);
	// Below the sky the missile flies on.
	AActor* low = Glider(-20, 200, 8);
	low->flags |= MF_MISSILE;
	low->Height = 8;
	low->pos.Z = 50;
	low->Vel = { 20, 0, 0 };
	P_MoveXY(low, 0, 0);
	EXPECT_FALSE(low->Flags & FlagDestroyed);
	EXPECT_EQ(low->pos.X, 0);
	skyflatnum = previousSky;
}

} // namespace
