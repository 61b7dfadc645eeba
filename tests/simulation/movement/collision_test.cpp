// The collision rules: friction, whether a missile may hurt, what it deals on
// contact, an actor's own special, teleport placement and the ffcf command.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "world/world_state.h"
#include "movement_actors.h"
#include "world/actor_info.h"
#include "scripting/vm/types.h"
#include "common/audio/sound/sound_engine.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/sector_heights.h"
#include "simulation/specials/actions/specials.h"
#include "support/special_runs.h"
#include "support/print_capture.h"

using testsupport::RecordedSpecial;
using testsupport::SpecialResult;
using testsupport::SpecialRuns;

namespace
{

using movementtest::LevelBuilder;

std::vector<testsupport::DamageHookCall> Damages;

// The things' "DamageMobj": the hit is recorded and dealt in full, health
// untouched.
int RecordDamage(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	Damages.push_back(hit);
	return testsupport::AnswerHook(ret, numret, hit.damage);
}

// A missile's damage formula answering -10, which heals what it hits.
int HealingFormula(VMValue*, int, VMReturn* ret, int numret)
{
	return testsupport::AnswerHook(ret, numret, -10);
}

VMFunction* NewDamageFormula(VMNativeFunction::NativeCallType entry)
{
	// In the class-data arena, so that the registry's shut-down ends it.
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	auto* function = ::new (memory) VMNativeFunction(entry, FName("DamageFormula"));
	function->DisplayName = "DamageFormula";
	return function;
}

class CollisionTest : public movementtest::MovementTest
{
	// Every case records the specials its subjects run.
	testsupport::SpecialRunRecording specialRecording;

protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		Damages.clear();
		SpecialRuns.Clear();
		OverrideThingDamage(RecordDamage);
		room.AddSector(0, 128);
		room.Box(-512, -512, 512, 512, 0);
		room.Finish();
	}

	void TearDown() override
	{
		dmflags3 = 0;
		for (auto& player : players) player = player_t();
		MovementTest::TearDown();
	}

	AActor* Put(double x, double y, double radius = 16, double z = 0)
	{
		AActor* mobj = Place(room, x, y, radius, z);
		mobj->Friction = 1;
		mobj->floorz = 0;
		mobj->ceilingz = 128;
		return mobj;
	}

	LevelBuilder room;
};

TEST_F(CollisionTest, FrictionOfPlainFloorFlightAndSlipperySectors)
{
	AActor* mo = Put(0, 0);
	double mf = 0;
	EXPECT_EQ(P_GetFriction(mo, &mf), 0.90625);
	EXPECT_EQ(mf, 0.03125);

	mo->flags2 |= MF2_FLY;
	mo->flags |= MF_NOGRAVITY;
	EXPECT_EQ(P_GetFriction(mo, &mf), 0.91796875);
	mo->flags2 &= ~MF2_FLY;
	mo->flags &= ~MF_NOGRAVITY;

	sector_t* sec = room.Sector(0);
	sec->Flags |= 0x10;
	sec->friction = 0.9;
	sec->movefactor = FrictionToMoveFactor(0.9);
	double friction = 0;
	// The speed thresholds are strict: exactly at the middle one the factor
	// only doubles.
	struct Case
	{
		double speed;
		double times;
	} cases[] = { { 0.2288818359375, 1 }, { 0.457763671875, 2 }, { 0.5, 4 }, { 0.91552734375, 4 }, { 1, 8 } };
	for (const Case& c : cases)
	{
		mo->Vel = TVector3<double>(c.speed, 0, 0);
		EXPECT_EQ(P_GetMoveFactor(mo, &friction), sec->movefactor * c.times) << c.speed;
		EXPECT_EQ(friction, 0.9);
	}

	// A friction of its own scales the floor's.
	mo->Friction = 0.5;
	EXPECT_EQ(P_GetFriction(mo, &mf), 0.45);
	EXPECT_EQ(mf, FrictionToMoveFactor(0.45));
}

TEST_F(CollisionTest, MoveFactorLinesMeetAtTheNormalFloor)
{
	// Below the normal friction the slippery line, from it on the sticky
	// one; both in 16.16 units, and never below 1/2048.
	struct Case
	{
		double friction;
		double movefactor;
	} cases[] = {
		{ 0.90625, 0.03125 },
		{ 0.9, ((0.9 * 65536 - 56116) * 10 / 128) / 65536 },
		{ 0.95, ((65682 - 0.95 * 65536) * 1024 / 4352 + 568) / 65536 },
		{ 1.0, ((65682 - 65536.) * 1024 / 4352 + 568) / 65536 },
		{ 0.0, 1 / 2048. },
		{ 0.857, 1 / 2048. },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(FrictionToMoveFactor(c.friction), c.movefactor) << c.friction;
	}
}

TEST_F(CollisionTest, InfightingDecidesWhetherMissilesHurtTheSameSpecies)
{
	PClassActor* imp = Derive("CollisionImp", thingClass);
	PClassActor* demon = Derive("CollisionDemon", thingClass);
	auto monster = [&](PClassActor* cls) {
		auto* mobj = static_cast<AActor*>(cls->CreateNew());
		mobj->Level = &room.level;
		mobj->flags |= MF_SHOOTABLE;
		mobj->flags3 |= MF3_ISMONSTER;
		return mobj;
	};
	AActor* shooter = monster(imp);
	AActor* sameKind = monster(imp);
	AActor* otherKind = monster(demon);

	struct Case
	{
		int infighting;
		bool hurtsSame, hurtsOther;
	} cases[] = { { 0, false, true }, { -1, false, false }, { 1, true, true } };
	for (const Case& c : cases)
	{
		room.level.flags2 &= ~(LEVEL2_TOTALINFIGHTING | LEVEL2_NOINFIGHTING);
		if (c.infighting > 0) room.level.flags2 |= LEVEL2_TOTALINFIGHTING;
		if (c.infighting < 0) room.level.flags2 |= LEVEL2_NOINFIGHTING;
		EXPECT_EQ(CanAttackHurt(sameKind, shooter), c.hurtsSame) << c.infighting;
		EXPECT_EQ(CanAttackHurt(otherKind, shooter), c.hurtsOther) << c.infighting;
	}

	room.level.flags2 &= ~(LEVEL2_TOTALINFIGHTING | LEVEL2_NOINFIGHTING);
	sameKind->flags6 |= MF6_DOHARMSPECIES;
	EXPECT_TRUE(CanAttackHurt(sameKind, shooter));
	// A group of -1 never counts its members as one group.
	sameKind->flags6 &= ~MF6_DOHARMSPECIES;
	ActorInfo(imp)->ProjectileGroup = -1;
	EXPECT_TRUE(CanAttackHurt(sameKind, shooter));
	ActorInfo(imp)->ProjectileGroup = 0;
}

TEST_F(CollisionTest, MissileContactDamageHealsOrHurts)
{
	AActor* missile = Put(0, 0);
	AActor* victim = Put(100, 0);
	missile->flags |= MF_MISSILE;
	victim->flags |= MF_NOBLOOD;
	Defaults(thingClass)->health = 100;
	victim->health = 10;

	missile->Damage = -1;
	missile->DamageFunc = NewDamageFormula(HealingFormula);
	P_DoMissileDamage(missile, victim);
	EXPECT_EQ(victim->health, 20) << "the formula's -10 heals by 10";
	EXPECT_TRUE(Damages.empty());

	for (int pain = 0; pain < 2; pain++)
	{
		Damages.clear();
		missile->flags6 = pain == 0 ? MF6_FORCEPAIN : decltype(MF6_FORCEPAIN) {};
		missile->flags7 = pain == 1 ? MF7_CAUSEPAIN : decltype(MF7_CAUSEPAIN) {};
		P_DoMissileDamage(missile, victim);
		ASSERT_EQ(Damages.size(), 1u);
		EXPECT_EQ(Damages[0].damage, -10);
		EXPECT_EQ(Damages[0].inflictor, missile);
	}
	EXPECT_EQ(victim->health, 20) << "forced pain hurts instead of healing";

	// The roll: (add + a "MissileDamage" draw under the mask) times Damage,
	// with the ripper's, the old style's and the plain mask and add.
	Damages.clear();
	missile->Damage = 1;
	missile->DamageFunc = nullptr;
	missile->flags6 = missile->flags7 = 0;
	testsupport::DrawRecorder draws({ "MissileDamage" });
	missile->flags2 |= MF2_RIPPER;
	P_DoMissileDamage(missile, victim);
	missile->flags2 &= ~MF2_RIPPER;
	missile->flags4 |= MF4_STRIFEDAMAGE;
	P_DoMissileDamage(missile, victim);
	missile->flags4 &= ~MF4_STRIFEDAMAGE;
	P_DoMissileDamage(missile, victim);
	const std::vector<uint32_t> values = draws.Draws("MissileDamage");
	ASSERT_EQ(values.size(), 3u);
	ASSERT_EQ(Damages.size(), 3u);
	const std::pair<uint32_t, int> rolls[] = { { 3, 2 }, { 3, 1 }, { 7, 1 } };
	for (size_t i = 0; i < 3; i++)
	{
		EXPECT_EQ(Damages[i].damage, rolls[i].second + int(values[i] & rolls[i].first)) << "roll " << i;
	}
}

struct SoundStart
{
	AActor* actor;
	int channel;
	FSoundID sound;
	float volume;
	float attenuation;
};
std::vector<SoundStart> SoundStarts;

TEST_F(CollisionTest, RippersPlayTheirRipSoundOnTheBodyChannel)
{
	PClassActor* ripperClass = Derive("RippingThing", thingClass);
	AddVar(ripperClass, "RipSound", BuiltinSound);
	auto* missile = static_cast<AActor*>(ripperClass->CreateNew());
	missile->Level = &room.level;
	*static_cast<FSoundID*>(missile->ScriptVar(NAME_RipSound, nullptr)) = FSoundID(17);
	AActor* victim = Put(100, 0);
	victim->flags |= MF_NOBLOOD;
	missile->Damage = 5;

	SoundStarts.clear();
	SoundStarted = [](AActor* actor, const TVector3<double>*, int channel, FSoundID sound, float volume,
					   float attenuation) { SoundStarts.push_back({ actor, channel, sound, volume, attenuation }); };
	missile->flags |= MF_MISSILE;
	P_DoMissileDamage(missile, victim);
	EXPECT_TRUE(SoundStarts.empty());
	missile->flags2 |= MF2_RIPPER;
	P_DoMissileDamage(missile, victim);
	// A ripper that heals makes no sound.
	missile->Damage = 0;
	P_DoMissileDamage(missile, victim);
	SoundStarted = nullptr;

	ASSERT_EQ(SoundStarts.size(), 1u);
	EXPECT_EQ(SoundStarts[0].actor, missile);
	EXPECT_EQ(SoundStarts[0].channel, 4);
	EXPECT_EQ(SoundStarts[0].sound, FSoundID(17));
	EXPECT_EQ(SoundStarts[0].volume, 1.f);
	uint32_t attenuationBits = 0;
	memcpy(&attenuationBits, &SoundStarts[0].attenuation, sizeof(attenuationBits));
	EXPECT_EQ(attenuationBits, 0x3F8020C5u);
	EXPECT_EQ(Damages.size(), 2u);
}

TEST_F(CollisionTest, SwitchSpecialTogglesAndTheSpecialRuns)
{
	PClassActor* cls = Derive("CollisionSwitch", thingClass);
	auto* thing = static_cast<AActor*>(cls->CreateNew());
	thing->Level = &room.level;
	thing->activationtype = THINGSPEC_Switch;
	EXPECT_TRUE(P_ActivateThingSpecial(thing, nullptr));
	EXPECT_EQ(thing->activationtype & (THINGSPEC_Activate | THINGSPEC_Deactivate), THINGSPEC_Deactivate);
	EXPECT_TRUE(P_ActivateThingSpecial(thing, nullptr));
	EXPECT_EQ(thing->activationtype & (THINGSPEC_Activate | THINGSPEC_Deactivate), THINGSPEC_Activate);

	AActor* trigger = Put(0, 0);
	thing->activationtype = THINGSPEC_ClearSpecial;
	thing->special = RecordedSpecial;
	thing->args[0] = 7;
	SpecialResult = 1;
	EXPECT_TRUE(P_ActivateThingSpecial(thing, trigger));
	SpecialResult = 0;
	ASSERT_EQ(SpecialRuns.Size(), 1u);
	EXPECT_EQ(SpecialRuns[0].special, RecordedSpecial);
	EXPECT_EQ(SpecialRuns[0].activator, trigger);
	EXPECT_EQ(SpecialRuns[0].args[0], 7);
	EXPECT_EQ(thing->special, 0);
}

TEST_F(CollisionTest, TeleportRespectsNoTelefragAndTelefragsOtherwise)
{
	AActor* mover = Put(-200, 0);
	AActor* standing = Put(200, 0);
	standing->flags |= MF_SHOOTABLE;
	standing->flags6 |= MF6_NOTELEFRAG;

	EXPECT_FALSE(P_TeleportMove(mover, TVector3<double>(200, 0, 0), true));
	EXPECT_EQ(mover->pos.X, -200);
	EXPECT_TRUE(Damages.empty());

	standing->flags7 |= MF7_ALWAYSTELEFRAG;
	EXPECT_TRUE(P_TeleportMove(mover, TVector3<double>(200, 0, 0), false));
	EXPECT_EQ(mover->pos.X, 200);
	ASSERT_EQ(Damages.size(), 1u);
	EXPECT_EQ(Damages[0].target, standing);
	EXPECT_EQ(Damages[0].damage, 1000000);
	EXPECT_EQ(Damages[0].type, FName("Telefrag"));
	EXPECT_EQ(Damages[0].flags, 4);
	EXPECT_EQ(mover->floorz, 0);
	EXPECT_EQ(mover->ceilingz, 128);
}

TEST_F(CollisionTest, NoPlayerClipPassesOnlyFriendlyPlayerBodies)
{
	AActor* self = Put(0, 0);
	AActor* friendBody = Put(100, 0);
	AActor* voodoo = Put(200, 0);
	AActor* enemyBody = Put(300, 0);
	players[0].mo = self;
	self->player = &players[0];
	players[1].mo = friendBody;
	friendBody->player = &players[1];
	voodoo->player = &players[1];
	players[2].mo = enemyBody;
	enemyBody->player = &players[2];
	self->flags |= MF_FRIENDLY;
	friendBody->flags |= MF_FRIENDLY;
	voodoo->flags |= MF_FRIENDLY;

	EXPECT_FALSE(ShouldPassThroughPlayer(self, friendBody));
	dmflags3 = 1;
	EXPECT_TRUE(ShouldPassThroughPlayer(self, friendBody));
	EXPECT_FALSE(ShouldPassThroughPlayer(self, voodoo));
	EXPECT_FALSE(ShouldPassThroughPlayer(self, enemyBody));
}

TEST_F(CollisionTest, FfcfTracesPlayerZeroAndIgnoresAnEmptySlot)
{
	const gamestate_t savedState = gamestate;
	gamestate = GS_LEVEL;
	PrintCapture capture;
	C_DoCommand("ffcf");
	EXPECT_EQ(capture.Take(), "");

	AActor* body = Put(0, 0);
	body->floorz = 77;
	players[0].mo = body;
	body->player = &players[0];
	const int savedConsolePlayer = consoleplayer;
	consoleplayer = 1;
	players[1].mo = Put(300, 300);
	C_DoCommand("ffcf");
	consoleplayer = savedConsolePlayer;
	const std::string text = capture.Take();
	// The builder's flat floor at 0 reads as -0.
	EXPECT_TRUE(text == "Starting with ceilingz = 128.000000, floorz = 0.000000\n" ||
		text == "Starting with ceilingz = 128.000000, floorz = -0.000000\n") << text;
	EXPECT_EQ(body->floorz, 0);
	gamestate = savedState;
}

} // namespace
