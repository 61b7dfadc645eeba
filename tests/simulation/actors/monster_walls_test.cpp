// A monster's step through the collision code: walls stop it, open floor
// lets it through.

#include "support/actor_fixtures.h"

#include <memory>

#include "level/level_locals.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"

namespace
{

class MonsterWallsTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-128, -128, 128, 128, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		walker = actor->CreateDerivedClass(FName("WallWalker"), actor->InstanceSize);
		InitializeActorDefaults(walker);
		AActor* defaults = GetDefaultByType(walker);
		defaults->Height = 56;
		defaults->radius = 20;
		defaults->Speed = 16;
		defaults->health = 20;
		defaults->MaxStepHeight = 24;
		defaults->MaxDropOffHeight = 24;
		defaults->flags |= MF_SOLID | MF_SHOOTABLE;
		defaults->flags &= ~(MF_NOBLOCKMAP | MF_NOSECTOR);
	}

	void TearDown() override
	{
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* WalkerAt(double x)
	{
		AActor* mo = AActor::StaticSpawn(level, walker, TVector3<double>(x, 0, Z_ON_FLOOR), NO_REPLACE);
		mo->movedir = DIR_EAST;
		return mo;
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* walker = nullptr;
};

TEST_F(MonsterWallsTest, InstalledTryMoveStopsAtWallsAndWalksOpenFloor)
{
	// 100 + 16 + radius 20 reaches past the east wall at 128.
	AActor* blocked = WalkerAt(100);
	EXPECT_FALSE(P_TryWalk(blocked));
	EXPECT_DOUBLE_EQ(blocked->pos.X, 100);
	EXPECT_DOUBLE_EQ(blocked->pos.Y, 0);

	AActor* free = WalkerAt(-60);
	EXPECT_TRUE(P_TryWalk(free));
	EXPECT_DOUBLE_EQ(free->pos.X, -44);
	EXPECT_DOUBLE_EQ(free->pos.Y, 0);

	// Another monster blocks like a wall: 8 units short of the blocked
	// one's edge, a step of 16 would overlap it.
	free->SetOrigin(100 - 20 - 20 - 8, 0, free->pos.Z, false);
	EXPECT_FALSE(P_TryWalk(free));
	EXPECT_DOUBLE_EQ(free->pos.X, 52);
}

} // namespace
