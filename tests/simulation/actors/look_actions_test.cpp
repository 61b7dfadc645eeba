// The searches for enemies, hated thing ids and players, and the look
// actions that turn what a monster heard or saw into its target.

#include "support/actor_fixtures.h"

#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "scripting/vm/errors.h"
#include "simulation/actors/ai/chase.h"
#include "simulation/actors/ai/look_actions.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/world_links.h"
#include "support/level_builder.h"
#include "sight_rooms.h"
#include "world/world_state.h"

namespace
{

std::vector<std::pair<std::string, int>> Draws;
void LogDraw(const char* name, int value)
{
	Draws.push_back({ name, value });
}

class LookActionsTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		sighttest::MakeOpaque(Defaults(actor));
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-2048, -2048, 2048, 2048, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		SkillList.Push(FSkillInfo());
		skill = 0;
		monster = Derive("LookMonster");
		AActor* defaults = Defaults(monster);
		defaults->Height = 56;
		defaults->radius = 20;
		defaults->health = 20;
		defaults->meleerange = 44;
		defaults->flags |= MF_SHOOTABLE;
		defaults->flags3 |= MF3_ISMONSTER;
		defaults->friendlyseeblocks = 10;
		see.Tics = 5;
		see.UseFlags = SUF_ACTOR;
		see.NextState = &see;
		Draws.clear();
		MonsterDrawObserver = LogDraw;
		savedDeathmatch = deathmatch;
	}

	void TearDown() override
	{
		deathmatch = savedDeathmatch;
		MonsterDrawObserver = nullptr;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* SpawnAt(double x, double y = 0, PClassActor* cls = nullptr)
	{
		return AActor::StaticSpawn(level, cls != nullptr ? cls : monster, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
	FState see;
	int savedDeathmatch = 0;
};

TEST_F(LookActionsTest, SetGoalSpecialIsConsumedOnce)
{
	PClassActor* patrolPoint = Derive("PatrolPoint");
	AActor* point = SpawnAt(500, 0, patrolPoint);
	point->SetTID(5);
	AActor* decoy = SpawnAt(600);
	decoy->SetTID(5);
	AActor* actor = SpawnAt(0);
	actor->special = 229;
	actor->args[0] = 0;
	actor->args[1] = 5;
	actor->args[2] = 2;
	actor->args[3] = 1;
	level->maptime = 100;

	A_Look(actor);
	EXPECT_EQ(actor->goal, point) << "only a patrol point becomes the goal";
	EXPECT_EQ(actor->special, 0);
	EXPECT_EQ(actor->reactiontime, 2 * 35 + 100);
	EXPECT_TRUE(actor->flags5 & MF5_CHASEGOAL);
	EXPECT_EQ(actor->target, nullptr) << "the goal waits for its delay";

	actor->goal = nullptr;
	actor->reactiontime = 0;
	A_Look(actor);
	EXPECT_EQ(actor->goal, nullptr) << "the special was spent";
}

TEST_F(LookActionsTest, HeardActorsBecomeTargets)
{
	AActor* actor = SpawnAt(0);
	actor->SeeState = &see;
	AActor* enemy = SpawnAt(300);
	enemy->flags |= MF_FRIENDLY;

	// A player's body that is no friend is ignored while it is the one heard.
	AActor* body = SpawnAt(200);
	playeringame[0] = true;
	players[0].mo = body;
	players[0].health = 100;
	body->player = &players[0];
	actor->LastHeard = body;
	A_Look(actor);
	EXPECT_EQ(actor->target, nullptr);
	EXPECT_EQ(actor->curstate, nullptr);

	actor->LastHeard = enemy;
	A_Look(actor);
	EXPECT_EQ(actor->target, enemy);
	EXPECT_EQ(actor->curstate, &see);

	// An ambusher needs to see what it heard.
	AActor* ambusher = SpawnAt(0, 100);
	ambusher->SeeState = &see;
	ambusher->flags |= MF_AMBUSH;
	ambusher->LastHeard = enemy;
	sighttest::SetAllSight(level, true);
	A_Look(ambusher);
	EXPECT_NE(ambusher->curstate, &see);
	body->player = nullptr;
}

TEST_F(LookActionsTest, NullSeeStatesRemoveTheLooker)
{
	AActor* enemy = SpawnAt(300);
	enemy->flags |= MF_FRIENDLY;

	AActor* looker2 = SpawnAt(0);
	looker2->LastHeard = enemy;
	A_Look2(looker2);
	EXPECT_TRUE(looker2->Flags & FlagDestroyed) << "A_Look2 enters a null see state";

	AActor* lookerEx = SpawnAt(0, 50);
	lookerEx->LastHeard = enemy;
	A_LookEx(lookerEx, LOOK_NOJUMP, 0, 0, 0, 0, nullptr);
	EXPECT_EQ(lookerEx->target, enemy);
	EXPECT_FALSE(lookerEx->Flags & FlagDestroyed) << "no jump, no state change";
	A_LookEx(lookerEx, 0, 0, 0, 0, 0, nullptr);
	EXPECT_TRUE(lookerEx->Flags & FlagDestroyed);

	// A heard actor beyond the hearing distance is forgotten.
	AActor* far = SpawnAt(0, -50);
	far->LastHeard = enemy;
	A_LookEx(far, LOOK_NOSIGHTCHECK, 0, 0, 100, 0, &see);
	EXPECT_EQ(far->LastHeard, nullptr);
	EXPECT_EQ(far->target, nullptr);
}

TEST_F(LookActionsTest, IdleFidgetsStayInsideTheSpawnStates)
{
	PClassActor* fidgeter = Derive("Fidgeter", monster);
	static FState states[2];
	for (FState& state : states)
	{
		state.Tics = 3;
		state.UseFlags = SUF_ACTOR;
	}
	SetOwnedStates(fidgeter, states, 2);
	AActor* actor = SpawnAt(0, 0, fidgeter);
	actor->SpawnState = &states[0];
	actor->SetState(&states[0]);
	for (int i = 0; i < 200; i++)
	{
		A_Look2(actor);
		ASSERT_FALSE(actor->Flags & FlagDestroyed);
		EXPECT_TRUE(actor->curstate == &states[0] || actor->curstate == &states[1]);
	}
	for (const auto& draw : Draws)
	{
		EXPECT_EQ(draw.first, "LookyLooky");
	}
}

TEST_F(LookActionsTest, ValidEnemies)
{
	AActor* lookee = SpawnAt(0);
	AActor* other = SpawnAt(100);
	struct Case
	{
		bool lookeeFriendly, seeFriendly, otherFriendly;
		uint32_t otherFlags2, otherFlags7;
		int health;
		bool valid;
	};
	const Case cases[] = {
		{ false, false, true, 0, 0, 20, false },
		{ false, true, true, 0, 0, 20, true },
		{ false, true, false, 0, 0, 20, false },
		{ true, false, false, 0, 0, 20, true },
		{ true, false, true, 0, 0, 20, false },
		{ true, false, false, MF2_DORMANT, 0, 20, false },
		{ true, false, false, 0, MF7_NEVERTARGET, 20, false },
		{ true, false, false, 0, 0, 0, false },
	};
	for (const Case& test : cases)
	{
		lookee->flags = (lookee->flags & ~MF_FRIENDLY) | (test.lookeeFriendly ? MF_FRIENDLY : decltype(MF_FRIENDLY) {});
		lookee->flags8 = test.seeFriendly ? MF8_SEEFRIENDLYMONSTERS : decltype(MF8_SEEFRIENDLYMONSTERS) {};
		other->flags = (other->flags & ~MF_FRIENDLY) | (test.otherFriendly ? MF_FRIENDLY : decltype(MF_FRIENDLY) {});
		other->flags2 = test.otherFlags2;
		other->flags7 = test.otherFlags7;
		other->health = test.health;
		EXPECT_EQ(ValidEnemyInBlock(lookee, other, nullptr), test.valid)
			<< test.lookeeFriendly << test.seeFriendly << test.otherFriendly << " " << test.health;
	}
	EXPECT_FALSE(ValidEnemyInBlock(lookee, lookee, nullptr));
}

TEST_F(LookActionsTest, FriendsLookForEnemiesAndStandByTheirPlayer)
{
	AActor* friendActor = SpawnAt(0);
	friendActor->flags |= MF_FRIENDLY;
	deathmatch = 0;
	EXPECT_FALSE(P_LookForPlayers(friendActor, true, nullptr)) << "no enemy, no player to stand by";
	friendActor->FriendPlayer = 1;
	EXPECT_TRUE(P_LookForPlayers(friendActor, true, nullptr)) << "a player's friend keeps looking";
	EXPECT_EQ(friendActor->target, nullptr);

	friendActor->FriendPlayer = 0;
	AActor* enemy = SpawnAt(700, 300);
	EXPECT_TRUE(P_LookForPlayers(friendActor, true, nullptr));
	EXPECT_EQ(friendActor->target, enemy);
}

TEST_F(LookActionsTest, LookForEnemiesExCoversFriendlySeeBlocks)
{
	AActor* self = SpawnAt(0);
	self->flags |= MF_FRIENDLY;
	AActor* near = SpawnAt(1200);
	AActor* far = SpawnAt(1500);
	AActor* ally = SpawnAt(-300);
	ally->flags |= MF_FRIENDLY;
	TArray<AActor*> targets;
	EXPECT_EQ(LookForEnemiesEx(self, targets, -1, true, true, nullptr), 1);
	ASSERT_EQ(targets.Size(), 1u);
	EXPECT_EQ(targets[0], near);
	(void)far;

	targets.Clear();
	EXPECT_EQ(LookForEnemiesEx(self, targets, 1600, true, true, nullptr), 2) << "a larger range reaches farther";

	const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", "LookForEnemiesEx");
	ASSERT_NE(record, nullptr);
	VMValue args[] = { VMValue(static_cast<DObject*>(self)), VMValue(static_cast<void*>(nullptr)), VMValue(-1.0),
		VMValue(1), VMValue(1), VMValue(static_cast<void*>(nullptr)) };
	int count = 0;
	VMReturn ret(&count);
	try
	{
		record->Entry(args, 6, &ret, 1);
		ADD_FAILURE() << "a missing array must abort";
	}
	catch (CVMAbortException& error)
	{
		EXPECT_NE(FString(error.what()).IndexOf("No targets array passed"), -1) << error.what();
	}
}

TEST_F(LookActionsTest, HatedThingIdsAreFoundThroughTheirChain)
{
	AActor* hater = SpawnAt(0);
	hater->TIDtoHate = 7;
	AActor* hated = SpawnAt(1800, 1800);
	hated->SetTID(7);
	EXPECT_TRUE(P_LookForPlayers(hater, true, nullptr));
	EXPECT_EQ(hater->target, hated);
	EXPECT_EQ(hater->LastLookActor, hated);
	ASSERT_FALSE(Draws.empty());
	EXPECT_EQ(Draws[0].first, "IGotHooky");

	// Out of sight: the walk stops where it came around, nobody is taken,
	// and without HUNTPLAYERS the players are not looked at.
	hater->target = nullptr;
	sighttest::SetAllSight(level, true);
	Draws.clear();
	EXPECT_FALSE(P_LookForTID(hater, true, nullptr));
	EXPECT_EQ(hater->target, nullptr);
	EXPECT_EQ(hater->LastLookActor, hated);
	EXPECT_FALSE(P_LookForPlayers(hater, true, nullptr));
	for (const auto& draw : Draws)
	{
		EXPECT_EQ(draw.first, "IGotHooky");
	}

	// A goal takes over when nothing else is found.
	AActor* goal = SpawnAt(50);
	hater->goal = goal;
	EXPECT_TRUE(P_LookForTID(hater, true, nullptr));
	EXPECT_EQ(hater->target, goal);
	FLookExParams dontChase;
	dontChase.Flags = LOOK_DONTCHASEGOAL;
	hater->target = nullptr;
	EXPECT_FALSE(P_LookForTID(hater, true, &dontChase));
}

TEST_F(LookActionsTest, ShadowyPlayersSneakPast)
{
	AActor* actor = SpawnAt(0);
	AActor* body = SpawnAt(400);
	playeringame[0] = true;
	players[0].mo = body;
	players[0].health = 100;
	body->player = &players[0];
	body->flags |= MF_SHADOW;
	EXPECT_FALSE(isTargetablePlayer(actor, body, true, nullptr)) << "creeping far away";
	EXPECT_TRUE(Draws.empty());

	body->Vel.X = 10;
	const bool seen = isTargetablePlayer(actor, body, true, nullptr);
	ASSERT_EQ(Draws.size(), 1u);
	EXPECT_EQ(Draws[0].first, "LookForPlayers");
	EXPECT_EQ(seen, Draws[0].second >= 225);

	actor->flags6 |= MF6_SEEINVISIBLE;
	body->Vel.X = 0;
	EXPECT_TRUE(isTargetablePlayer(actor, body, true, nullptr));
	players[0].health = 0;
	EXPECT_FALSE(isTargetablePlayer(actor, body, true, nullptr));
	body->player = nullptr;
}

TEST_F(LookActionsTest, ScriptNativesReachTheActions)
{
	auto call = [](const char* name, std::vector<VMValue> args) {
		const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", name);
		EXPECT_NE(record, nullptr) << name;
		int result = -1;
		VMReturn ret(&result);
		if (record != nullptr)
		{
			record->Entry(args.data(), int(args.size()), &ret, 1);
		}
		return result;
	};
	AActor* shooter = SpawnAt(0);
	AActor* listener = SpawnAt(300);
	call("SoundAlert", { VMValue(static_cast<DObject*>(shooter)), VMValue(static_cast<DObject*>(shooter)) });
	EXPECT_EQ(listener->LastHeard, shooter);
	call("A_ClearLastHeard", { VMValue(static_cast<DObject*>(listener)) });
	EXPECT_EQ(listener->LastHeard, nullptr);

	listener->Angles.Yaw = DAngle::fromDeg(0.);
	EXPECT_EQ(call("IsVisible", { VMValue(static_cast<DObject*>(listener)), VMValue(static_cast<DObject*>(shooter)),
		VMValue(0) }), 0) << "behind its back";
	EXPECT_EQ(call("IsVisible", { VMValue(static_cast<DObject*>(listener)), VMValue(static_cast<DObject*>(shooter)),
		VMValue(1) }), 1);

	listener->target = shooter;
	EXPECT_EQ(call("CheckMeleeRange", { VMValue(static_cast<DObject*>(listener)), VMValue(400.0) }), 1);
	EXPECT_EQ(call("CheckMeleeRange", { VMValue(static_cast<DObject*>(listener)) }), 0) << "its own melee range";

	// The chase native with its default labels runs the plain chase; with
	// flags it keeps the actor in place.
	const int defaultLabel = FStateLabelStorage::NameBase + int(FName("_a_chase_default").GetIndex());
	listener->movedir = DIR_EAST;
	listener->movecount = 5;
	listener->Speed = 8;
	const double startX = listener->pos.X;
	call("A_Chase", { VMValue(static_cast<DObject*>(listener)), VMValue(0), VMValue(0), VMValue(CHASE_DONTMOVE) });
	EXPECT_EQ(listener->pos.X, startX);
	EXPECT_EQ(listener->movecount, 4);
	call("A_Chase", { VMValue(static_cast<DObject*>(listener)), VMValue(defaultLabel), VMValue(defaultLabel),
		VMValue(CHASE_DONTMOVE) });
	EXPECT_NE(listener->pos.X, startX) << "the default labels ignore the flags and walk";
	EXPECT_FALSE(listener->flags7 & MF7_INCHASE);
}

}
