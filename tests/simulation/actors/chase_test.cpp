// The chase decisions: range tests, firing back, fast strafing and the
// chase flags that keep a monster in place.

#include "support/actor_fixtures.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "console/cvars.h"
#include "world/world_state.h"
#include "simulation/actors/ai/boss_death.h"
#include "simulation/actors/ai/chase.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "sight_rooms.h"

namespace
{

using testsupport::MonsterDraws;
using testsupport::RecordMonsterDraw;

// Whether the actor stands anywhere but at x, y.
bool Walked(const AActor* actor, double x = 0, double y = 0)
{
	return actor->pos.X != x || actor->pos.Y != y;
}

class ChaseTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		sighttest::MakeOpaque(Defaults(actor));
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		SkillList.Push(FSkillInfo());
		skill = 0;
		monster = Derive("ChasingMonster");
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 20;
		Defaults(monster)->Speed = 8;
		Defaults(monster)->health = 20;
		Defaults(monster)->meleerange = 44;
		Defaults(monster)->missilechancemult = 1;
		Defaults(monster)->MinMissileChance = 200;
		Defaults(monster)->flags |= MF_SHOOTABLE;
		MonsterDraws.clear();
		MonsterDrawObserver = RecordMonsterDraw;
	}

	void TearDown() override
	{
		MonsterDrawObserver = nullptr;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* SpawnAt(double x, double y = 0)
	{
		return AActor::StaticSpawn(level, monster, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
};

TEST_F(ChaseTest, MissileRangeFiresBackOnceAndKeepsMeleeThreshold)
{
	AActor* actor = SpawnAt(0);
	AActor* target = SpawnAt(400);
	actor->target = target;
	actor->reactiontime = 8;
	actor->flags |= MF_JUSTHIT;
	EXPECT_TRUE(CheckMissileRange(actor)) << "hurt by its target, it fires back whatever the chance";
	EXPECT_FALSE(actor->flags & MF_JUSTHIT);
	EXPECT_TRUE(MonsterDraws.empty());
	EXPECT_FALSE(CheckMissileRange(actor)) << "only once: the reaction time holds it again";

	// d = 400 - 64 = 336 with a melee state; chance min(336, 200) = 200.
	FState melee;
	actor->MeleeState = &melee;
	actor->reactiontime = 0;
	MonsterDraws.clear();
	const bool fired = CheckMissileRange(actor);
	ASSERT_EQ(MonsterDraws.size(), 1u);
	EXPECT_EQ(MonsterDraws[0].first, "CheckMissileRange");
	EXPECT_EQ(fired, MonsterDraws[0].second >= 200);

	struct Case
	{
		double distance;
		bool drawn;
	};
	actor->meleethreshold = 196;
	for (const Case& test : { Case{ 250, false }, Case{ 259, false }, Case{ 261, true } })
	{
		target->pos.X = test.distance;
		MonsterDraws.clear();
		const bool result = CheckMissileRange(actor);
		EXPECT_EQ(!MonsterDraws.empty(), test.drawn) << test.distance;
		if (!test.drawn)
		{
			EXPECT_FALSE(result);
		}
	}
	actor->maxtargetrange = 100;
	target->pos.X = 400;
	EXPECT_FALSE(CheckMissileRange(actor));
}

TEST_F(ChaseTest, MeleeRangeNeedsReachAndHeight)
{
	AActor* actor = SpawnAt(0);
	AActor* target = SpawnAt(60);
	actor->target = target;
	EXPECT_TRUE(P_CheckMeleeRange(actor)) << "60 < 44 + 20";
	target->pos.X = 64;
	EXPECT_FALSE(P_CheckMeleeRange(actor));
	target->pos.X = 30;
	target->pos.Z = 57;
	EXPECT_FALSE(P_CheckMeleeRange(actor)) << "above the actor's head";
	actor->flags5 |= MF5_NOVERTICALMELEERANGE;
	EXPECT_TRUE(P_CheckMeleeRange(actor));
	EXPECT_TRUE(P_CheckMeleeRange(actor, 20)) << "an explicit range";
	actor->target = nullptr;
	EXPECT_FALSE(P_CheckMeleeRange(actor));
}

TEST_F(ChaseTest, FastChaserStrafesInsteadOfWalking)
{
	AActor* target = SpawnAt(300, 0);
	int strafes = 0;
	for (int i = 0; i < 40; i++)
	{
		AActor* actor = SpawnAt(0, 0);
		actor->target = target;
		actor->movedir = DIR_EAST;
		actor->movecount = 5;
		MonsterDraws.clear();
		A_DoChase(actor, true, nullptr, nullptr, false, false, false, 0);
		ASSERT_FALSE(MonsterDraws.empty());
		ASSERT_EQ(MonsterDraws[0].first, "Chase");
		EXPECT_FALSE(actor->flags7 & MF7_INCHASE);
		if (MonsterDraws[0].second < 100)
		{
			strafes++;
			ASSERT_GE(MonsterDraws.size(), 2u);
			const double sideways = MonsterDraws[1].second < 128 ? 13 : -13;
			EXPECT_NEAR(actor->Vel.Y, sideways, 1e-9);
			EXPECT_NEAR(actor->Vel.X, 0, 1e-9);
			EXPECT_EQ(actor->FastChaseStrafeCount, 3);
			EXPECT_FALSE(Walked(actor)) << "a strafing chaser does not walk";
		}
		else
		{
			EXPECT_EQ(actor->FastChaseStrafeCount, 0);
			EXPECT_EQ(actor->pos.X, 8) << "one step toward the target";
		}
		actor->Destroy();
	}
	EXPECT_GT(strafes, 0);
}

TEST_F(ChaseTest, DontMoveCountsDownWithoutWalking)
{
	AActor* actor = SpawnAt(0);
	AActor* target = SpawnAt(300);
	actor->target = target;
	actor->movedir = DIR_EAST;
	actor->movecount = 3;
	for (int i = 0; i < 5; i++)
	{
		A_DoChase(actor, false, nullptr, nullptr, true, false, true, CHASE_DONTMOVE);
	}
	EXPECT_FALSE(Walked(actor));
	EXPECT_EQ(actor->movecount, 0);
	EXPECT_EQ(actor->pos.X, 0);

	// A plain chase walks and leaves no chase mark behind.
	A_Chase(actor);
	EXPECT_TRUE(Walked(actor));
	EXPECT_FALSE(actor->flags7 & MF7_INCHASE);

	// A chase already running on this actor does nothing.
	actor->flags7 |= MF7_INCHASE;
	const TVector3<double> before = actor->pos;
	A_Chase(actor);
	EXPECT_FALSE(Walked(actor, before.X, before.Y));
	EXPECT_TRUE(actor->flags7 & MF7_INCHASE);
}

// Floors east of x = 4 show another texture.
TEST_F(ChaseTest, MonstersThatCannotLeaveTheirFloorStepBack)
{
	// Rebuilt: the floor east of x = 4 shows texture 2, the one west of it
	// texture 1, at the same height.
	map = std::make_unique<testsupport::LevelBuilder>();
	map->AddSector(0, 128);
	map->AddSector(0, 128);
	map->AddLine(4, -1024, 4, 1024, 1, 0);
	map->AddLine(-1024, 1024, -1024, -1024, 0);
	map->AddLine(1024, -1024, 1024, 1024, 1);
	map->SplitAtX(4, 0, 1);
	map->Finish();
	level = &map->level;
	::Level = level;
	level->sectors[0].SetTexture(sector_t::floor, FTextureID(1));
	level->sectors[1].SetTexture(sector_t::floor, FTextureID(2));
	AActor* target = SpawnAt(300);
	for (bool bound : { false, true })
	{
		AActor* actor = SpawnAt(0);
		actor->target = target;
		ASSERT_EQ(actor->floorpic, FTextureID(1));
		actor->movedir = DIR_EAST;
		actor->movecount = 5;
		if (bound) actor->flags2 |= MF2_CANTLEAVEFLOORPIC;
		nomonsterinterpolation = true;
		A_DoChase(actor, false, nullptr, nullptr, true, false, false, CHASE_STOPIFBLOCKED);
		nomonsterinterpolation = false;
		if (!bound)
		{
			EXPECT_EQ(actor->pos.X, 8);
			EXPECT_EQ(actor->floorpic, FTextureID(2));
			actor->Destroy();
			continue;
		}
		// The step onto the other floor does not happen; blocked chasers
		// keep their direction.
		EXPECT_EQ(actor->pos.X, 0);
		EXPECT_EQ(actor->floorpic, FTextureID(1));
		EXPECT_EQ(actor->Prev.X, 0) << "no interpolation toward the place it never stayed at";
		EXPECT_EQ(actor->movedir, DIR_EAST);
	}
}

}

TEST_F(ChaseTest, ClassBossHealthGrowsOnceInCooperativeGames)
{
	AActor* boss = SpawnAt(0);
	boss->health = 100;
	const bool wasMultiplayer = multiplayer;
	const int wasDeathmatch = deathmatch;
	multiplayer = false;
	A_ClassBossHealth(boss);
	EXPECT_EQ(boss->health, 100) << "single player";
	multiplayer = true;
	deathmatch = 1;
	A_ClassBossHealth(boss);
	EXPECT_EQ(boss->health, 100) << "deathmatch";
	deathmatch = 0;
	A_ClassBossHealth(boss);
	A_ClassBossHealth(boss);
	EXPECT_EQ(boss->health, 500);
	EXPECT_EQ(boss->special1, 1);
	multiplayer = wasMultiplayer;
	deathmatch = wasDeathmatch;
}

TEST_F(ChaseTest, FriendsHoldFireWhenAFriendIsInTheWay)
{
	AActor* actor = SpawnAt(0);
	AActor* target = SpawnAt(400);
	AActor* bystander = SpawnAt(200);
	actor->target = target;
	actor->flags |= MF_FRIENDLY;
	bystander->flags |= MF_FRIENDLY;

	EXPECT_TRUE(P_HitFriend(actor));
	EXPECT_FALSE(CheckMissileRange(actor));
	EXPECT_TRUE(MonsterDraws.empty()) << "no chance is drawn for a shot that would hit a friend";

	// Out of the line of fire the aim finds the target itself.
	bystander->UnlinkFromWorld(nullptr);
	bystander->pos.Y = 300;
	bystander->LinkToWorld(nullptr);
	EXPECT_FALSE(P_HitFriend(actor)) << "the target itself is no friend in the way";
	bystander->UnlinkFromWorld(nullptr);
	bystander->pos.Y = 0;
	bystander->LinkToWorld(nullptr);
	bystander->flags &= ~MF_FRIENDLY;
	EXPECT_FALSE(P_HitFriend(actor));
	bystander->flags |= MF_FRIENDLY;
	actor->flags &= ~MF_FRIENDLY;
	EXPECT_FALSE(P_HitFriend(actor)) << "only friends hold their fire";
}
