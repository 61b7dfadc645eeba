// Teleporting, warping, weaving, facing, resizing and respawning natives.

#include "support/actor_fixtures.h"

#include <memory>

#include "level/level_locals.h"
#include "native_call.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/natives/positions.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/actors/states/spot_state.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"

namespace
{

using nativetest::CallActorNative;

class PositionNativesTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		ActorNativeServices = DefaultActorNativeServices();
		map = std::make_unique<testsupport::LevelBuilder>();
		// A room with floor 0 and ceiling 128, and a low room with ceiling
		// 64 beside it.
		map->AddSector(0, 128);
		map->AddSector(0, 64);
		map->Box(-512, -512, 0, 512, 0);
		map->Box(0, -512, 512, 512, 1);
		map->SplitAtX(0, 0, 1);
		map->Finish();
		level = &map->level;
		::Level = level;
		monster = Derive("PositionMonster");
		Defaults(monster)->health = 100;
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 20;
		Defaults(monster)->flags |= MF_SOLID | MF_SHOOTABLE;
		spotClass = Derive("PositionSpot");
	}

	void TearDown() override
	{
		ActorNativeServices = DefaultActorNativeServices();
		ReleaseSpotState(level);
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(PClassActor* cls, double x, double y = 0, double z = 0)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, y, z), NO_REPLACE);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
	PClassActor* spotClass = nullptr;
};

TEST_F(PositionNativesTest, TeleportToSpots)
{
	AActor* self = Make(monster, -300);
	FState jump;
	FMoveResult result = A_Teleport(self, nullptr, &jump, spotClass, nullptr, TF_NOJUMP, 0, 0, AAPTR_DEFAULT);
	EXPECT_FALSE(result.success) << "no spot registry";
	EXPECT_EQ(self->pos.X, -300);

	DSpotState* spots = GetSpotState(level, true);
	result = A_Teleport(self, nullptr, &jump, spotClass, nullptr, TF_NOJUMP, 0, 0, AAPTR_DEFAULT);
	EXPECT_FALSE(result.success) << "no spot of the class";
	EXPECT_EQ(self->pos.X, -300);

	// The spot stands 30 up in the low room: the actor is tried at the
	// ceiling minus its height and ends on its floor.
	AActor* spot = Make(spotClass, 200, 0, 30);
	spot->Angles.Yaw = DAngle::fromDeg(45);
	ASSERT_TRUE(spots->AddSpot(spot));
	self->Vel = TVector3<double>(3, 4, 5);
	result = A_Teleport(self, nullptr, &jump, spotClass, nullptr, 0, 0, 0, AAPTR_DEFAULT);
	EXPECT_EQ(result.state, &jump);
	EXPECT_FALSE(result.success) << "a jump leaves success false";
	EXPECT_EQ(self->pos, TVector3<double>(200, 0, 0));
	EXPECT_EQ(self->Angles.Yaw.Degrees(), 45);
	EXPECT_TRUE(self->Vel.isZero());

	// With 0x20 the spot's z is kept; 0x800 asks the actor to fit there.
	self->SetOrigin(-300, 0, 0, false);
	result = A_Teleport(self, nullptr, &jump, spotClass, nullptr, TF_NOJUMP | TF_USESPOTZ | TF_KEEPANGLE, 0, 0,
		AAPTR_DEFAULT);
	EXPECT_TRUE(result.success);
	EXPECT_EQ(self->pos.Z, 30);
	self->SetOrigin(-300, 0, 0, false);
	result = A_Teleport(self, nullptr, &jump, spotClass, nullptr, TF_NOJUMP | TF_USESPOTZ | TF_SENSITIVEZ, 0, 0,
		AAPTR_DEFAULT);
	EXPECT_FALSE(result.success) << "30 + 56 is above the ceiling";
	EXPECT_EQ(self->pos.X, -300);

	// A healthy actor never takes the random teleport.
	for (int i = 0; i < 20; i++)
	{
		result = A_Teleport(self, nullptr, &jump, spotClass, nullptr, TF_RANDOMDECIDE, 0, 0, AAPTR_DEFAULT);
		EXPECT_EQ(result.state, nullptr);
		EXPECT_FALSE(result.success);
	}
	EXPECT_EQ(self->pos.X, -300);
}

TEST_F(PositionNativesTest, WarpResultsWeaveAndFacing)
{
	AActor* self = Make(monster, -300);
	self->target = Make(monster, -100);
	self->target->flags &= ~MF_SOLID;
	FState jump;
	FMoveResult result = A_Warp(self, AAPTR_TARGET, 0, 0, 0, 0, 0, &jump, 0, 0, 0);
	EXPECT_EQ(result.state, &jump);
	EXPECT_FALSE(result.success);
	EXPECT_EQ(self->pos.X, -100) << "onto the target";
	self->SetOrigin(-300, 0, 0, false);
	result = A_Warp(self, AAPTR_TARGET, 0, 0, 0, 0, 0, nullptr, 0, 0, 0);
	EXPECT_EQ(result.state, nullptr);
	EXPECT_TRUE(result.success);
	EXPECT_EQ(self->pos.X, -100);
	self->SetOrigin(-300, 0, 0, false);
	result = A_Warp(self, AAPTR_MASTER, 0, 0, 0, 0, 0, nullptr, 0, 0, 0);
	EXPECT_FALSE(result.success) << "no destination";
	EXPECT_EQ(self->pos.X, -300) << "and no warp";

	self->pos.Z = 40;
	A_Weave(self, 0, 2, 2, 1);
	EXPECT_EQ(self->pos.X, -300);
	EXPECT_EQ(self->pos.Y, 0);
	EXPECT_NEAR(self->pos.Z, 40 + DAngle::fromDeg(2 * 360. / 64).Sin() * 8, 1e-9);
	EXPECT_EQ(self->WeaveIndexXY, 0);
	EXPECT_EQ(self->WeaveIndexZ, 2);

	self->Angles.Yaw = DAngle::fromDeg(30);
	self->Angles.Pitch = DAngle::fromDeg(20);
	self->Vel.Zero();
	EXPECT_TRUE(A_FaceMovementDirection(self, 0, 0, 0, 0, AAPTR_DEFAULT)) << "at rest";
	EXPECT_EQ(self->Angles.Yaw.Degrees(), 30);
	EXPECT_EQ(self->Angles.Pitch.Degrees(), 0);
	self->Vel = TVector3<double>(0, 5, 0);
	EXPECT_TRUE(A_FaceMovementDirection(self, 0, 20, 0, 0, AAPTR_DEFAULT));
	EXPECT_NEAR(self->Angles.Yaw.Degrees(), 50, 1e-9) << "turned by the limit";
	EXPECT_FALSE(A_FaceMovementDirection(self, 0, 0, 0, FMDF_NOANGLE | FMDF_NOPITCH, AAPTR_DEFAULT));
}

TEST_F(PositionNativesTest, ResizeAndRespawnNeedRoom)
{
	AActor* self = Make(monster, -480);
	EXPECT_FALSE(A_SetSize(self, 40, -1, true)) << "the wall is 32 away";
	EXPECT_EQ(self->radius, 20);
	EXPECT_TRUE(CallActorNative("A_SetSize", { VMValue(self), VMValue(-1.0), VMValue(100.0), VMValue(1) }));
	EXPECT_EQ(self->Height, 100);
	EXPECT_EQ(self->radius, 20);
	EXPECT_TRUE(A_SetSize(self, 40, -1, false)) << "without the test";
	EXPECT_EQ(self->radius, 40);

	// A corpse respawning where another monster stands stays non-solid.
	AActor* corpse = Make(monster, -200);
	corpse->SpawnPoint = TVector3<double>(-200, 0, 0);
	corpse->flags &= ~MF_SOLID;
	corpse->health = 0;
	Make(monster, -200, 10);
	A_Respawn(corpse, 0);
	EXPECT_FALSE(corpse->flags & MF_SOLID);
	EXPECT_EQ(corpse->health, 0);
}

}
