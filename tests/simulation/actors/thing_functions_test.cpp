// The thing functions on a one-room level: spawning at spots, projectiles
// with and without a target, damage and healing by tid, removing, raising,
// input numbers, proximity counts and warps.

#include "damage_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "level/gamedefs/thing_numbers.h"
#include "objects/thinker_iterator.h"
#include "simulation/actors/thing_functions.h"
#include "world/world_state.h"

namespace
{

class ThingFunctionsTest : public damagetest::DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		savedDmflags = *dmflags;
		monster = Monster("SpotMonster");
		Defaults(monster)->radius = 16;
		Defaults(monster)->Height = 56;
		shot = WithStates("SpotShot", { "Spawn" });
		Defaults(shot)->radius = 4;
		Defaults(shot)->Height = 8;
		Defaults(shot)->flags |= MF_NOGRAVITY;
		SpawnableThings.Insert(SpawnNumber, monster);
		SpawnableThings.Insert(ShotNumber, shot);
	}

	void TearDown() override
	{
		SpawnableThings.Remove(SpawnNumber);
		SpawnableThings.Remove(ShotNumber);
		dmflags = savedDmflags;
		DamageWorld::TearDown();
	}

	AActor* At(PClassActor* cls, double x, double y, int tid = 0, double angle = 0)
	{
		AActor* actor = AActor::StaticSpawn(level, cls, TVector3<double>(x, y, 0), NO_REPLACE);
		actor->SetTID(tid);
		actor->Angles.Yaw = DAngle::fromDeg(angle);
		return actor;
	}

	std::vector<AActor*> WithTid(int tid)
	{
		std::vector<AActor*> found;
		TThinkerIterator<AActor> it(level);
		while (AActor* actor = it.Next())
		{
			if (actor->tid == tid) found.push_back(actor);
		}
		return found;
	}

	static constexpr int SpawnNumber = 7001;
	static constexpr int ShotNumber = 7002;
	int savedDmflags = 0;
	PClassActor* monster = nullptr;
	PClassActor* shot = nullptr;
};

TEST_F(ThingFunctionsTest, SpawningAtSpotsTakesTheirAngleUnlessMonstersAreOff)
{
	At(shot, -500, 0, 5, 90);
	At(shot, 500, 300, 5, 180);
	EXPECT_TRUE(level->EV_Thing_Spawn(5, nullptr, SpawnNumber, SpawnAtSpotAngle, false, 9));
	const std::vector<AActor*> spawned = WithTid(9);
	ASSERT_EQ(spawned.size(), 2u);
	for (AActor* mobj : spawned)
	{
		EXPECT_EQ(mobj->GetClass(), monster);
		EXPECT_EQ(mobj->Angles.Yaw.Degrees(), mobj->pos.X < 0 ? 90 : 180) << "the spot's angle";
		EXPECT_FALSE(mobj->flags2 & MF2_CANPASS) << "its own flags back";
	}
	EXPECT_FALSE(level->EV_Thing_Spawn(6, nullptr, SpawnNumber, 0, false, 10)) << "no spot";
	EXPECT_FALSE(level->EV_Thing_Spawn(5, nullptr, 9999, 0, false, 10)) << "no such spawn number";

	dmflags = savedDmflags | 0x1000;
	EXPECT_FALSE(level->EV_Thing_Spawn(5, nullptr, SpawnNumber, 0, false, 11));
	EXPECT_TRUE(WithTid(11).empty());
	// A level entered without monsters refuses them too.
	dmflags = savedDmflags & ~0x1000;
	level->flags2 |= LEVEL2_NOMONSTERS;
	EXPECT_FALSE(level->EV_Thing_Spawn(5, nullptr, SpawnNumber, 0, false, 12));
	EXPECT_TRUE(WithTid(12).empty());
	level->flags2 &= ~LEVEL2_NOMONSTERS;
}

TEST_F(ThingFunctionsTest, ProjectilesAimAtTheirTargetsAndLeadMovingOnes)
{
	AActor* spot = At(shot, 0, 0, 5);
	// A dest tid that names no actor: nothing at this spot.
	EXPECT_FALSE(level->EV_Thing_Projectile(5, nullptr, ShotNumber, nullptr, 0, 10, 0, 77, nullptr, 0, 20, false));
	EXPECT_TRUE(WithTid(20).empty());

	AActor* still = At(monster, 400, 300, 31);
	ASSERT_TRUE(level->EV_Thing_Projectile(5, nullptr, ShotNumber, nullptr, 0, 10, 0, 31, nullptr, 0, 21, true));
	std::vector<AActor*> fired = WithTid(21);
	ASSERT_EQ(fired.size(), 1u);
	EXPECT_NEAR(fired[0]->Vel.Length(), 10, 1e-9);
	EXPECT_NEAR(fired[0]->Vel.X / fired[0]->Vel.Y, 400. / 300., 1e-9) << "straight at a target standing still";
	EXPECT_EQ(fired[0]->target.Get(), spot);
	EXPECT_TRUE(fired[0]->flags & MF_NOGRAVITY);

	// Moving north, the target is led: the shot points further north.
	still->Vel = TVector3<double>(0, 6, 0);
	still->flags |= MF_NOGRAVITY;
	ASSERT_TRUE(level->EV_Thing_Projectile(5, nullptr, ShotNumber, nullptr, 0, 10, 0, 31, nullptr, 0, 22, true));
	fired = WithTid(22);
	ASSERT_EQ(fired.size(), 1u);
	EXPECT_NEAR(fired[0]->Vel.Length(), 10, 1e-6);
	EXPECT_GT(fired[0]->Vel.Y / fired[0]->Vel.X, 300. / 400.);

	// No target: the angle and speeds given.
	ASSERT_TRUE(level->EV_Thing_Projectile(5, nullptr, ShotNumber, nullptr, 90, 10, 3, 0, nullptr, 1, 23, false));
	fired = WithTid(23);
	ASSERT_EQ(fired.size(), 1u);
	EXPECT_NEAR(fired[0]->Vel.X, 0, 1e-9);
	EXPECT_NEAR(fired[0]->Vel.Y, 10, 1e-9);
	EXPECT_EQ(fired[0]->Vel.Z, 3);
	EXPECT_EQ(fired[0]->Gravity, 0.125) << "gravity 1 falls lightly";
}

TEST_F(ThingFunctionsTest, TheInterceptOfATargetOnTheSpotIsTheDefaultAim)
{
	// The projectile sits at the moving target's middle: there is no aim
	// to lead along, and no division by its zero length.
	AActor* target = At(monster, 100, 100);
	AActor* mobj = At(shot, 100, 100);
	mobj->pos.Z = target->pos.Z + target->Height / 2;
	target->Vel = TVector3<double>(3, 0, 0);
	target->flags |= MF_NOGRAVITY;
	InterceptVelocity(target, mobj, true, false, false, true, 10);
	EXPECT_FALSE(std::isnan(mobj->Vel.X) || std::isnan(mobj->Vel.Y) || std::isnan(mobj->Vel.Z));
	EXPECT_EQ(mobj->Vel, TVector3<double>(0, 0, 0));
	EXPECT_FALSE(std::isnan(mobj->Angles.Pitch.Degrees()));
}

TEST_F(ThingFunctionsTest, DamageHurtsOrHealsUpToTheSpawnHealth)
{
	AActor* hurt = At(monster, 0, 0, 8);
	AActor* healed = At(monster, 200, 0, 8);
	AActor* scenery = At(shot, 400, 0, 8);
	(void)scenery;
	healed->health = 40;
	EXPECT_EQ(level->EV_Thing_Damage(8, nullptr, -30, NAME_None), 2) << "only shootable actors count";
	EXPECT_EQ(healed->health, 70);
	EXPECT_EQ(level->EV_Thing_Damage(8, nullptr, -500, NAME_None), 2);
	EXPECT_EQ(healed->health, 100) << "never above the spawn health";
	EXPECT_EQ(level->EV_Thing_Damage(8, nullptr, 0, NAME_None), 2) << "nothing changes, yet both count";
	EXPECT_EQ(level->EV_Thing_Damage(8, nullptr, 25, NAME_None), 2);
	EXPECT_EQ(hurt->health, 75);
}

TEST_F(ThingFunctionsTest, RemovingRaisingAndInput)
{
	AActor* pawn = Player(0, "one");
	P_RemoveThing(pawn);
	EXPECT_FALSE(pawn->Flags & FlagDestroyed) << "a player's own body stays";
	AActor* doomed = At(monster, 300, 0);
	P_RemoveThing(doomed);
	EXPECT_TRUE(doomed->Flags & FlagDestroyed);

	AActor* corpse = At(monster, -300, 0);
	corpse->health = 0;
	EXPECT_FALSE(P_Thing_Raise(corpse, nullptr, 0)) << "no raise state";
	EXPECT_FALSE(P_Thing_CanRaise(corpse));

	player_t& player = players[0];
	player.original_cmd.sidemove = -5;
	player.cmd.ucmd.sidemove = 7;
	player.original_oldbuttons = 3;
	const struct
	{
		int input;
		int value;
	} inputs[] = { { 6, -5 }, { 14, 7 }, { 0, 3 }, { 16, 0 }, { -1, 0 } };
	for (const auto& c : inputs)
	{
		EXPECT_EQ(P_Thing_CheckInputNum(&player, c.input), c.value) << c.input;
	}
	EXPECT_EQ(P_Thing_CheckInputNum(nullptr, 6), 0);
}

TEST_F(ThingFunctionsTest, ProximityCountsAndTheExactFlag)
{
	AActor* self = At(shot, 0, 0);
	// Count 0 without flags: true whether or not one is found; exact: only
	// when none is.
	EXPECT_TRUE(P_Thing_CheckProximity(level, self, monster, 200, 0, 0, 0));
	EXPECT_TRUE(P_Thing_CheckProximity(level, self, monster, 200, 0, PXF_EXACT, 0));
	AActor* near = At(monster, 100, 0);
	At(monster, 150, 0);
	At(monster, 900, 0);
	EXPECT_TRUE(P_Thing_CheckProximity(level, self, monster, 200, 0, 0, 0));
	EXPECT_FALSE(P_Thing_CheckProximity(level, self, monster, 200, 0, PXF_EXACT, 0));
	EXPECT_EQ(P_Thing_CheckProximity(level, self, monster, 200, 0, 0, 0, true), 2);
	EXPECT_TRUE(P_Thing_CheckProximity(level, self, monster, 200, 2, PXF_EXACT, 0));
	EXPECT_TRUE(P_Thing_CheckProximity(level, self, monster, 200, 5, PXF_LESSOREQUAL, 0));
	EXPECT_TRUE(P_Thing_CheckProximity(level, self, monster, 200, 1, PXF_SETTARGET | PXF_CLOSEST, 0));
	EXPECT_EQ(self->target.Get(), near) << "the closest is kept";
}

TEST_F(ThingFunctionsTest, AWarpTestPutsTheActorBack)
{
	AActor* mover = At(monster, 0, 0);
	AActor* reference = At(shot, 500, 0, 0, 90);
	EXPECT_TRUE(P_Thing_Warp(mover, reference, 64, 0, 0, 0, WPF_TESTONLY, 0, 0, 0));
	EXPECT_EQ(mover->pos.X, 0);
	EXPECT_EQ(mover->pos.Y, 0);
	EXPECT_TRUE(P_Thing_Warp(mover, reference, 64, 0, 0, 0, 0, 0, 0, 0));
	EXPECT_NEAR(mover->pos.X, 500, 1e-9);
	EXPECT_NEAR(mover->pos.Y, 64, 1e-9) << "64 ahead of the reference, which faces north";
	EXPECT_NEAR(mover->Angles.Yaw.Degrees(), 90, 1e-9);
	EXPECT_EQ(mover->Prev, mover->pos) << "not interpolated across the jump";
	// Onto another solid monster it does not fit: back where it was.
	At(monster, 500, -200);
	EXPECT_FALSE(P_Thing_Warp(mover, reference, -200, 0, 0, 0, 0, 0, 0, 0));
	EXPECT_NEAR(mover->pos.Y, 64, 1e-9);
}

} // namespace
