// Health, count flags, fogs, thresholds and actor pointers set by natives.

#include "support/actor_fixtures.h"

#include <memory>

#include "level/level_locals.h"
#include "native_call.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/natives/actor_values.h"
#include "world/player.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"

using nativetest::CallActorNative;

namespace
{

class ActorValuesTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		monster = Derive("Zombie");
		Defaults(monster)->health = 20;
	}

	void TearDown() override
	{
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(double x = 0)
	{
		return AActor::StaticSpawn(level, monster, TVector3<double>(x, 0, Z_ON_FLOOR), NO_REPLACE);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
};

TEST_F(ActorValuesTest, HealthNeverDropsBelowOne)
{
	AActor* self = Make();
	CallActorNative("A_SetHealth", { VMValue(self), VMValue(0), VMValue(AAPTR_DEFAULT) });
	EXPECT_EQ(self->health, 1);
	A_SetHealth(self, 75, AAPTR_DEFAULT);
	EXPECT_EQ(self->health, 75);
	A_ResetHealth(self, AAPTR_DEFAULT);
	EXPECT_EQ(self->health, self->SpawnHealth());

	player_t player;
	AActor* pawn = Make(64);
	pawn->player = &player;
	player.mo = pawn;
	A_SetHealth(pawn, -5, AAPTR_DEFAULT);
	EXPECT_EQ(pawn->health, 1);
	EXPECT_EQ(player.health, 1);
	pawn->player = nullptr;
}

TEST_F(ActorValuesTest, CountFlagsMoveTheLevelTotals)
{
	AActor* self = Make();
	self->flags = (self->flags & ~(MF_COUNTKILL | MF_COUNTITEM)) | MF_COUNTKILL;
	level->total_monsters = 5;
	level->total_items = 2;
	level->total_secrets = 1;
	const uint32_t flags = self->flags;
	CallActorNative("A_ChangeCountFlags", { VMValue(self), VMValue(-1), VMValue(-1), VMValue(-1) });
	EXPECT_EQ(self->flags, flags);
	EXPECT_EQ(level->total_monsters, 5);
	EXPECT_EQ(level->total_items, 2);

	A_ChangeCountFlags(self, 0, 1, 5);
	EXPECT_FALSE(self->flags & MF_COUNTKILL);
	EXPECT_TRUE(self->flags & MF_COUNTITEM);
	EXPECT_TRUE(self->flags5 & MF5_COUNTSECRET);
	EXPECT_EQ(level->total_monsters, 4);
	EXPECT_EQ(level->total_items, 3);
	EXPECT_EQ(level->total_secrets, 2);

	// A friend never counted as a monster, so making it countable adds none.
	self->flags |= MF_FRIENDLY;
	A_ChangeCountFlags(self, 1, -1, -1);
	EXPECT_EQ(level->total_monsters, 4);
}

TEST_F(ActorValuesTest, PointersRearrangeFromTheOldValuesAndNeverSelfPoint)
{
	AActor* self = Make();
	AActor* a = Make(100);
	AActor* b = Make(200);
	self->target = a;
	self->master = b;
	// Target takes the master and master the target: a swap, because both
	// read the pointers as they were.
	CallActorNative("A_RearrangePointers", { VMValue(self), VMValue(AAPTR_MASTER), VMValue(AAPTR_TARGET),
		VMValue(AAPTR_NULL), VMValue(PTROP_UNSAFETARGET | PTROP_UNSAFEMASTER) });
	EXPECT_EQ(self->target.Get(), b);
	EXPECT_EQ(self->master.Get(), a);
	EXPECT_EQ(self->tracer.Get(), nullptr);

	// a's target is self; handing it to self as its target would point self
	// at itself.
	a->target = self;
	CallActorNative("A_TransferPointer", { VMValue(self), VMValue(AAPTR_MASTER), VMValue(AAPTR_DEFAULT),
		VMValue(AAPTR_TARGET), VMValue(0), VMValue(0) });
	EXPECT_EQ(self->target.Get(), nullptr);
	a->target = b;
	A_TransferPointer(self, AAPTR_MASTER, AAPTR_DEFAULT, AAPTR_TARGET, AAPTR_TRACER, 0);
	EXPECT_EQ(self->tracer.Get(), b);

	A_SetChaseThreshold(self, -4, false, AAPTR_DEFAULT);
	EXPECT_EQ(self->threshold, 0);
	A_SetChaseThreshold(self, 9, true, AAPTR_TRACER);
	EXPECT_EQ(b->DefThreshold, 9);

	A_SetTeleFog(self, monster, nullptr);
	A_SwapTeleFog(self);
	EXPECT_EQ(self->TeleFogSourceType, nullptr);
	EXPECT_EQ(self->TeleFogDestType, monster);
}

}
