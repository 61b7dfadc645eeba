// Missile spawning: aiming at a destination, the spawn check that moves a
// new missile out of its shooter, and what a failed check leaves.

#include "missile_world.h"

#include <gtest/gtest.h>

#include <cmath>

#include "native_call.h"
#include "utility/engine_errors.h"
#include "simulation/actors/missile_spawning.h"
#include "simulation/movement/line_trace.h"

namespace
{

class MissileSpawningTest : public missiletest::MissileWorld
{
protected:
	void SetUp() override
	{
		MissileWorld::SetUp();
		shooterClass = Monster("Shooter");
		Defaults(shooterClass)->Height = 56;
		Defaults(shooterClass)->radius = 20;
		shot = Missile("Shot");
	}

	AActor* Shooter(double x, double y = 0)
	{
		AActor* shooter = AActor::StaticSpawn(level, shooterClass, TVector3<double>(x, y, 0), NO_REPLACE);
		return shooter;
	}

	PClassActor* shooterClass = nullptr;
	PClassActor* shot = nullptr;
};

} // namespace

TEST_F(MissileSpawningTest, MonsterMissilesAimAtTheirDestination)
{
	AActor* source = Shooter(0);
	AActor* dest = Shooter(400);
	AActor* missile = P_SpawnMissile(source, dest, shot);
	ASSERT_NE(missile, nullptr);
	EXPECT_EQ(missile->target.Get(), source);
	EXPECT_NEAR(missile->Vel.Length(), 10, 1e-9) << "the class's speed toward the target";
	EXPECT_GT(missile->Vel.X, 0);
	EXPECT_EQ(missile->Vel.Y, 0);
	EXPECT_EQ(missile->Vel.Z, 0) << "level: the aim runs from feet to feet";
	EXPECT_EQ(missile->Angles.Yaw.Degrees(), 0);
	// The spawn check moved it on by half its velocity.
	EXPECT_NEAR(missile->pos.X, missile->Vel.X / 2, 1e-9);
	EXPECT_EQ(HeardOf(Defaults(shot)->SeeSound), 0) << "no see sound defined";

	// No destination: a message and nothing.
	PrintCapture capture;
	EXPECT_EQ(P_SpawnMissileXYZ(TVector3<double>(0, 0, 32), source, nullptr, shot), nullptr);
	EXPECT_EQ(capture.Take(), "P_SpawnMissileXYZ: Tried to shoot Shot from Shooter with no destination\n");

	// Without the spawn check it stays where it was put.
	AActor* unchecked = P_SpawnMissileXYZ(TVector3<double>(0, 100, 32), source, dest, shot, false);
	ASSERT_NE(unchecked, nullptr);
	EXPECT_EQ(unchecked->pos, TVector3<double>(0, 100, 32));
}

TEST_F(MissileSpawningTest, SpawnCheckMovesExplodesOrBounces)
{
	// Zero velocity stays where it spawned, whatever maxdist.
	AActor* still = Fly(shot, 0, 0, 32, { 0, 0, 0 });
	EXPECT_TRUE(P_CheckMissileSpawn(still, 20));
	EXPECT_EQ(still->pos, TVector3<double>(0, 0, 32));

	// Halved until shorter than maxdist: 40 becomes 20, then 10.
	AActor* fast = Fly(shot, 0, 200, 32, { 40, 0, 0 });
	EXPECT_TRUE(P_CheckMissileSpawn(fast, 20));
	EXPECT_EQ(fast->pos.X, 10);

	// Spawned inside a wall: it explodes and the check fails.
	AActor* walled = Fly(shot, 2046, 0, 32, { 10, 0, 0 });
	EXPECT_FALSE(P_CheckMissileSpawn(walled, 20));
	EXPECT_TRUE(In(walled, shot, "Death"));

	// A ripper inside a monster rips on; one that cannot be ripped stops it.
	AActor* body = Shooter(500);
	AActor* ripper = Fly(shot, 500, 0, 20, { 10, 0, 0 });
	ripper->flags2 |= MF2_RIPPER;
	EXPECT_TRUE(P_CheckMissileSpawn(ripper, 20));
	EXPECT_TRUE(ripper->flags & MF_MISSILE);
	body->flags5 |= MF5_DONTRIP;
	AActor* stopped = Fly(shot, 500, 0, 20, { 10, 0, 0 });
	stopped->flags2 |= MF2_RIPPER;
	EXPECT_FALSE(P_CheckMissileSpawn(stopped, 20));

	// A thrown thing that is no missile, and an MBF bouncer, bounce off a
	// wall; against an actor they explode.
	struct Case
	{
		const char* what;
		bool missile;
		uint32_t bounce;
	};
	const Case cases[] = {
		{ "a thrown grenade", false, BOUNCE_Grenade },
		{ "an MBF bouncer", true, uint32_t(BOUNCE_MBFBOUNCER) | uint32_t(BOUNCE_Doom) },
	};
	for (const Case& c : cases)
	{
		AActor* grenade = Fly(shot, 2040, -300, 32, { 10, 0, 0 });
		if (!c.missile) grenade->flags &= ~MF_MISSILE;
		grenade->bounceflags = c.bounce;
		grenade->wallbouncefactor = 1;
		EXPECT_FALSE(P_CheckMissileSpawn(grenade, 20)) << c.what;
		EXPECT_LT(grenade->Vel.X, 0) << c.what << " bounced back";
		EXPECT_FALSE(grenade->Flags & FlagDestroyed) << c.what;

		AActor* hits = Fly(shot, 472, 0, 20, { 10, 0, 0 });
		if (!c.missile) hits->flags &= ~MF_MISSILE;
		hits->bounceflags = c.bounce;
		body->flags5 &= ~MF5_DONTRIP;
		EXPECT_FALSE(P_CheckMissileSpawn(hits, 40)) << c.what;
		EXPECT_TRUE(In(hits, shot, "Death.Extreme")) << c.what << " exploded on the monster";
	}
}

TEST_F(MissileSpawningTest, FailedChecksAndTheOldForm)
{
	AActor* source = Shooter(2042);
	source->Angles.Yaw = DAngle::fromDeg(0.);
	// The old form returns the missile even when its check consumed it.
	AActor* facing = Shooter(1000);
	AActor* old = P_OldSpawnMissile(source, nullptr, facing, shot);
	ASSERT_NE(old, nullptr);
	EXPECT_EQ(old->target.Get(), nullptr) << "the owner as given";

	// A player missile shot into the wall: null, but the out pointer keeps it.
	AActor* kept = nullptr;
	AActor* result = P_SpawnPlayerMissile(source, 0, 0, 0, shot, DAngle::fromDeg(0.), nullptr, &kept, false, true);
	EXPECT_EQ(result, nullptr);
	ASSERT_NE(kept, nullptr);
	EXPECT_TRUE(In(kept, shot, "Death"));
}

TEST_F(MissileSpawningTest, SpeedsAndVerticalAim)
{
	// Fast monsters use FastSpeed when the class gives one of 0 or more.
	AddVar(shot, "FastSpeed", BuiltinFloat64);
	*static_cast<double*>(Defaults(shot)->ScriptVar(FName("FastSpeed"), nullptr)) = 25;
	EXPECT_EQ(GetDefaultSpeed(shot), 10);
	SkillList[unsigned(skill)].FastMonsters = true;
	EXPECT_EQ(GetDefaultSpeed(shot), 25);
	*static_cast<double*>(Defaults(shot)->ScriptVar(FName("FastSpeed"), nullptr)) = -1;
	EXPECT_EQ(GetDefaultSpeed(shot), 10);
	SkillList[unsigned(skill)].FastMonsters = false;
	EXPECT_EQ(GetDefaultSpeed(nullptr), 0);

	// A target straight above a class of speed 0: no climb, not NaN.
	PClassActor* still = Missile("StillShot");
	Defaults(still)->Speed = 0;
	AActor* source = Shooter(0);
	AActor* above = Shooter(0, 0);
	above->pos.Z = 128;
	AActor* spawned = P_SpawnMissileZAimed(source, 32, above, still);
	ASSERT_NE(spawned, nullptr);
	EXPECT_EQ(spawned->Vel.Z, 0);
	// With a speed, straight above climbs at that speed.
	AActor* climbing = P_SpawnMissileZAimed(source, 32, above, shot);
	ASSERT_NE(climbing, nullptr);
	EXPECT_EQ(climbing->Vel.Z, 10);

	// A floor hugger from a player keeps its spawn-time vertical speed; a
	// plain missile takes the pitch.
	PClassActor* hugger = Missile("Hugger");
	Defaults(hugger)->flags3 |= MF3_FLOORHUGGER;
	AActor* gunner = Shooter(-1000);
	gunner->Angles.Pitch = DAngle::fromDeg(-20.);
	AActor* low = P_SpawnPlayerMissile(gunner, 0, 0, 0, hugger, DAngle::fromDeg(0.), nullptr, nullptr, false, true);
	ASSERT_NE(low, nullptr);
	EXPECT_EQ(low->Vel.Z, 0);
	EXPECT_EQ(low->Vel.X, 10);
}

TEST_F(MissileSpawningTest, ScriptNativesCheckTheirTargetsAndTakeTheShootersAngle)
{
	AActor* source = Shooter(0);
	AActor* dest = Shooter(400);
	source->Angles.Yaw = DAngle::fromDeg(90.);
	const VMValue self(static_cast<DObject*>(source));
	const VMValue none(static_cast<DObject*>(nullptr));
	const VMValue shotClass(static_cast<void*>(shot));

	// A native called without a required argument aborts the script,
	// naming what is missing.
	const struct
	{
		const char* native;
		std::vector<VMValue> args;
		const char* missing;
	} nullCases[] = {
		{ "SpawnMissile", { self, none, shotClass, none }, "\"dest\"" },
		{ "SpawnMissileZ", { self, VMValue(8.0), none, shotClass }, "\"dest\"" },
		{ "OldSpawnMissile", { self, none, shotClass, none }, "\"dest\"" },
		{ "SpawnMissileZAimed", { self, VMValue(8.0), none, shotClass }, "\"dest\"" },
		{ "SpawnMissileXYZ", { self, VMValue(0.0), VMValue(0.0), VMValue(8.0), none, shotClass, VMValue(1), none }, "\"dest\"" },
		{ "SpawnSubMissile", { self, shotClass, none }, "\"target\"" },
		{ "CanSeek", { self, none }, "\"target\"" },
		{ "PlaySpawnSound", { self, none }, "\"missile\"" },
		{ "IsFriend", { self, none }, "\"other\"" },
		{ "HitWater", { self, VMValue(static_cast<void*>(nullptr)), VMValue(0.0), VMValue(0.0), VMValue(0.0) }, "\"sec\"" },
		{ "Spawn", { VMValue(static_cast<void*>(nullptr)), VMValue(0.0), VMValue(0.0), VMValue(0.0), VMValue(0) }, "\"type\"" },
	};
	for (const auto& c : nullCases)
	{
		const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", c.native);
		ASSERT_NE(record, nullptr) << c.native;
		std::vector<VMValue> args = c.args;
		void* result = nullptr;
		VMReturn ret(&result);
		try
		{
			record->Entry(args.data(), int(args.size()), &ret, 1);
			ADD_FAILURE() << c.native << " ran without its target";
		}
		catch (CVMAbortException& error)
		{
			EXPECT_NE(std::string(error.GetMessage()).find(c.missing), std::string::npos) << c.native << ": " << error.GetMessage();
		}
	}

	// With its target the native fires as the engine does.
	auto* fired = static_cast<AActor*>(nativetest::CallActorNativePointer("SpawnMissile", { self, VMValue(static_cast<DObject*>(dest)), shotClass, none }));
	ASSERT_NE(fired, nullptr);
	EXPECT_GT(fired->Vel.X, 0) << "towards the target in the east";

	// A player's missile at the angle 1e37 flies along the shooter's own
	// facing; both results name the missile when it survived its check.
	const NativeFunctionRecord* player = actortest::FindNativeRecord("AActor", "SpawnPlayerMissile");
	ASSERT_NE(player, nullptr);
	std::vector<VMValue> args = { self, shotClass, VMValue(1e37), VMValue(0.0), VMValue(0.0), VMValue(0.0),
		VMValue(static_cast<void*>(nullptr)), VMValue(1), VMValue(1), VMValue(0) };
	void* results[2] = { nullptr, nullptr };
	VMReturn rets[2] = { VMReturn(&results[0]), VMReturn(&results[1]) };
	EXPECT_EQ(player->Entry(args.data(), int(args.size()), rets, 2), 2);
	auto* missile = static_cast<AActor*>(results[1]);
	ASSERT_NE(missile, nullptr);
	EXPECT_EQ(results[0], results[1]);
	EXPECT_NEAR(missile->Angles.Yaw.Degrees(), 90, 1e-9);
	EXPECT_NEAR(missile->Vel.X, 0, 1e-9);
	EXPECT_GT(missile->Vel.Y, 0);
}
