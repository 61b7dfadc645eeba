// The actor natives through their VM entries on LevelBuilder levels: angles
// and vectors through the binary angle, positions across portal groups,
// gravity and camera height, position-check records and ripping, the view
// position, damage, tags and relations, sounds compared before they start,
// wall bounces, monster wall use, rails, shadows, chasing, aiming, and the
// null arguments that abort or fall back.

#include "map_natives_support.h"

#include <cmath>

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/recording_renderer.h"
#include "level/game_serializer.h"
#include "objects/garbage_collector.h"
#include "scripting/frontend/actor_world.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/trace.h"
#include "utility/allocator.h"
#include "world/actor_info.h"
#include "world/rail_params.h"
#include "level/mapinfo/skills.h"
#include "world/states.h"

using mapnatives::P;
using mapnatives::Result;

namespace
{

constexpr double Marker = 1e37;

std::vector<AActor*>& Damaged = testsupport::DamagedTargets;


class ActorNativeTest : public mapnatives::TwoSectorTest
{
protected:
	void SetUp() override
	{
		TwoSectorTest::SetUp();
		Damaged.clear();
		OverrideThingDamage(testsupport::RecordDamagedTarget);
	}

	void TearDown() override
	{
		RecordedSpecialHook = nullptr;
		specialhits.Clear();
		TwoSectorTest::TearDown();
	}

	AActor* Put(double x, double y, double z = 0, double radius = 16)
	{
		AActor* mobj = Place(map, x, y, radius, z);
		mobj->floorz = z;
		mobj->ceilingz = 128;
		mobj->floorsector = mobj->Sector;
		mobj->ceilingsector = mobj->Sector;
		return mobj;
	}

	static std::vector<double> Vector(const char* name, std::vector<VMValue> args, char kind)
	{
		std::vector<Result> out;
		const char kinds[2] = { kind, 0 };
		Run("AActor", name, std::move(args), out, kinds);
		return std::vector<double>(out[0].v, out[0].v + (kind == '2' ? 2 : 3));
	}

	static double F(const char* name, std::vector<VMValue> args) { return Float("AActor", name, std::move(args)); }
	static int I(const char* name, std::vector<VMValue> args) { return Int("AActor", name, std::move(args)); }

	// Sector 1 lies in group 1, seen from group 0 moved by (1000, 0).
	void TwoGroups()
	{
		map.level.portalOffsets.Create(2);
		map.level.portalOffsets.Entry(1, 0).delta = { 1000, 0 };
		map.level.portalOffsets.Entry(0, 1).delta = { -1000, 0 };
		Sector(1)->PortalGroup = 1;
	}
};

std::string NullAbort(const char* quotedName)
{
	return std::string("VM execution aborted: tried to read from address zero. In function parameter ") + quotedName;
}

// The abort a direct entry raised, or "" when it returned.
template<class Call>
std::string DirectAbortOf(Call call)
{
	PrintCapture silence;
	try
	{
		call();
	}
	catch (CVMAbortException& error)
	{
		return error.GetMessage();
	}
	return "";
}

TEST_F(ActorNativeTest, AnglesNormaliseThroughTheSignedBinaryAngle)
{
	EXPECT_NEAR(F("deltaangle", { 350.0, 10.0 }), 20, 1e-7);
	EXPECT_NEAR(F("deltaangle", { 10.0, 350.0 }), -20, 1e-7);
	EXPECT_NEAR(F("absangle", { 10.0, 350.0 }), 20, 1e-7);
	// Half a turn is the signed binary angle's most negative value.
	EXPECT_EQ(F("Normalize180", { 180.0 }), -180);
	EXPECT_EQ(F("Normalize180", { 540.0 }), -180);
	EXPECT_EQ(F("Normalize180", { -90.0 }), -90);

	const std::vector<double> unit = Vector("AngleToVector", { 90.0, 2.0 }, '2');
	EXPECT_NEAR(unit[0], 0, 1e-6);
	EXPECT_NEAR(unit[1], 2, 1e-6);
	const std::vector<double> turned = Vector("RotateVector", { 1.0, 0.0, 90.0 }, '2');
	EXPECT_NEAR(turned[0], 0, 1e-6);
	EXPECT_NEAR(turned[1], 1, 1e-6);
	// The table's bits, not the library's.
	EXPECT_EQ(Vector("AngleToVector", { 30.0, 1.0 }, '2')[1], fasttrig.sin(DegreesToBAM(30)));
}

TEST_F(ActorNativeTest, VelocityFromAngleTakesTheActorsSpeedAndAngleForMarkers)
{
	AActor* mover = Put(100, 100);
	mover->Speed = 10;
	mover->Angles.Yaw = DAngle::fromDeg(90);
	mover->Vel = TVector3<double>(7, 7, 3);
	struct Case
	{
		double speed, angle;
		double x, y;
	} cases[] = {
		{ Marker, Marker, 0, 10 },
		{ Marker, 0, 0, 10 }, // a marker speed ignores the angle given
		{ 5, Marker, 0, 5 },
		{ 5, 0, 5, 0 },
	};
	for (const Case& c : cases)
	{
		Do("AActor", "VelFromAngle", { P(mover), c.speed, c.angle });
		EXPECT_NEAR(mover->Vel.X, c.x, 1e-6) << c.speed << " " << c.angle;
		EXPECT_NEAR(mover->Vel.Y, c.y, 1e-6) << c.speed << " " << c.angle;
		EXPECT_EQ(mover->Vel.Z, 3);
	}
	// Thrust adds what VelFromAngle stores.
	Do("AActor", "Thrust", { P(mover), 5.0, 0.0 });
	EXPECT_NEAR(mover->Vel.X, 10, 1e-6);
	Do("AActor", "Vel3DFromAngle", { P(mover), 4.0, 0.0, 90.0 });
	EXPECT_NEAR(mover->Vel.X, 0, 1e-6);
	EXPECT_NEAR(mover->Vel.Z, -4, 1e-6);
	mover->Vel = TVector3<double>(3, 4, 5);
	EXPECT_NEAR(F("PitchFromVel", { P(mover) }), -45, 1e-9);
}

TEST_F(ActorNativeTest, PositionsHeightsAndGravity)
{
	AActor* mover = Put(100, 100, 16);
	mover->Prev = mover->pos;
	Do("AActor", "AddZ", { P(mover), 8.0, 0 });
	EXPECT_EQ(mover->pos.Z, 24);
	EXPECT_EQ(mover->Prev.Z, 24) << "no interpolation shows";
	Do("AActor", "AddZ", { P(mover), 8.0, 1 });
	EXPECT_EQ(mover->pos.Z, 32);
	EXPECT_EQ(mover->Prev.Z, 24);

	mover->Height = 56;
	mover->CameraHeight = -2147483648.0;
	EXPECT_EQ(F("GetCameraHeight", { P(mover) }), 28);

	map.level.gravity = 800;
	Sector(0)->gravity = 1;
	mover->Gravity = 1;
	mover->flags &= ~MF_NOGRAVITY;
	EXPECT_EQ(F("GetGravity", { P(mover) }), 1);
	Sector(0)->gravity = 0.5;
	EXPECT_EQ(F("GetGravity", { P(mover) }), 0.5);
	mover->flags |= MF_NOGRAVITY;
	EXPECT_EQ(F("GetGravity", { P(mover) }), 0);

	// The interpolation starts over from here.
	mover->Angles.Yaw = DAngle::fromDeg(30);
	Do("AActor", "ClearInterpolation", { P(mover) });
	EXPECT_EQ(mover->Prev, mover->pos);
	EXPECT_EQ(mover->PrevRotation.Yaw.Degrees(), 30);
}

TEST_F(ActorNativeTest, DistancesAndOffsetsSeeThroughPortalGroups)
{
	AActor* self = Put(100, 100);
	AActor* near = Put(110, 100);
	EXPECT_EQ(F("DistanceBySpeed", { P(self), P(near), 20.0 }), 1) << "0.5 tics rounds up to 1";
	EXPECT_EQ(F("DistanceBySpeed", { P(self), P(near), 2.0 }), 5);
	EXPECT_EQ(F("Distance2D", { P(self), P(near) }), 10);

	TwoGroups();
	AActor* far = Put(300, 100, 30);
	ASSERT_EQ(far->Sector, Sector(1));
	// 300 + 1000 seen from group 0.
	EXPECT_EQ(F("Distance2D", { P(self), P(far) }), 1200);
	EXPECT_EQ(F("Distance2DSquared", { P(self), P(far) }), 1200.0 * 1200.0);
	EXPECT_EQ(F("Distance3DSquared", { P(self), P(far) }), 1200.0 * 1200.0 + 900);
	EXPECT_EQ(F("Distance3D", { P(self), P(far) }), dm_sqrt(1200.0 * 1200.0 + 900));
	const std::vector<double> to = Vector("Vec3To", { P(self), P(far) }, '3');
	EXPECT_EQ(to, (std::vector<double>{ 1200, 0, 30 }));
	EXPECT_EQ(Vector("Vec2To", { P(self), P(far) }, '2'), (std::vector<double>{ 1200, 0 }));
	// Absolute: straight to the stored position, through no displacement.
	far->pos.Y = 300;
	EXPECT_NEAR(F("AngleTo", { P(self), P(far), 1 }), 45, 1e-9);
	EXPECT_NEAR(F("AngleTo", { P(self), P(far), 0 }), dm_atan2(200, 1200) * 180 / 3.14159265358979323846, 1e-12);
	EXPECT_EQ(Vector("PosRelative", { P(self), P(Sector(1)) }, '3'), (std::vector<double>{ -900, 100, 0 }));
	EXPECT_EQ(Vector("Vec3Offset", { P(self), 5.0, 6.0, 7.0, 1 }, '3'), (std::vector<double>{ 105, 106, 7 }));
	EXPECT_EQ(Vector("Vec2OffsetZ", { P(self), 5.0, 6.0, 70.0, 1 }, '3'), (std::vector<double>{ 105, 106, 70 }));
}

TEST_F(ActorNativeTest, NullOtherActorsAbortNamingTheParameter)
{
	AActor* self = Put(100, 100);
	const struct
	{
		const char* name;
		const char* quoted;
		const char* kinds;
	} cases[] = {
		{ "Distance2D", "\"other\"", "f" },
		{ "Distance3DSquared", "\"other\"", "f" },
		{ "Vec2To", "\"t\"", "2" },
		{ "Vec3To", "\"t\"", "3" },
		{ "DistanceBySpeed", "\"targ\"", "f" },
		{ "AngleTo", "\"targ\"", "f" },
		{ "IsTeammate", "\"other\"", "i" },
		{ "IsFriend", "\"other\"", "i" },
		{ "IsHostile", "\"other\"", "i" },
		{ "CheckSight", "\"target\"", "i" },
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(AbortOf("AActor", c.name, { P(self), P(nullptr), 1.0 }, c.kinds), NullAbort(c.quoted)) << c.name;
	}
	EXPECT_EQ(AbortOf("AActor", "Distance2D", { P(nullptr), P(self) }, "f"), NullAbort("\"self\""));
}

TEST_F(ActorNativeTest, DirectEntriesNameTheParameterBare)
{
	const NativeFunctionRecord* distance = Record("AActor", "Distance2D");
	const NativeFunctionRecord* vecTo = Record("AActor", "Vec2To");
	ASSERT_NE(distance->DirectEntry, nullptr);
	ASSERT_NE(vecTo->DirectEntry, nullptr);
	AActor* self = Put(100, 100);
	auto* distanceDirect = reinterpret_cast<double (*)(AActor*, AActor*)>(distance->DirectEntry);
	auto* vecDirect = reinterpret_cast<DVector2 (*)(AActor*, AActor*)>(vecTo->DirectEntry);
	EXPECT_EQ(DirectAbortOf([&] { distanceDirect(self, nullptr); }), NullAbort("other"));
	EXPECT_EQ(DirectAbortOf([&] { vecDirect(self, nullptr); }), NullAbort("other"));
}

TEST_F(ActorNativeTest, CheckPositionRecordsOwnTheirStorageThroughTheStructHooks)
{
	PStruct* type = NewStruct(FName("FCheckPosition"), nullptr, false);
	ASSERT_NE(type->Constructor, nullptr);
	ASSERT_NE(type->Destructor, nullptr);
	alignas(FCheckPosition) uint8_t bytes[sizeof(FCheckPosition)] = {};
	auto* record = reinterpret_cast<FCheckPosition*>(bytes);
	AActor* thing = Put(100, 100);

	const size_t before = GC::AllocBytes;
	type->InitializeValue(record, nullptr);
	record->LastRipped.Push(thing);
	Do("_FCheckPosition", "ClearLastRipped", { P(record) });
	record->LastRipped.Push(thing);
	Do("_FCheckPosition", "ClearLastRipped", { P(record) });
	EXPECT_EQ(record->LastRipped.Size(), 0u);
	type->DestroyValue(record);
	EXPECT_EQ(GC::AllocBytes, before) << "the record's lists went with it";

	// As a script field of a class: made with each actor, freed with it.
	PClassActor* holder = Derive("RecordHolder", thingClass);
	AddVar(holder, "tm", type);
	auto* field = dynamic_cast<PField*>(holder->FindSymbol(FName("tm"), false));
	ASSERT_NE(field, nullptr);
	GC::FullGC();
	GC::FullGC();
	const size_t beforeActor = GC::AllocBytes;
	auto* owner = static_cast<AActor*>(holder->CreateNew());
	auto* held = reinterpret_cast<FCheckPosition*>(reinterpret_cast<uint8_t*>(owner) + field->Offset);
	EXPECT_FALSE(held->DoRipping);
	held->LastRipped.Push(thing);
	held->LastRipped.Push(owner);
	owner->Destroy();
	GC::FullGC();
	GC::FullGC();
	EXPECT_EQ(GC::AllocBytes, beforeActor) << "the actor's record freed its list with it";
}

TEST_F(ActorNativeTest, ClearLastRippedLetsARipperHitTheSameActorsAgain)
{
	AActor* first = Put(40, 100);
	AActor* second = Put(44, 104);
	for (AActor* victim : { first, second }) victim->flags |= MF_SHOOTABLE | MF_SOLID;
	AActor* missile = Put(0, 100, 0, 8);
	missile->Height = 8;
	missile->flags |= MF_MISSILE;
	missile->flags2 |= MF2_RIPPER;
	missile->Damage = 1;

	PStruct* type = NewStruct(FName("FCheckPosition"), nullptr, false);
	alignas(FCheckPosition) uint8_t bytes[sizeof(FCheckPosition)] = {};
	auto* record = reinterpret_cast<FCheckPosition*>(bytes);
	type->InitializeValue(record, nullptr);
	record->DoRipping = true;
	auto check = [&] {
		EXPECT_EQ(I("CheckPosition", { P(missile), 42.0, 100.0, 0, P(record) }), 1);
	};
	check();
	EXPECT_EQ(Damaged.size(), 2u);
	check();
	EXPECT_EQ(Damaged.size(), 2u) << "already ripped";
	Do("_FCheckPosition", "ClearLastRipped", { P(record) });
	check();
	EXPECT_EQ(Damaged.size(), 4u);
	type->DestroyValue(record);
}

TEST_F(ActorNativeTest, LineTargetBleedingNeedsAMissile)
{
	FTranslatedLineTarget target;
	EXPECT_EQ(AbortOf("_FTranslatedLineTarget", "TraceBleed", { P(&target), 10, P(nullptr) }), NullAbort("\"missile\""));
	auto* direct = reinterpret_cast<void (*)(FTranslatedLineTarget*, int, AActor*)>(
		Record("_FTranslatedLineTarget", "TraceBleed")->DirectEntry);
	EXPECT_EQ(DirectAbortOf([&] { direct(&target, 10, nullptr); }), NullAbort("missile"));
	// No target: nothing to bleed, nothing fails.
	AActor* missile = Put(10, 10);
	EXPECT_EQ(AbortOf("_FTranslatedLineTarget", "TraceBleed", { P(&target), 10, P(missile) }), "");
}

TEST_F(ActorNativeTest, SetViewPosMakesOneObjectAndChangesIt)
{
	AActor* camera = Put(100, 100);
	Do("AActor", "SetViewPos", { P(camera), 1.0, 2.0, 3.0, 4 });
	DViewPosition* position = camera->ViewPos.Get();
	ASSERT_NE(position, nullptr);
	EXPECT_EQ(position->Offset, TVector3<double>(1, 2, 3));
	EXPECT_EQ(position->Flags, 4);

	// Denormal offsets are flushed; negative flags keep the old ones.
	Do("AActor", "SetViewPos", { P(camera), 1e-40, 0.0, 5.0, -1 });
	EXPECT_EQ(camera->ViewPos.Get(), position) << "the same object";
	EXPECT_EQ(position->Offset, TVector3<double>(0, 0, 5));
	EXPECT_EQ(position->Flags, 4);

	// One being destroyed is replaced.
	position->Destroy();
	Do("AActor", "SetViewPos", { P(camera), 0.0, 0.0, 1.0, 0 });
	ASSERT_NE(camera->ViewPos.ForceGet(), nullptr);
	EXPECT_NE(camera->ViewPos.ForceGet(), position);
}

TEST_F(ActorNativeTest, SavedViewPositionsReadAtMostThreeOffsets)
{
	auto* position = Create<DViewPosition>();
	position->Offset = TVector3<double>(9, 9, 9);
	struct Case
	{
		const char* json;
		TVector3<double> offset;
	} cases[] = {
		{ "{\"offset\":[1,2,3,4,5],\"flags\":2}", { 1, 2, 3 } },
		{ "{\"offset\":[6,7],\"flags\":2}", { 6, 7, 3 } },
	};
	for (const Case& c : cases)
	{
		std::string text = c.json;
		FDoomSerializer reader(&map.level);
		ASSERT_TRUE(reader.OpenReader(text.data(), text.size()));
		position->Serialize(reader);
		reader.Close();
		EXPECT_EQ(position->Offset, c.offset) << c.json;
		EXPECT_EQ(position->Flags, 2);
	}
}

TEST_F(ActorNativeTest, DamageTagsCountersAndRelations)
{
	AActor* monster = Put(100, 100);
	FString imp = "Imp";
	Do("AActor", "SetTag", { P(monster), P(&imp) });
	FString def = "def";
	FString none = "";
	Do("AActor", "SetTag", { P(monster), P(&none) });
	EXPECT_EQ(String("AActor", "GetTag", { P(monster), P(&def) }), "def");

	monster->flags |= MF_COUNTKILL | MF_FRIENDLY;
	EXPECT_EQ(I("CountsAsKill", { P(monster) }), 0);
	monster->flags &= ~MF_FRIENDLY;
	EXPECT_EQ(I("CountsAsKill", { P(monster) }), 1);

	// Only ever compared, never called.
	alignas(VMFunction) static uint8_t damageFunction[sizeof(void*)];
	monster->Damage = 0;
	monster->DamageFunc = reinterpret_cast<VMFunction*>(damageFunction);
	EXPECT_EQ(I("IsZeroDamage", { P(monster) }), 0);
	Do("AActor", "SetDamage", { P(monster), 5 });
	EXPECT_EQ(I("IsZeroDamage", { P(monster) }), 0);
	EXPECT_EQ(monster->DamageFunc, nullptr);
	Do("AActor", "SetDamage", { P(monster), 0 });
	EXPECT_EQ(I("IsZeroDamage", { P(monster) }), 1);

	EXPECT_EQ(I("PlayerNumber", { P(monster) }), 0) << "no player is 0, not -1";
	monster->bounceflags = BOUNCE_BOUNCEONWALLS;
	Do("AActor", "ClearBounce", { P(monster) });
	EXPECT_EQ(monster->bounceflags, 0u);

	AActor* donor = Put(200, 100);
	donor->BloodColor = 0x123456;
	donor->BloodTranslation = 7;
	Do("AActor", "CopyBloodColor", { P(monster), P(donor) });
	EXPECT_EQ(monster->BloodColor, 0x123456u);
	EXPECT_EQ(monster->BloodTranslation, 7u);
	Do("AActor", "CopyBloodColor", { P(monster), P(nullptr) });
	EXPECT_EQ(monster->BloodColor, 0x123456u);

	// AAPTR_TARGET without a target selects nobody: no damage.
	monster->target = nullptr;
	monster->Damage = 5;
	EXPECT_EQ(I("GetMissileDamage", { P(monster), 0, 1, 4 }), 0);
	EXPECT_EQ(I("GetMissileDamage", { P(monster), 0, 1, 0 }), 5) << "mask 0: add times Damage";
}

TEST_F(ActorNativeTest, DefaultsFriendsBobbingAndThingIds)
{
	AActor* monster = Put(100, 100);
	AActor* defaults = GetDefaultByType(thingClass);
	defaults->Damage = 3;
	monster->Damage = 9;
	Do("AActor", "RestoreDamage", { P(monster) });
	EXPECT_EQ(monster->Damage, 3);

	Do("AActor", "SetFriendPlayer", { P(monster), P(&players[2]) });
	EXPECT_EQ(monster->FriendPlayer, 3);
	Do("AActor", "SetFriendPlayer", { P(monster), P(nullptr) });
	EXPECT_EQ(monster->FriendPlayer, 0);

	// A bob of a quarter circle (16 steps of a 64th) is at its top: 8 units
	// times the strength.
	monster->flags2 |= MF2_FLOATBOB;
	monster->FloatBobPhase = 10;
	monster->FloatBobFactor = 1;
	monster->FloatBobStrength = 0.5;
	map.level.maptime = 5;
	EXPECT_NEAR(F("GetBobOffset", { P(monster), 1.0 }), 4, 1e-6);
	monster->flags2 &= ~MF2_FLOATBOB;
	EXPECT_EQ(F("GetBobOffset", { P(monster), 1.0 }), 0);

	monster->CameraFOV = 75;
	Do("AActor", "ClearFOVInterpolation", { P(monster) });
	EXPECT_EQ(monster->PrevFieldOfView, 75);

	monster->SetTID(7);
	Do("AActor", "RemoveFromHash", { P(monster) });
	EXPECT_EQ(monster->tid, 0);

	EXPECT_EQ(Pointer("AActor", "GetDropItems", { P(monster) }), nullptr);
	FDropItem clip = { nullptr, FName("Clip"), 255, -1 };
	ActorInfo(thingClass)->DropItems = &clip;
	EXPECT_EQ(Pointer("AActor", "GetDropItems", { P(monster) }), &clip);
	ActorInfo(thingClass)->DropItems = nullptr;
}

TEST_F(ActorNativeTest, FreezingSparesTimeFreezersAndNoTimeFreezeActors)
{
	AActor* monster = Put(100, 100);
	AActor* pawn = Put(200, 100);
	player_t player;
	pawn->player = &player;
	struct Case
	{
		uint32_t frozen;
		int timefreezer;
		bool monster, pawn;
	} cases[] = {
		{ 0, 0, false, false },
		{ 1, 0, true, true },
		{ 1, 5, true, false },
		{ 2, 0, true, false },
	};
	for (const Case& c : cases)
	{
		map.level.frozenstate = c.frozen;
		player.timefreezer = c.timefreezer;
		EXPECT_EQ(I("isFrozen", { P(monster) }), c.monster) << c.frozen << " " << c.timefreezer;
		EXPECT_EQ(I("isFrozen", { P(pawn) }), c.pawn) << c.frozen << " " << c.timefreezer;
	}
	monster->flags5 |= MF5_NOTIMEFREEZE;
	EXPECT_EQ(I("isFrozen", { P(monster) }), 0);
	monster->freezetics = 3;
	EXPECT_EQ(I("isFrozen", { P(monster) }), 1);
	map.level.frozenstate = 0;
	pawn->player = nullptr;
}

TEST_F(ActorNativeTest, NullClassesFallBack)
{
	EXPECT_EQ(Int("AActor", "ApplyDamageFactors", { P(nullptr), int(FName("Fire").GetIndex()), 10, 7 }), 7);
	EXPECT_EQ(String("APlayerPawn", "GetPrintableDisplayName", { P(nullptr) }), "");
	// A class without factors keeps the default too.
	EXPECT_EQ(Int("AActor", "ApplyDamageFactors", { P(thingClass), int(FName("Fire").GetIndex()), 10, 7 }), 7);
	EXPECT_EQ(Pointer("AActor", "GetReplacement", { P(nullptr) }), nullptr);
}

// A sound engine whose lumps all hold a short DMX sound, and a renderer
// that records what starts.
class ActorSoundTest : public ActorNativeTest
{
protected:
	void SetUp() override
	{
		ActorNativeTest::SetUp();
		savedEngine = GlobalSoundEngine;
		savedRenderer = soundRenderer;
		GlobalSoundEngine = &engine;
		soundRenderer = &renderer;
		engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
		sound = FSoundID(engine.AddSoundLump("test/sound", 1, 0, -1, 0));
		alias = FSoundID(engine.AddSoundLump("test/alias", -1, 0, -1, 0));
		other = FSoundID(engine.AddSoundLump("test/other", 2, 0, -1, 0));
		engine.GetSfx(alias)->LinkId = sound.index();
		engine.HashSounds();
	}

	void TearDown() override
	{
		engine.Clear();
		engine.Shutdown();
		GlobalSoundEngine = savedEngine;
		soundRenderer = savedRenderer;
		ActorNativeTest::TearDown();
	}

	soundtest::BytesEngine engine;
	soundtest::RecordingRenderer renderer;
	FSoundID sound, alias, other;
	SoundEngine* savedEngine = nullptr;
	SoundRenderer* savedRenderer = nullptr;
};

TEST_F(ActorSoundTest, StartSoundIfNotSameComparesWhatTheSoundsPlay)
{
	AActor* source = Put(100, 100);
	auto start = [&](FSoundID what, FSoundID comparison) {
		Do("AActor", "A_StartSoundIfNotSame",
			{ P(source), what.index(), comparison.index(), 5, 0, 1.0, 1.0, 0.0, 0.0 });
	};
	start(alias, sound);
	start(sound, sound);
	EXPECT_EQ(I("IsActorPlayingSound", { P(source), 5, sound.index() }), 0) << "equivalent sounds start nothing";
	start(other, sound);
	EXPECT_EQ(I("IsActorPlayingSound", { P(source), 5, other.index() }), 1);
	Do("AActor", "A_StopSound", { P(source), 5 });
	EXPECT_EQ(I("IsActorPlayingSound", { P(source), 5, other.index() }), 0);
}

TEST_F(ActorNativeTest, BounceWallUsesTheGivenLineForTheBounceOnly)
{
	AActor* ball = Put(200, 100);
	ball->bounceflags = BOUNCE_BOUNCEONWALLS;
	ball->bouncefactor = 1;
	ball->wallbouncefactor = 1;
	line_t* wall = Line(4);

	// No line anywhere: nothing to bounce off.
	ball->BlockingLine = nullptr;
	ball->Vel = TVector3<double>(4, 0, 0);
	EXPECT_EQ(I("BounceWall", { P(ball), P(nullptr) }), 0);

	ball->BlockingLine = wall;
	EXPECT_EQ(I("BounceWall", { P(ball), P(nullptr) }), 1);
	EXPECT_LT(ball->Vel.X, 0);
	EXPECT_EQ(ball->BlockingLine, wall) << "kept";

	ball->BlockingLine = nullptr;
	ball->Vel = TVector3<double>(4, 0, 0);
	EXPECT_EQ(I("BounceWall", { P(ball), P(wall) }), 1);
	EXPECT_LT(ball->Vel.X, 0);
	EXPECT_EQ(ball->BlockingLine, nullptr) << "restored";
}

TEST_F(ActorNativeTest, MonsterWallUseEmptiesTheTouchedLines)
{
	AActor* monster = Put(200, 100);
	RecordedSpecialHook = movementtest::RecordLineRun;
	movementtest::LineRuns.Clear();
	movementtest::ActivatedBy(Line(4), SPAC_Use);
	movementtest::ActivatedBy(Line(0), SPAC_Use);
	monster->BlockingLine = Line(4);
	auto touch = [] (std::initializer_list<line_t*> lines) {
		specialhits.Clear();
		for (line_t* line : lines) specialhits.Push({ line, {}, {} });
	};

	monster->flags6 |= MF6_NOTRIGGER;
	monster->flags4 |= MF4_CANUSEWALLS;
	touch({ Line(4), Line(0) });
	EXPECT_EQ(I("CheckMonsterUseSpecials", { P(monster), P(nullptr) }), 0);
	EXPECT_EQ(specialhits.Size(), 0u);
	EXPECT_EQ(movementtest::LineRuns.Size(), 0u);

	monster->flags6 &= ~MF6_NOTRIGGER;
	touch({ Line(4), Line(0) });
	EXPECT_EQ(I("CheckMonsterUseSpecials", { P(monster), P(nullptr) }), 3);
	EXPECT_EQ(specialhits.Size(), 0u);
	// Popped from the last.
	ASSERT_EQ(movementtest::LineRuns.Size(), 2u);
	EXPECT_EQ(movementtest::LineRuns[0].line, Line(0));
	EXPECT_EQ(movementtest::LineRuns[1].line, Line(4));

	// Given, the blocking line is the one named.
	touch({ Line(0) });
	EXPECT_EQ(I("CheckMonsterUseSpecials", { P(monster), P(Line(0)) }), 1);
	monster->flags4 &= ~MF4_CANUSEWALLS;
	touch({ Line(0) });
	EXPECT_EQ(I("CheckMonsterUseSpecials", { P(monster), P(nullptr) }), 0);
	EXPECT_EQ(specialhits.Size(), 0u);
}

TEST_F(ActorNativeTest, RailAttackFiresFromTheCaller)
{
	AActor* shooter = Put(100, 100);
	AActor* named = Put(300, 300);
	FRailParams params;
	params.source = named;
	params.distance = 64;
	Do("AActor", "RailAttack", { P(shooter), P(&params) });
	EXPECT_EQ(params.source, shooter);
	EXPECT_EQ(AbortOf("AActor", "RailAttack", { P(shooter), P(nullptr) }), NullAbort("\"p\""));
}

TEST_F(ActorNativeTest, ShadowChecksWithoutShadowsFindNoBlocker)
{
	AActor* shooter = Put(100, 100);
	std::vector<Result> out;
	ASSERT_EQ(Run("AActor", "PerformShadowChecks", { P(shooter), P(nullptr), 1.0, 2.0, 3.0 }, out, "iaf"), 3);
	EXPECT_EQ(out[0].i, 0);
	EXPECT_EQ(out[1].a, nullptr);
	EXPECT_EQ(out[2].f, 1);

	// A shadowy target with nothing in between is its own blocker, at its
	// own penalty.
	AActor* ghost = Put(200, 100);
	ghost->flags |= MF_SHADOW;
	ghost->ShadowPenaltyFactor = 0.5;
	Run("AActor", "PerformShadowChecks", { P(shooter), P(ghost), 100.0, 100.0, 32.0 }, out, "iaf");
	EXPECT_EQ(out[0].i, 1);
	EXPECT_EQ(out[1].a, ghost);
	EXPECT_EQ(out[2].f, 0.5);
	// A seer of the invisible that does not aim by shadows looks through.
	shooter->flags6 |= MF6_SEEINVISIBLE;
	Run("AActor", "PerformShadowChecks", { P(shooter), P(ghost), 100.0, 100.0, 32.0 }, out, "iaf");
	EXPECT_EQ(out[0].i, 0);
}

TEST_F(ActorNativeTest, ExtChaseWithoutAttacksOnlyWalks)
{
	SkillList.Push(FSkillInfo());
	AActor* monster = Put(100, 100);
	AActor* target = Put(150, 100);
	target->flags |= MF_SHOOTABLE;
	target->health = 100;
	// Drawn opaque, as the Actor class's script defaults draw it: the melee
	// reach asks the sight check, which mostly overlooks invisible actors.
	target->Alpha = 1;
	target->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	monster->flags |= MF_SHOOTABLE;
	monster->health = 20;
	monster->Speed = 8;
	monster->meleerange = 44;
	monster->target = target;
	monster->reactiontime = 0;
	FState melee;
	melee.Tics = 10;
	melee.UseFlags = 0x1;
	melee.NextState = &melee;
	monster->MeleeState = &melee;
	monster->MissileState = &melee;
	FState walking;
	walking.Tics = 10;
	walking.UseFlags = 0x1;
	walking.NextState = &walking;
	monster->SetState(&walking, true);

	Do("AActor", "A_ExtChase", { P(monster), 0, 0, 0, 0 });
	EXPECT_EQ(monster->curstate, &walking) << "no attack state without melee or missile";
	EXPECT_TRUE(monster->pos.X != 100 || monster->pos.Y != 100) << "it walked";

	Do("AActor", "A_ExtChase", { P(monster), 1, 0, 0, 0 });
	EXPECT_EQ(monster->curstate, &melee) << "in reach, with melee";
	SkillList.Clear();
}

TEST_F(ActorNativeTest, AimLineAttackNeverPassesTheIgnoreNoAutoaimBit)
{
	AActor* shooter = Put(100, 100);
	AActor* shy = Put(200, 100);
	shy->flags |= MF_SHOOTABLE;
	shy->flags6 |= MF6_NOTAUTOAIMED;
	std::vector<Result> out;
	// The script's 0x80 would make the aim see it.
	Run("AActor", "AimLineAttack", { P(shooter), 0.0, 1024.0, 0.0, 0x80 }, out, "fa");
	EXPECT_EQ(out[1].a, nullptr);
	shy->flags6 &= ~MF6_NOTAUTOAIMED;
	Run("AActor", "AimLineAttack", { P(shooter), 0.0, 1024.0, 0.0, 0x80 }, out, "fa");
	EXPECT_EQ(out[1].a, shy);
}

TEST_F(ActorNativeTest, LineAttackWithoutPuffClassesStillHitsAndReportsTheDamage)
{
	ASSERT_EQ(PClass::FindClass(FName("BulletPuff")), nullptr);
	AActor* shooter = Put(100, 100);
	AActor* victim = Put(200, 100);
	victim->flags |= MF_SHOOTABLE;
	FTranslatedLineTarget found;
	std::vector<Result> out;
	EXPECT_EQ(Run("AActor", "LineAttack",
				  { P(shooter), 0.0, 1024.0, 0.0, 10, int(FName("Hitscan").GetIndex()), P(nullptr), 0, P(&found), 0.0,
					  0.0, 0.0 },
				  out, "aii"),
		2) << "at most two results";
	EXPECT_EQ(found.linetarget, victim);
	ASSERT_EQ(Damaged.size(), 1u);
	EXPECT_EQ(Damaged[0], victim);
	EXPECT_EQ(out[1].i, 10);
}

TEST_F(ActorNativeTest, LineTraceFillsTheEngineRecordTheScriptHolds)
{
	PStruct* type = NewStruct(FName("FLineTraceData"), nullptr, false);
	EXPECT_EQ(type->Size, sizeof(FLineTraceData));
	AActor* looker = Put(100, 100);
	AActor* target = Put(200, 100);
	target->flags |= MF_SHOOTABLE;
	FLineTraceData data;
	EXPECT_EQ(I("LineTrace", { P(looker), 0.0, 1024.0, 0.0, 0, 32.0, 0.0, 0.0, P(&data) }), 1);
	EXPECT_EQ(data.HitActor, target);
	EXPECT_EQ(data.HitType, TRACE_HitActor);
	EXPECT_NEAR(data.HitLocation.X, 184, 1e-9);
}

TEST_F(ActorNativeTest, EveryActorNativeIsRegistered)
{
	for (const char* name : { "deltaangle", "absangle", "Normalize180", "AngleToVector", "RotateVector",
			 "Distance2DSquared", "Distance3DSquared", "Distance2D", "Distance3D", "DistanceBySpeed", "AngleTo",
			 "PitchFromVel", "VelFromAngle", "Vel3DFromAngle", "Thrust", "AddZ", "SetZ", "SetXYZ", "Vec2Angle",
			 "Vec3Angle", "Vec2Offset", "Vec2OffsetZ", "Vec3Offset", "Vec2To", "Vec3To", "PosRelative",
			 "ClearInterpolation", "ClearFOVInterpolation", "GetBobOffset", "GetCameraHeight", "GetGravity",
			 "SetViewPos", "A_StopSound", "A_StopSounds", "A_SoundPitch", "A_SoundVolume", "A_PlaySound",
			 "A_StartSound", "A_StartSoundIfNotSame", "IsActorPlayingSound", "GetPointer", "CheckKeys", "SetDamage",
			 "RestoreDamage", "IsZeroDamage", "PlayerNumber", "SetFriendPlayer", "ClearBounce", "CountsAsKill",
			 "ApplyDamageFactors", "A_RestoreSpecialPosition", "SetIdle", "SpawnHealth", "GetSpawnHealth", "Revive",
			 "GetDropItems", "GetTag", "GetCharacterName", "SetTag", "ClearCounters", "GetModifiedDamage",
			 "ApplyDamageFactor", "GetDefaultSpeed", "IsTeammate", "GetSpecies", "IsFriend", "IsHostile",
			 "GetFloorTerrain", "RemoveFromHash", "ChangeTid", "isFrozen", "GetSpriteIndex", "GetReplacement",
			 "GetReplacee", "GetSpawnableType", "CopyBloodColor", "MorphInto", "GetMissileDamage",
			 "FindFloorCeiling", "TeleportMove", "GetFriction", "CheckPosition", "TestMobjLocation", "TestMobjZ",
			 "TryMove", "CheckMove", "UnlinkFromWorld", "LinkToWorld", "SetOrigin", "CheckFor3DFloorHit",
			 "CheckFor3DCeilingHit", "BounceActor", "BounceWall", "BouncePlane", "PlayBounceSound",
			 "ReflectOffActor", "DrawSplash", "AimLineAttack", "LineAttack", "LineTrace", "TraceBleedAngle",
			 "TraceBleed", "RailAttack", "UsePuzzleItem", "GetRadiusDamage", "RadiusAttack", "GiveSecret",
			 "PerformShadowChecks", "RoughMonsterSearch", "CheckSight", "SoundAlert", "HitFriend", "MonsterMove",
			 "NewChaseDir", "RandomChaseDir", "IsVisible", "LookForMonsters", "LookForTID", "LookForEnemies",
			 "LookForPlayers", "CheckMonsterUseSpecials", "A_Wander", "A_FastChase", "A_VileChase", "A_ExtChase",
			 "A_CheckForResurrection", "A_Face", "CheckBossDeath", "A_BossDeath", "A_NoBlocking" })
	{
		EXPECT_NE(Record("AActor", name), nullptr) << name;
	}
	const struct
	{
		const char* cls;
		const char* name;
	} others[] = {
		{ "_FCheckPosition", "_Constructor" }, { "_FCheckPosition", "_Destructor" },
		{ "_FCheckPosition", "ClearLastRipped" }, { "_FTranslatedLineTarget", "TraceBleed" },
		{ "AKey", "IsLockDefined" }, { "AKey", "GetMapColorForLock" }, { "AKey", "GetMapColorForKey" },
		{ "AKey", "GetKeyTypeCount" }, { "AKey", "GetKeyType" }, { "APlayerPawn", "MarkPlayerSounds" },
		{ "APlayerPawn", "GetPrintableDisplayName" }, { "AInventory", "PrintPickupMessage" },
	};
	for (const auto& o : others)
	{
		EXPECT_NE(Record(o.cls, o.name), nullptr) << o.cls << "." << o.name;
	}
}

}
