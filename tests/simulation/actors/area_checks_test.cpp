// Line of fire, proximity, blocking and height questions of actor scripts.

#include "support/actor_fixtures.h"

#include <memory>

#include "level/level_locals.h"
#include "native_call.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/natives/area_checks.h"
#include "world/player.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"

using nativetest::CallActorNative;

namespace
{

class AreaChecksTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		ActorNativeServices = DefaultActorNativeServices();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 256);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		monster = Derive("AreaMonster");
		Defaults(monster)->health = 60;
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 20;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		Defaults(monster)->flags |= MF_SHOOTABLE | MF_SOLID;
	}

	void TearDown() override
	{
		ActorNativeServices = DefaultActorNativeServices();
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(double x, double y = 0)
	{
		return AActor::StaticSpawn(level, monster, TVector3<double>(x, y, 0), NO_REPLACE);
	}

	static void MoveTo(AActor* actor, double x, double y = 0)
	{
		actor->UnlinkFromWorld(nullptr);
		actor->pos.X = x;
		actor->pos.Y = y;
		actor->LinkToWorld(nullptr);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
};

TEST_F(AreaChecksTest, LineOfFireRangesFriendsAndMinimumRange)
{
	AActor* self = Make(0);
	AActor* target = Make(300);
	self->target = target;
	FLineOfFire fire;
	EXPECT_TRUE(CheckLOF(self, fire)) << "a clear line";
	player_t& player = players[0];
	player.mo = self;
	self->player = &player;
	// A player's default selector looks under its crosshair: nothing there
	// while it looks away.
	self->Angles.Yaw = DAngle::fromDeg(180.);
	EXPECT_FALSE(CheckLOF(self, fire));
	self->Angles.Yaw = DAngle::fromDeg(0.);
	EXPECT_TRUE(CheckLOF(self, fire));
	fire.selector = AAPTR_TARGET;
	EXPECT_TRUE(CheckLOF(self, fire));
	// Corner to corner: beyond a monster's range, within a player's.
	MoveTo(self, -1000, -1000);
	MoveTo(target, 1000, 1000);
	EXPECT_TRUE(CheckLOF(self, fire)) << "a player's range";
	fire.selector = 0;
	self->player = nullptr;
	player.mo = nullptr;
	EXPECT_FALSE(CheckLOF(self, fire)) << "a monster's range";
	MoveTo(self, 0);
	MoveTo(target, 300);

	// A friend of the checker in the way aborts the trace; skipped with
	// 0x80.
	self->flags |= MF_FRIENDLY;
	AActor* buddy = Make(150);
	buddy->flags |= MF_FRIENDLY;
	EXPECT_FALSE(CheckLOF(self, fire));
	fire.flags = CLOFF_SKIPFRIEND | CLOFF_SETTRACER;
	EXPECT_TRUE(CheckLOF(self, fire));
	EXPECT_EQ(self->tracer.Get(), target);
	fire.flags = CLOFF_JUMPFRIEND | CLOFF_SETMASTER;
	EXPECT_TRUE(CheckLOF(self, fire)) << "the friend itself counts with 0x8";
	EXPECT_EQ(self->master.Get(), buddy);
	buddy->Destroy();

	// Minimum range: a target 32 units away on a clear line fails.
	MoveTo(target, 32 + 40);   // 32 from the checker's edge to the target's
	fire.flags = 0;
	fire.minrange = 64;
	EXPECT_FALSE(CallActorNative("CheckLOF", { VMValue(self), VMValue(0), VMValue(0.0), VMValue(64.0), VMValue(0.0),
												  VMValue(0.0), VMValue(0.0), VMValue(0.0), VMValue(0), VMValue(0.0) }));
	fire.minrange = 0;
	EXPECT_TRUE(CheckLOF(self, fire));

	// Out of range unless 0x2000; no target unless 0x1000.
	MoveTo(target, 500);
	fire.range = 400;
	EXPECT_FALSE(CheckLOF(self, fire));
	self->target = nullptr;
	EXPECT_FALSE(CheckLOF(self, fire));
}

TEST_F(AreaChecksTest, BlockingSpotsAndPointers)
{
	AActor* self = Make(0);
	EXPECT_FALSE(CheckBlock(self, 0, AAPTR_MASTER, 0, 0, 0, 0)) << "no actor to check";
	self->pos = TVector3<double>(1000, 0, 0);
	self->SetOrigin(1000, 0, 0, false);
	EXPECT_TRUE(CheckBlock(self, 0, AAPTR_DEFAULT, 20, 0, 0, 0)) << "straddling the outer wall";
	EXPECT_FALSE(CheckBlock(self, CBF_NOLINES, AAPTR_DEFAULT, 20, 0, 0, 0));
	EXPECT_EQ(self->pos, TVector3<double>(1000, 0, 0)) << "the actor is put back";
	EXPECT_FALSE(CheckBlock(self, 0, AAPTR_DEFAULT, -200, 0, 0, 0)) << "open floor";

	AActor* other = Make(700);
	EXPECT_TRUE(CallActorNative("CheckBlock",
		{ VMValue(self), VMValue(CBF_SETTARGET), VMValue(int(AAPTR_DEFAULT)), VMValue(-290.0), VMValue(0.0),
			VMValue(0.0), VMValue(0.0) }));
	EXPECT_EQ(self->target.Get(), other);
	EXPECT_FALSE(CheckBlock(self, CBF_NOACTORS, AAPTR_DEFAULT, -290, 0, 0, 0));
}

TEST_F(AreaChecksTest, HeightsAtAPoint)
{
	AActor* self = Make(0);
	EXPECT_EQ(GetZAt(self, 0, 0, 0, 0, AAPTR_MASTER), 0) << "no reference actor";
	EXPECT_EQ(GetZAt(self, 100, 0, 0, GZF_CEILING, AAPTR_DEFAULT), 256);
	EXPECT_EQ(GetZAt(self, 100, 0, 0, 0, AAPTR_DEFAULT), 0);
	EXPECT_EQ(GetZAt(self, 100, 0, 0, GZF_NOPORTALS | GZF_NO3DFLOOR, AAPTR_DEFAULT), 0);
	EXPECT_EQ(GetZAt(self, 100, 0, 0, GZF_CEILING | GZF_NO3DFLOOR, AAPTR_DEFAULT), 256);
	// An absolute position ignores the reference's place and angle.
	self->Angles.Yaw = DAngle::fromDeg(90);
	EXPECT_EQ(GetZAt(self, 50, 50, 0, GZF_ABSOLUTEPOS | GZF_CEILING, AAPTR_DEFAULT), 256);
}

TEST_F(AreaChecksTest, ProximityCountsTheClass)
{
	AActor* self = Make(0);
	PClassActor* pickup = Derive("AreaPickup");
	PClassActor* better = Derive("AreaBetterPickup", pickup);
	AActor::StaticSpawn(level, pickup, TVector3<double>(50, 0, 0), NO_REPLACE);
	AActor::StaticSpawn(level, pickup, TVector3<double>(0, 90, 0), NO_REPLACE);
	AActor::StaticSpawn(level, better, TVector3<double>(-60, 0, 0), NO_REPLACE);
	AActor::StaticSpawn(level, pickup, TVector3<double>(500, 0, 0), NO_REPLACE);
	EXPECT_EQ(CountProximity(self, pickup, 100, 0, AAPTR_DEFAULT), 2);
	EXPECT_EQ(CountProximity(self, pickup, 100, 1, AAPTR_DEFAULT), 3) << "with derived classes";
	EXPECT_EQ(CountProximity(self, pickup, 100, 0, AAPTR_TARGET), 0) << "no reference actor";
	EXPECT_TRUE(CheckProximity(self, pickup, 100, 2, 0, AAPTR_DEFAULT));
	EXPECT_FALSE(CheckProximity(self, pickup, 100, 3, 0, AAPTR_DEFAULT));
	EXPECT_FALSE(CallActorNative("CheckProximity", { VMValue(self), VMValue(static_cast<void*>(pickup)),
													    VMValue(100.0), VMValue(1), VMValue(2), VMValue(int(AAPTR_DEFAULT)) }))
		<< "at most one, with two near";
	EXPECT_TRUE(CheckProximity(self, pickup, 100, 2, 2, AAPTR_DEFAULT));
}

}
