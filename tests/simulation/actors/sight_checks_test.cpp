// Whether players see or stand near an actor, and whether a target is in
// view.

#include "support/actor_fixtures.h"

#include <memory>

#include "native_call.h"
#include "level/level_locals.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/natives/sight_checks.h"
#include "simulation/movement/touching_lists.h"
#include "world/player.h"
#include "sight_rooms.h"
#include "support/level_builder.h"

using nativetest::CallActorNative;

namespace
{

// One room; every actor of a case stands in it but is linked into a sector
// of its own, so that the reject table says who sees whom. At first nobody
// sees anybody.
class SightChecksTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 2048);
		map->Box(-1024, -1024, 1024, 1024, 0);
		for (int i = 0; i < 4; i++) map->AddSector(0, 2048);
		map->Finish();
		level = &map->level;
		::Level = level;
		sighttest::SetAllSight(level, true);
		self = Place(0, 0, 0);
		pawn = Place(100, 0, 0);
		players[0] = player_t();
		players[0].mo = pawn;
		pawn->player = &players[0];
		playeringame[0] = true;
	}

	void TearDown() override
	{
		pawn->player = nullptr;
		players[0] = player_t();
		playeringame[0] = false;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Place(double x, double y, double z)
	{
		AActor* mobj = AActor::StaticSpawn(level, actor, TVector3<double>(x, y, z), NO_REPLACE);
		mobj->Height = 56;
		sighttest::PutInSector(mobj, &level->sectors[++placed]);
		return mobj;
	}

	static void See(const AActor* looker, const AActor* target) { sighttest::SetSight(looker, target, true); }

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	unsigned placed = 0;
	AActor* self = nullptr;
	AActor* pawn = nullptr;
};

TEST_F(SightChecksTest, SeenByPawnsAndCamerasThatAreNoPawns)
{
	EXPECT_TRUE(CallActorNative("CheckIfSeen", { VMValue(self) })) << "every view is blocked";
	AActor* camera = Place(0, 500, 0);
	players[0].camera = camera;
	EXPECT_TRUE(CheckIfSeen(self));
	See(camera, self);
	EXPECT_FALSE(CheckIfSeen(self)) << "the camera sees it";
	// The look ignores how visible the actor makes itself.
	self->flags8 |= MF8_MVISBLOCKED;
	EXPECT_FALSE(CheckIfSeen(self));
	self->flags8 &= ~MF8_MVISBLOCKED;
	// A camera that is another player's pawn does not count.
	player_t other;
	camera->player = &other;
	EXPECT_TRUE(CheckIfSeen(self));
	camera->player = nullptr;
	playeringame[0] = false;
	EXPECT_TRUE(CheckIfSeen(self)) << "a player out of the game sees nothing";
}

TEST_F(SightChecksTest, RangeMeasuresToTheVerticalSpan)
{
	pawn->pos = TVector3<double>(100, 0, 1000);
	EXPECT_TRUE(CheckRange(self, 150, false)) << "1000 units above";
	EXPECT_FALSE(CallActorNative("CheckRange", { VMValue(self), VMValue(150.0), VMValue(1) })) << "two-dimensional";
	// The pawn's eye, 28 above its feet, inside self's span: only the
	// horizontal distance counts.
	pawn->pos = TVector3<double>(100, 0, 10);
	EXPECT_FALSE(CheckRange(self, 100, false));
	EXPECT_TRUE(CheckRange(self, 99.5, false));
	EXPECT_TRUE(CheckSightOrRange(self, 50, false));
	See(pawn, self);
	EXPECT_FALSE(CheckSightOrRange(self, 50, false));
	// The range alone never asks whether the pawn sees.
	EXPECT_FALSE(CheckRange(self, 100, false));
	EXPECT_TRUE(CheckRange(self, 99.5, false));
}

TEST_F(SightChecksTest, TargetInViewByFieldOfViewDistanceAndSight)
{
	AActor* target = Place(0, 100, 0);   // straight north
	self->target = target;
	self->Angles.Yaw = DAngle::fromDeg(180);   // facing west: 90 degrees off
	See(self, target);
	for (double fov : { 0.0, 360.0, 400.0 })
	{
		EXPECT_TRUE(CheckIfTargetInLOS(self, fov, 0, 0, 0)) << "fov " << fov;
	}
	EXPECT_FALSE(CallActorNative("CheckIfTargetInLOS", { VMValue(self), VMValue(90.0), VMValue(0), VMValue(0.0), VMValue(0.0) }));
	EXPECT_TRUE(CheckIfTargetInLOS(self, 181, 0, 0, 0));
	EXPECT_TRUE(CheckIfTargetInLOS(self, 90, JLOSF_CLOSENOFOV, 0, 200)) << "close drops the angle check";
	EXPECT_FALSE(CheckIfTargetInLOS(self, 0, JLOSF_CLOSENOJUMP, 0, 200));
	EXPECT_FALSE(CheckIfTargetInLOS(self, 0, 0, 99, 0)) << "beyond the maximum";

	// The sight check: the target must see self with 0x80.
	EXPECT_FALSE(CheckIfTargetInLOS(self, 0, JLOSF_TARGETLOS, 0, 0));
	EXPECT_TRUE(CheckIfTargetInLOS(self, 0, JLOSF_TARGETLOS | JLOSF_NOSIGHT, 0, 0));
	target->health = 0;
	EXPECT_FALSE(CheckIfTargetInLOS(self, 0, JLOSF_DEADNOJUMP, 0, 0));
	EXPECT_FALSE(CheckIfTargetInLOS(self, 0, JLOSF_COMBATANTONLY, 0, 0)) << "neither player nor monster";

	// A missile with 0x1 looks at its tracer only when it seeks.
	self->flags |= MF_MISSILE;
	EXPECT_FALSE(CheckIfTargetInLOS(self, 0, JLOSF_PROJECTILE, 0, 0));
	self->flags2 |= MF2_SEEKERMISSILE;
	self->tracer = target;
	EXPECT_TRUE(CheckIfTargetInLOS(self, 0, JLOSF_PROJECTILE, 0, 0));
}

TEST_F(SightChecksTest, InTargetViewFromTheTargetsSide)
{
	AActor* target = Place(0, 100, 0);
	self->target = target;
	target->Angles.Yaw = DAngle::fromDeg(-90);   // facing self
	EXPECT_FALSE(CheckIfInTargetLOS(self, 90, 0, 0, 0)) << "the target cannot see self";
	See(target, self);
	EXPECT_TRUE(CheckIfInTargetLOS(self, 90, 0, 0, 0));
	target->Angles.Yaw = DAngle::fromDeg(90);
	EXPECT_FALSE(CheckIfInTargetLOS(self, 90, 0, 0, 0)) << "facing away";
	EXPECT_TRUE(CheckIfInTargetLOS(self, 360, 0, 0, 0)) << "360 never rejects by angle";
}

}
