// Whether players see or stand near an actor, and whether a target is in
// view.

#include "support/actor_fixtures.h"

#include <set>
#include <utility>

#include "native_call.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/natives/sight_checks.h"
#include "world/player.h"

using nativetest::CallActorNative;

namespace
{

// Pairs (looker, looked-at) that see each other; every other view is
// blocked.
std::set<std::pair<AActor*, AActor*>> Visible;
int SightCalls = 0;

bool RecordedSightCheck(AActor* looker, AActor* target, int flags)
{
	SightCalls++;
	EXPECT_EQ(flags, 1);
	return Visible.count({ looker, target }) != 0;
}

class SightChecksTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		MonsterMoveServices = DefaultMonsterMoveServices();
		MonsterMoveServices.CheckSight = RecordedSightCheck;
		Visible.clear();
		SightCalls = 0;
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
		MonsterMoveServices = DefaultMonsterMoveServices();
		ActorFixture::TearDown();
	}

	AActor* Place(double x, double y, double z)
	{
		AActor* mobj = Spawn();
		mobj->pos = TVector3<double>(x, y, z);
		mobj->Height = 56;
		return mobj;
	}

	AActor* self = nullptr;
	AActor* pawn = nullptr;
};

TEST_F(SightChecksTest, SeenByPawnsAndCamerasThatAreNoPawns)
{
	EXPECT_TRUE(CallActorNative("CheckIfSeen", { VMValue(self) })) << "every view is blocked";
	AActor* camera = Place(0, 500, 0);
	players[0].camera = camera;
	EXPECT_TRUE(CheckIfSeen(self));
	Visible.insert({ camera, self });
	EXPECT_FALSE(CheckIfSeen(self)) << "the camera sees it";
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
	EXPECT_EQ(SightCalls, 0);
	EXPECT_TRUE(CheckSightOrRange(self, 50, false));
	Visible.insert({ pawn, self });
	EXPECT_FALSE(CheckSightOrRange(self, 50, false));
}

TEST_F(SightChecksTest, TargetInViewByFieldOfViewDistanceAndSight)
{
	AActor* target = Place(0, 100, 0);   // straight north
	self->target = target;
	self->Angles.Yaw = DAngle::fromDeg(180);   // facing west: 90 degrees off
	Visible.insert({ self, target });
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
	Visible.insert({ target, self });
	EXPECT_TRUE(CheckIfInTargetLOS(self, 90, 0, 0, 0));
	target->Angles.Yaw = DAngle::fromDeg(90);
	EXPECT_FALSE(CheckIfInTargetLOS(self, 90, 0, 0, 0)) << "facing away";
	EXPECT_TRUE(CheckIfInTargetLOS(self, 360, 0, 0, 0)) << "360 never rejects by angle";
}

}
