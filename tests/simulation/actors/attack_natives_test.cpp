// The attacks of actor scripts: projectiles, hitscans, melee, railguns,
// the dodge hitscan, self-damage, refiring, bursting and debris.

#include "support/actor_fixtures.h"

#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "level/level_locals.h"
#include "native_call.h"
#include "objects/thinker_iterator.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/natives/attacks.h"
#include "world/player.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "world/rail_params.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "sight_rooms.h"

using nativetest::CallActorNative;
using nativetest::CallActorNativePointer;
using nativetest::RecordingServices;
using nativetest::ServiceCall;

namespace
{

std::vector<FSoundID> AttackSounds;
// The trails rails hand to the effects code.
std::vector<FEffectRequest> AttackRails;

class AttackNativesTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		sighttest::MakeOpaque(Defaults(actor));
		RecordingServices::Install(*hooks, { actor });
		AttackSounds.clear();
		AttackRails.clear();
		EffectRequestObserver = [](const FEffectRequest& request) {
			if (request.kind == FEffectRequest::RailTrail) AttackRails.push_back(request);
		};
		SoundStarted = [](AActor*, const TVector3<double>*, int channel, FSoundID sound, float, float) {
			EXPECT_EQ(channel, CHAN_WEAPON);
			AttackSounds.push_back(sound);
		};
		// One room; sectors 1 and 2, without lines, hold the actors of a
		// view the reject table blocks.
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 256);
		map->Box(-4096, -4096, 4096, 4096, 0);
		map->AddSector(0, 256);
		map->AddSector(0, 256);
		map->Finish();
		level = &map->level;
		::Level = level;
		monster = Derive("AttackMonster");
		Defaults(monster)->health = 60;
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 20;
		Defaults(monster)->meleerange = 64;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		Defaults(monster)->flags |= MF_SHOOTABLE | MF_SOLID;
		ball = Derive("AttackBall");
		Defaults(ball)->flags |= MF_MISSILE | MF_NOGRAVITY;
		Defaults(ball)->Speed = 10;
		Defaults(ball)->Height = 8;
		Defaults(ball)->radius = 6;
	}

	void TearDown() override
	{
		SoundStarted = nullptr;
		RecordingServices::Remove();
		EffectRequestObserver = nullptr;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(PClassActor* cls, double x, double y = 0, double z = 0)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, y, z), NO_REPLACE);
	}

	int CountOf(PClassActor* cls)
	{
		int count = 0;
		FThinkerIterator iterator(level, cls);
		while (iterator.Next() != nullptr)
		{
			count++;
		}
		return count;
	}

	// The looker no longer sees the target (nor the target the looker).
	void BlockView(AActor* looker, AActor* target)
	{
		sighttest::PutInSector(looker, &level->sectors[1]);
		sighttest::PutInSector(target, &level->sectors[2]);
		sighttest::SetSight(looker, target, false);
		sighttest::SetSight(target, looker, false);
	}

	static std::vector<ServiceCall> Named(const char* what) { return RecordingServices::Named(what); }

	// Where a missile was spawned: the spawn check moves it on by half its
	// velocity (the shooters' radius is larger than that).
	static TVector3<double> SpawnedAt(const AActor* missile) { return missile->pos - missile->Vel * 0.5; }

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
	PClassActor* ball = nullptr;
};

TEST_F(AttackNativesTest, ProjectileAimModes)
{
	AActor* self = Make(monster, 0);
	self->Angles.Yaw = DAngle::fromDeg(90);

	// Aim mode 2 needs no target: it fires along the shooter's angle.
	AActor* missile = A_SpawnProjectile(self, ball, 32, 0, 0, 2, 0, AAPTR_TARGET);
	ASSERT_NE(missile, nullptr);
	EXPECT_NEAR(missile->Vel.X, 0, 1e-9);
	EXPECT_NEAR(missile->Vel.Y, 10, 1e-9);
	EXPECT_EQ(missile->target.Get(), self);

	// Without a target the other modes fire nothing; flag 8 sends a live
	// shooter to its See state.
	FState see;
	see.Tics = -1;
	see.UseFlags = 0x1;
	self->SeeState = &see;
	EXPECT_EQ(A_SpawnProjectile(self, ball, 32, 0, 0, 0, 0, AAPTR_TARGET), nullptr);
	EXPECT_NE(self->curstate, &see);
	EXPECT_EQ(A_SpawnProjectile(self, ball, 32, 0, 0, CMF_CHECKTARGETDEAD, 0, AAPTR_TARGET), nullptr);
	EXPECT_EQ(self->curstate, &see);

	// Aim mode 0 from a crouching player: lower by the crouch offset, and
	// the shooter ends exactly where it was.
	AActor* target = Make(monster, 0, 500);
	self->target = target;
	self->pos = TVector3<double>(0.1, 0.2, 0.3);
	AActor* standing = A_SpawnProjectile(self, ball, 32, 0, 0, 0, 0, AAPTR_TARGET);
	ASSERT_NE(standing, nullptr);
	player_t& player = players[0];
	player.crouchoffset = -12;
	self->player = &player;
	AActor* crouching = A_SpawnProjectile(self, ball, 32, 0, 0, 0, 0, AAPTR_TARGET);
	ASSERT_NE(crouching, nullptr);
	self->player = nullptr;
	EXPECT_NEAR(SpawnedAt(standing).Z, 0.3 + 32, 1e-9);
	EXPECT_NEAR(SpawnedAt(crouching).Z, SpawnedAt(standing).Z - 12, 1e-9);
	EXPECT_EQ(self->pos, TVector3<double>(0.1, 0.2, 0.3));
	EXPECT_NEAR(SpawnedAt(standing).Y, 0.2, 1e-9);
	EXPECT_GT(standing->pos.Y, 0.2) << "the spawn check moved it on toward the target";

	// A horizontal offset moves the firing spot to the shooter's right.
	self->pos = TVector3<double>(0, 0, 0);
	AActor* offset = A_SpawnProjectile(self, ball, 32, 16, 0, 1, 0, AAPTR_TARGET);
	ASSERT_NE(offset, nullptr);
	EXPECT_NEAR(SpawnedAt(offset).X, 16, 1e-9);
	EXPECT_NEAR(SpawnedAt(offset).Z, 32, 1e-9);
}

TEST_F(AttackNativesTest, ProjectilePitchAngleOwnerAndTracer)
{
	AActor* self = Make(monster, 0);
	// Absolute pitch 30 up with the inverted sense climbs; stored with 64.
	AActor* missile = A_SpawnProjectile(self, ball, 32, 0, 90, 2 | CMF_BADPITCH | CMF_SAVEPITCH, 30, AAPTR_TARGET);
	ASSERT_NE(missile, nullptr);
	EXPECT_NEAR(missile->Vel.Z, 5, 1e-6);
	EXPECT_NEAR(missile->Angles.Yaw.Degrees(), 90, 1e-9) << "the angle is added to the shooter's";
	EXPECT_NEAR(missile->Vel.Y, 10 * DAngle::fromDeg(30).Cos(), 1e-6);
	EXPECT_DOUBLE_EQ(missile->Angles.Pitch.Degrees(), 30);

	// A missile firing a missile: the owner is the first non-missile of the
	// target chain, the seeker's tracer is handed on.
	Defaults(ball)->flags2 |= MF2_SEEKERMISSILE;
	AActor* shooter = Make(monster, 300);
	AActor* first = Make(ball, -300);
	AActor* second = Make(ball, -300);
	AActor* prey = Make(monster, 600);
	second->target = first;
	first->target = shooter;
	second->tracer = prey;
	AActor* child = A_SpawnProjectile(second, ball, 0, 0, 0, 2, 0, AAPTR_TARGET);
	ASSERT_NE(child, nullptr);
	EXPECT_EQ(child->target.Get(), shooter);
	EXPECT_EQ(child->tracer.Get(), prey);

	// A monster's seeker gets the monster's target as tracer.
	self->target = prey;
	AActor* seeker = A_SpawnProjectile(self, ball, 32, 0, 0, 0, 0, AAPTR_TARGET);
	ASSERT_NE(seeker, nullptr);
	EXPECT_EQ(seeker->tracer.Get(), prey);

	// Through the script entry: a spectral missile of a player's shot names
	// the player as its friend.
	Defaults(ball)->flags4 |= MF4_SPECTRAL;
	players[2].mo = self;
	self->player = &players[2];
	EXPECT_EQ(CallActorNativePointer("A_SpawnProjectile",
				  { VMValue(self), VMValue(static_cast<void*>(nullptr)), VMValue(32.0), VMValue(0.0), VMValue(0.0),
					  VMValue(2), VMValue(0.0), VMValue(int(AAPTR_TARGET)) }),
		nullptr) << "a null class spawns nothing";
	auto* spectral = static_cast<AActor*>(CallActorNativePointer("A_SpawnProjectile",
		{ VMValue(self), VMValue(static_cast<void*>(ball)), VMValue(32.0), VMValue(0.0), VMValue(0.0), VMValue(2),
			VMValue(0.0), VMValue(int(AAPTR_TARGET)) }));
	ASSERT_NE(spectral, nullptr);
	EXPECT_EQ(spectral->FriendPlayer, 3);
	self->player = nullptr;
	players[2].mo = nullptr;
}

TEST_F(AttackNativesTest, SeekerLooksAndForgets)
{
	// The prey lies 100 degrees off the missile's course.
	AActor* missile = Make(ball, 0);
	AActor* prey = Make(monster, 100 * DAngle::fromDeg(100).Cos(), 100 * DAngle::fromDeg(100).Sin());
	missile->tracer = prey;
	A_SeekerMissile(missile, 120, -5, SMF_PRECISE, 50, 10);
	EXPECT_EQ(missile->Angles.Yaw.Degrees(), 0)
		<< "thresholds are clamped to 0..90: past 90 the turn is limited, to at most 0";
	EXPECT_GT(missile->Vel.Z, 0) << "a precise seeker climbs toward the prey's middle";
	prey->flags5 |= MF5_CANTSEEK;
	A_SeekerMissile(missile, 120, -5, 0, 50, 10);
	EXPECT_EQ(missile->tracer.Get(), prey) << "without flag 1 a failed seek keeps the tracer";
	A_SeekerMissile(missile, 10, 10, SMF_LOOK, 256, 10);
	EXPECT_EQ(missile->tracer.Get(), nullptr) << "with flag 1 a failed seek forgets it";
}

TEST_F(AttackNativesTest, BulletsMeleeAndCombo)
{
	AActor* self = Make(monster, 0);
	AActor* target = Make(monster, 50);
	A_BulletAttack(self);
	EXPECT_TRUE(RecordingServices::Calls.empty()) << "no target, no attack";
	self->target = target;
	self->Damage = 3;
	self->AttackSound = FSoundID(7);
	A_BulletAttack(self);
	// Three bullets hit the target beside the shooter.
	const auto bullets = Named("damage");
	ASSERT_EQ(bullets.size(), 3u) << "the missile damage counts the bullets";
	for (const ServiceCall& bullet : bullets)
	{
		EXPECT_EQ(bullet.actor, target);
		EXPECT_EQ(bullet.source, self);
		EXPECT_EQ(bullet.type, FName(NAME_Hitscan));
		EXPECT_EQ(bullet.amount % 3, 0);
		EXPECT_GE(bullet.amount, 3);
		EXPECT_LE(bullet.amount, 15);
	}
	ASSERT_EQ(AttackSounds.size(), 1u);
	EXPECT_EQ(AttackSounds[0], FSoundID(7));

	RecordingServices::Calls.clear();
	AttackSounds.clear();
	CallActorNative("A_CustomMeleeAttack",
		{ VMValue(self), VMValue(12), VMValue(5), VMValue(6), VMValue(int(NAME_None)), VMValue(1) });
	auto hits = Named("damage");
	ASSERT_EQ(hits.size(), 1u);
	EXPECT_EQ(hits[0].actor, target);
	EXPECT_EQ(hits[0].amount, 12);
	EXPECT_EQ(hits[0].type, FName(NAME_Melee));
	EXPECT_EQ(AttackSounds, std::vector<FSoundID>{ FSoundID(5) });

	// Out of reach: the miss sound; the combo attack throws its missile.
	target->pos.X = 500;
	RecordingServices::Calls.clear();
	AttackSounds.clear();
	A_CustomMeleeAttack(self, 12, FSoundID(5), FSoundID(6), NAME_None, false);
	EXPECT_TRUE(Named("damage").empty());
	EXPECT_EQ(AttackSounds, std::vector<FSoundID>{ FSoundID(6) });
	self->pos.Z = 4;
	A_CustomComboAttack(self, ball, 40, 12, FSoundID(5), NAME_None, false);
	ASSERT_EQ(CountOf(ball), 1);
	FThinkerIterator balls(level, ball);
	EXPECT_NEAR(SpawnedAt(static_cast<AActor*>(balls.Next())).Z, 44, 1e-9);
	EXPECT_EQ(self->pos.Z, 4);
}

TEST_F(AttackNativesTest, RailgunFillsTheRecordAndRestoresTheShooter)
{
	AActor* self = Make(monster, 0);
	self->Angles.Yaw = DAngle::fromDeg(45);
	self->Angles.Pitch = DAngle::fromDeg(3);
	FCustomRailgun rail;
	rail.damage = 40;
	rail.range = 0;
	rail.sparsity = 0;
	rail.flags = CRF_EXPLICITANGLE;
	rail.spread_xy = 2.5;
	rail.spread_z = -1.5;
	rail.aim = 1;
	A_CustomRailgun(self, rail);
	EXPECT_TRUE(AttackRails.empty()) << "aiming without a target fires nothing";

	rail.aim = 0;
	A_CustomRailgun(self, rail);
	ASSERT_EQ(AttackRails.size(), 1u);
	EXPECT_EQ(AttackRails[0].source, self);
	EXPECT_NEAR(AttackRails[0].angle, 45 + 2.5, 1e-9) << "the spread turns the beam";
	EXPECT_NEAR(AttackRails[0].pitch, 3 - 1.5, 1e-9);
	EXPECT_EQ(AttackRails[0].count, 2) << "start and end, no portal";
	EXPECT_EQ(self->Angles.Yaw.Degrees(), 45);
	EXPECT_EQ(self->Angles.Pitch.Degrees(), 3);

	// Aimed at a target north of it, the shooter keeps facing it, and the
	// beam strikes it for the rail's damage.
	AActor* target = Make(monster, 0, 300);
	self->target = target;
	rail.aim = 1;
	rail.spread_xy = rail.spread_z = 0;
	A_CustomRailgun(self, rail);
	ASSERT_EQ(AttackRails.size(), 2u);
	EXPECT_NEAR(AttackRails[1].angle, 90, 1e-9);
	EXPECT_NEAR(self->Angles.Yaw.Degrees(), 90, 1e-9);
	EXPECT_EQ(self->Angles.Pitch.Degrees(), 3);
	const auto struck = Named("damage");
	ASSERT_EQ(struck.size(), 1u);
	EXPECT_EQ(struck[0].actor, target);
	EXPECT_EQ(struck[0].amount, 40);
	EXPECT_EQ(struck[0].type, FName(NAME_Railgun));
	EXPECT_EQ(struck[0].other, self) << "no puff class: the shooter strikes";
}

TEST_F(AttackNativesTest, WolfAttackRollsAndBlockSize)
{
	AActor* self = Make(monster, 0);
	AActor* target = Make(monster, 1);
	self->target = target;
	FWolfAttack attack;
	attack.maxdamage = 0;
	attack.sound = FSoundID(9);
	// Right next to the shooter the hit chance is 256: every roll hits.
	std::set<int> damages;
	for (int i = 0; i < 300; i++)
	{
		RecordingServices::Calls.clear();
		testsupport::DrawRecorder draws({ "CustomBullet" });
		A_WolfAttack(self, attack);
		const auto rolls = draws.Draws("CustomBullet");
		const auto hits = Named("damage");
		ASSERT_EQ(rolls.size(), 2u);
		ASSERT_EQ(hits.size(), 1u);
		EXPECT_EQ(hits[0].amount, int(rolls[1] & 255) + 1);
		EXPECT_EQ(hits[0].flags, 4);
		damages.insert(hits[0].amount);
	}
	EXPECT_GE(*damages.begin(), 1);
	EXPECT_LE(*damages.rbegin(), 256);

	// Fixed damage 0: nothing dealt, the sound still plays.
	RecordingServices::Calls.clear();
	AttackSounds.clear();
	attack.flags = WAF_NORANDOM;
	A_WolfAttack(self, attack);
	EXPECT_TRUE(Named("damage").empty());
	EXPECT_EQ(AttackSounds, std::vector<FSoundID>{ FSoundID(9) });

	// A block size of 0 or less counts no blocks: far away, every shot
	// still has the full chance.
	target->pos.X = 3000;
	attack.flags = WAF_NORANDOM;
	attack.maxdamage = 40;
	attack.pointblank = 100000;
	attack.longrange = 100000;
	for (int blocksize : { 0, -128 })
	{
		attack.blocksize = blocksize;
		RecordingServices::Calls.clear();
		A_WolfAttack(self, attack);
		ASSERT_EQ(Named("damage").size(), 1u) << blocksize;
		EXPECT_EQ(Named("damage")[0].amount, 40);
	}
	// Through the script entry with a block size of 0.
	RecordingServices::Calls.clear();
	CallActorNative("A_WolfAttack", { VMValue(self), VMValue(WAF_NORANDOM), VMValue(9), VMValue(1.0), VMValue(40),
										VMValue(0), VMValue(100000), VMValue(100000), VMValue(160.0) });
	EXPECT_EQ(Named("damage").size(), 1u);

	// An unseen target is not attacked and hears nothing.
	AttackSounds.clear();
	BlockView(self, target);
	A_WolfAttack(self, attack);
	EXPECT_TRUE(AttackSounds.empty());
}

TEST_F(AttackNativesTest, RadiusSelfDamageRefireAndRecoil)
{
	AActor* self = Make(monster, 0);
	AActor* shooter = Make(monster, 100);
	self->target = shooter;
	A_RadiusDamageSelf(self, 50, 100, 0, nullptr);
	EXPECT_TRUE(Named("damage").empty()) << "exactly at the distance";
	A_RadiusDamageSelf(self, 50, 200, 0, nullptr);
	auto hits = Named("damage");
	ASSERT_EQ(hits.size(), 1u);
	EXPECT_EQ(hits[0].actor, shooter);
	EXPECT_EQ(hits[0].source, shooter) << "the shooter hurts itself";
	EXPECT_EQ(hits[0].amount, 25);
	EXPECT_EQ(hits[0].type, FName("BFGSplash"));

	FState stop;
	EXPECT_EQ(A_MonsterRefire(self, 0, &stop), nullptr) << "alive and seen";
	BlockView(self, shooter);
	EXPECT_EQ(A_MonsterRefire(self, 0, &stop), &stop);
	shooter->health = 0;
	sighttest::SetAllSight(level, false);
	EXPECT_EQ(A_MonsterRefire(self, 0, &stop), &stop) << "a dead target stops the firing";
	for (int i = 0; i < 50; i++)
	{
		EXPECT_EQ(A_MonsterRefire(self, 256, &stop), nullptr) << "256 always keeps firing";
	}

	self->Angles.Yaw = DAngle::fromDeg(0);
	A_Recoil(self, 5);
	EXPECT_NEAR(self->Vel.X, -5, 1e-9);
	EXPECT_NEAR(self->Vel.Y, 0, 1e-9);
}

TEST_F(AttackNativesTest, BurstAndDebrisCounts)
{
	PClassActor* chunk = Derive("AttackChunk");
	AActor* big = Make(monster, 0);
	big->Height = 10;   // squashed: the class default height counts
	A_Burst(big, chunk);
	EXPECT_TRUE(big->Flags & FlagDestroyed);
	const int chunks = CountOf(chunk);
	EXPECT_GE(chunks, 29);
	EXPECT_LE(chunks, 43);

	PClassActor* tiny = Derive("AttackTiny");
	Defaults(tiny)->Height = 4;
	Defaults(tiny)->radius = 2;
	PClassActor* chunk2 = Derive("AttackChunk2");
	A_Burst(Make(tiny, 0), chunk2);
	EXPECT_EQ(CountOf(chunk2), 25);

	PClassActor* debris = Derive("AttackDebris");
	AActor* self = Make(monster, 0);
	Defaults(debris)->health = 0;
	A_SpawnDebris(self, debris, false, 1, 1);
	EXPECT_EQ(CountOf(debris), 0);
	Defaults(debris)->health = 3;
	self->Translation = 77;
	CallActorNative("A_SpawnDebris", { VMValue(self), VMValue(static_cast<void*>(debris)), VMValue(1),
										 VMValue(0.0), VMValue(2.0) });
	EXPECT_EQ(CountOf(debris), 3);
	FThinkerIterator pieces(level, debris);
	while (auto* piece = static_cast<AActor*>(pieces.Next()))
	{
		EXPECT_EQ(piece->Translation, 77u);
		EXPECT_GE(piece->Vel.Z, 10);
		EXPECT_LE(piece->Vel.Z, 24);
		EXPECT_LE(std::fabs(piece->Vel.X), 255 / 64.);
	}
}

}

namespace
{
}

// The aim and the shot that the game's code pointers build their hitscans
// on: the aim answers the pitch toward the middle of what it found, and the
// shot hurts it with what the script gave.
TEST_F(AttackNativesTest, AimAndHitscanNativesAimAndShoot)
{
	AActor* self = Make(monster, 0);
	// 200 units away along 30 degrees.
	AActor* aimed = Make(monster, 200 * DAngle::fromDeg(30.).Cos(), 200 * DAngle::fromDeg(30.).Sin());
	const NativeFunctionRecord* aim = actortest::FindNativeRecord("AActor", "AimLineAttack");
	ASSERT_NE(aim, nullptr);
	VMValue aimArgs[] = { VMValue(self), VMValue(30.0), VMValue(1024.0), VMValue(16.0), VMValue(0) };
	double pitch = 0;
	void* found = nullptr;
	VMReturn results[2] = { VMReturn(&pitch), VMReturn(&found) };
	aim->Entry(aimArgs, 5, results, 2);
	EXPECT_EQ(found, aimed);
	// The shot leaves 8 above the shooter's middle (z 36); the target spans
	// 0..56, so the pitch points between its top and its bottom, seen from
	// where the trace meets it (within its radius of 20).
	const double top = -std::atan2(56 - 36., 200 - 20) * 180 / 3.14159265358979323846;
	const double bottom = -std::atan2(0 - 36., 200 - 20) * 180 / 3.14159265358979323846;
	EXPECT_GT(pitch, top);
	EXPECT_LT(pitch, bottom);
	EXPECT_NEAR(pitch, (top + bottom) / 2, 0.5);
	const double aimedPitch = pitch;

	// Turned away, it finds nothing and keeps its own pitch.
	aimArgs[1] = VMValue(210.0);
	found = aimed;
	self->Angles.Pitch = DAngle::fromDeg(3.);
	aim->Entry(aimArgs, 5, results, 2);
	EXPECT_EQ(found, nullptr);
	EXPECT_EQ(pitch, 3);

	CallActorNativePointer("LineAttack", { VMValue(self), VMValue(30.0), VMValue(1024.0), VMValue(aimedPitch),
		VMValue(12), VMValue(int(NAME_Fire)), VMValue(static_cast<void*>(nullptr)), VMValue(2) });
	const auto shots = Named("damage");
	ASSERT_EQ(shots.size(), 1u);
	EXPECT_EQ(shots[0].actor, aimed);
	EXPECT_EQ(shots[0].source, self);
	EXPECT_EQ(shots[0].amount, 12);
	EXPECT_EQ(shots[0].type, FName(NAME_Fire));
}
