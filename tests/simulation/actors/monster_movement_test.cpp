// Monster walking: the size of a step, the direction choosers and the
// order in which they draw from their generators, with the collision code
// replaced by a scripted fake.

#include "support/actor_fixtures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "level/level_locals.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "support/print_capture.h"

namespace
{

struct LoggedDraw
{
	std::string name;
	int value;
	bool operator==(const LoggedDraw&) const = default;
};
std::vector<LoggedDraw> DrawLog;

void LogMovementDraw(const char* name, int value)
{
	DrawLog.push_back({ name, value });
}

std::vector<std::string> DrawNames()
{
	std::vector<std::string> names;
	for (const LoggedDraw& draw : DrawLog)
	{
		names.push_back(draw.name);
	}
	return names;
}

// The scripted collision: every tried point is logged with the direction
// the actor faced, and a move succeeds when its direction is open.
struct FakeWorld
{
	std::vector<TVector2<double>> tried;
	std::vector<int> directions;
	bool open[8] = {};
	double friction = 0.90625;
	double movefactor = 0.03125;
};
FakeWorld* World = nullptr;

bool FakeTryMove(AActor* actor, const TVector2<double>& pos, int, FCheckPosition&)
{
	World->tried.push_back(pos);
	World->directions.push_back(actor->movedir);
	if (!World->open[actor->movedir])
	{
		return false;
	}
	actor->pos.X = pos.X;
	actor->pos.Y = pos.Y;
	return true;
}

double FakeMoveFactor(AActor*, double* friction)
{
	*friction = World->friction;
	return World->movefactor;
}

class MonsterMovementTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-512, -512, 512, 512, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		SkillList.Push(FSkillInfo());
		skill = 0;
		monster = Derive("WalkingMonster");
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 20;
		Defaults(monster)->Speed = 8;
		Defaults(monster)->health = 20;
		world = std::make_unique<FakeWorld>();
		World = world.get();
		MonsterMoveServices = DefaultMonsterMoveServices();
		MonsterMoveServices.TryMove = FakeTryMove;
		MonsterMoveServices.GetMoveFactor = FakeMoveFactor;
		DrawLog.clear();
		MonsterDrawObserver = LogMovementDraw;
	}

	void TearDown() override
	{
		MonsterDrawObserver = nullptr;
		MonsterMoveServices = DefaultMonsterMoveServices();
		World = nullptr;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* SpawnMonster(double x = 0, double y = 0)
	{
		AActor* actor = AActor::StaticSpawn(level, monster, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
		DrawLog.clear();
		return actor;
	}

	void OpenAll()
	{
		for (bool& open : world->open)
		{
			open = true;
		}
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
	std::unique_ptr<FakeWorld> world;
};

TEST(MonsterServices, EveryEntryHasAServiceFromTheStart)
{
	// A missing entry would be a null call the first time a monster needs
	// that service; the collision and sight code replace some at start-up.
	for (const FMonsterMoveServices& services : { DefaultMonsterMoveServices(), MonsterMoveServices })
	{
		const std::vector<std::pair<const char*, bool>> entries = {
			{ "TryMove", services.TryMove != nullptr },
			{ "GetMoveFactor", services.GetMoveFactor != nullptr },
			{ "TestMobjZ", services.TestMobjZ != nullptr },
			{ "ActivateLine", services.ActivateLine != nullptr },
			{ "IsPlatform", services.IsPlatform != nullptr },
			{ "CeilingCrush", services.CeilingCrush != nullptr },
			{ "TouchedSectors", services.TouchedSectors != nullptr },
			{ "CheckSight", services.CheckSight != nullptr },
			{ "FindShadowBlocker", services.FindShadowBlocker != nullptr },
			{ "CheckPosition", services.CheckPosition != nullptr },
			{ "StartSound", services.StartSound != nullptr },
			{ "FindSkinnedSound", services.FindSkinnedSound != nullptr },
			{ "DoFloor", services.DoFloor != nullptr },
			{ "DoDoor", services.DoDoor != nullptr },
		};
		for (const auto& [name, filled] : entries) EXPECT_TRUE(filled) << name;
	}
}

TEST(MonsterDirections, TablesAndGeneratorOrder)
{
	EXPECT_EQ(DIAGONAL_STEP, 0.7071075439453125);
	for (int dir = 0; dir < 8; dir++)
	{
		EXPECT_EQ(opposite[opposite[dir]], dir);
		EXPECT_EQ(opposite[dir], (dir + 4) & 7);
	}
	EXPECT_EQ(opposite[DIR_NONE], DIR_NONE);
	EXPECT_EQ(xspeed[DIR_SOUTHEAST], DIAGONAL_STEP);
	EXPECT_EQ(yspeed[DIR_SOUTHEAST], -DIAGONAL_STEP);
	EXPECT_EQ(diags[0], DIR_NORTHWEST);
	EXPECT_EQ(diags[3], DIR_SOUTHEAST);

	const char* const expected[19] = { "CheckMissileRange", "OpenDoor", "TryWalk", "NewChaseDir", "LookForMonsters",
		"LookForPlayers", "Anubis", "Chase", "FaceTarget", "RailFace", "LookyLooky", "IGotHooky", "SlooK", "Dropoff",
		"Defect", "AvoidCrush", "StayOnLift", "SkipTarget", "EnemyStrafe" };
	for (int i = 0; i < 19; i++)
	{
		EXPECT_STREQ(MonsterGenerators[i]->Name, expected[i]);
		EXPECT_EQ(FRandom::StaticFindRNG(expected[i], false), &MonsterGenerators[i]->Generator) << expected[i];
	}
}

TEST_F(MonsterMovementTest, AStepIsCutIntoPiecesNoLongerThanTheRadius)
{
	OpenAll();
	struct Case
	{
		double speed, radius;
		size_t steps;
	};
	for (const Case& test : { Case{ 8, 20, 1 }, Case{ 40, 16, 3 }, Case{ 30, 1, 1 } })
	{
		AActor* actor = SpawnMonster();
		actor->Speed = test.speed;
		actor->radius = test.radius;
		actor->movedir = DIR_EAST;
		world->tried.clear();
		ASSERT_TRUE(P_SmartMove(actor));
		ASSERT_EQ(world->tried.size(), test.steps) << test.speed;
		for (size_t i = 0; i < test.steps; i++)
		{
			EXPECT_DOUBLE_EQ(world->tried[i].X, test.speed * double(i + 1) / double(test.steps));
			EXPECT_EQ(world->tried[i].Y, 0);
		}
		actor->Destroy();
	}
}

TEST_F(MonsterMovementTest, BadDirectionFailsWithoutMoving)
{
	OpenAll();
	AActor* actor = SpawnMonster();
	for (int direction : { 8, 9, 255 })
	{
		actor->movedir = uint8_t(direction);
		EXPECT_FALSE(P_SmartMove(actor));
		EXPECT_EQ(actor->movedir, DIR_NONE);
	}
	EXPECT_TRUE(world->tried.empty());
}

TEST_F(MonsterMovementTest, IceStepPushesInsteadOfMoving)
{
	OpenAll();
	level->i_compatflags = COMPATF_MBFMONSTERMOVE;
	world->friction = 0.95;
	world->movefactor = 0.0625;
	AActor* actor = SpawnMonster(10, 20);
	actor->movedir = DIR_NORTH;
	ASSERT_TRUE(P_SmartMove(actor));
	EXPECT_EQ(actor->pos.X, 10);
	EXPECT_EQ(actor->pos.Y, 20);
	EXPECT_DOUBLE_EQ(actor->Vel.Y, 8 * 0.0625 * 8);
	EXPECT_EQ(actor->Vel.X, 0);

	// Sludge slows the step instead.
	world->friction = 0.5;
	world->movefactor = 0.015625;
	actor->Vel = TVector3<double>(0, 0, 0);
	world->tried.clear();
	ASSERT_TRUE(P_SmartMove(actor));
	EXPECT_DOUBLE_EQ(world->tried[0].Y, 20 + 8 * (0.03125 - (0.03125 - 0.015625) / 2) * 32);
	EXPECT_EQ(actor->Vel.Y, 0);
}

TEST_F(MonsterMovementTest, WishVectorPicksTheFirstDirectionToTry)
{
	OpenAll();
	struct Case
	{
		double dx, dy;
		int first;
		std::vector<std::string> draws;
	};
	const Case cases[] = {
		// No x choice: no diagonal, one swap draw, then north.
		{ 5, 100, DIR_NORTH, { "NewChaseDir", "TryWalk" } },
		// Both choices: the diagonal goes first and needs no swap draw.
		{ 11, -11, DIR_SOUTHEAST, { "TryWalk" } },
		{ -50, 20, DIR_NORTHWEST, { "TryWalk" } },
	};
	for (const Case& test : cases)
	{
		AActor* actor = SpawnMonster();
		actor->movedir = DIR_NONE;
		world->directions.clear();
		P_DoNewChaseDir(actor, test.dx, test.dy);
		ASSERT_FALSE(world->directions.empty());
		EXPECT_EQ(world->directions[0], test.first) << test.dx << "," << test.dy;
		EXPECT_EQ(world->directions.size(), 1u);
		EXPECT_EQ(actor->movedir, test.first);
		EXPECT_EQ(DrawNames(), test.draws);
		EXPECT_EQ(actor->movecount, DrawLog.back().value & 15);
		actor->Destroy();
	}
}

TEST_F(MonsterMovementTest, TurnaroundComesAfterEveryOtherDirection)
{
	AActor* actor = SpawnMonster();
	actor->movedir = DIR_EAST;
	actor->movecount = 9;
	P_DoNewChaseDir(actor, -100, 0);
	// Every direction tried once, the turnaround (west) last.
	ASSERT_EQ(world->directions.size(), 8u);
	EXPECT_EQ(world->directions.back(), DIR_WEST);
	std::vector<int> sorted = world->directions;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(sorted, (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7 }));
	EXPECT_EQ(world->directions[0], DIR_EAST) << "the old direction precedes the sweep";
	EXPECT_EQ(actor->movedir, DIR_NONE);
	EXPECT_EQ(actor->movecount, 9) << "a failed search keeps the step count";
	ASSERT_EQ(DrawNames(), (std::vector<std::string>{ "NewChaseDir", "NewChaseDir" }));
	// The sweep's order follows the low bit of its draw.
	const bool upward = DrawLog[1].value & 1;
	EXPECT_EQ(world->directions[1], upward ? DIR_NORTHEAST : DIR_SOUTHEAST);

	// Only the turnaround open: it is taken last and succeeds.
	world->open[DIR_WEST] = true;
	world->directions.clear();
	DrawLog.clear();
	actor->movedir = DIR_EAST;
	P_DoNewChaseDir(actor, -100, 0);
	EXPECT_EQ(actor->movedir, DIR_WEST);
	EXPECT_EQ(DrawNames(), (std::vector<std::string>{ "NewChaseDir", "NewChaseDir", "TryWalk" }));
}

TEST_F(MonsterMovementTest, AvoidingADropOffNeitherDrawsNorDropsTheTurnaround)
{
	AActor* actor = SpawnMonster();
	actor->flags5 |= MF5_AVOIDINGDROPOFF;
	actor->movedir = DIR_WEST;
	world->open[DIR_EAST] = true;
	P_DoNewChaseDir(actor, 100, 0);
	EXPECT_EQ(world->directions, (std::vector<int>{ DIR_EAST }));
	EXPECT_EQ(DrawNames(), (std::vector<std::string>{ "TryWalk" }));
}

TEST_F(MonsterMovementTest, RandomChaseDirDrawOrder)
{
	AActor* actor = SpawnMonster();
	// Only the turnaround open: the current-direction draw, the turn
	// draw, then the turnaround's two step-count draws; the second stays.
	world->open[DIR_SOUTH] = true;
	actor->movedir = DIR_NORTH;
	P_RandomChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_SOUTH);
	ASSERT_EQ(DrawNames(), (std::vector<std::string>{ "NewChaseDir", "NewChaseDir", "TryWalk", "NewChaseDir" }));
	EXPECT_EQ(actor->movecount, DrawLog[3].value & 15);
	EXPECT_EQ(world->directions.back(), DIR_SOUTH);
	const size_t sweep = DrawLog[0].value < 150 ? 7 : 6;
	EXPECT_EQ(world->directions.size(), sweep + 1);

	// Nothing open, no old direction: the start of the sweep is drawn too.
	world->open[DIR_SOUTH] = false;
	world->directions.clear();
	DrawLog.clear();
	actor->movedir = DIR_NONE;
	actor->movecount = 4;
	P_RandomChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_NONE);
	EXPECT_EQ(DrawNames(), (std::vector<std::string>{ "NewChaseDir", "NewChaseDir", "NewChaseDir" }));
	EXPECT_EQ(actor->movecount, 4);
}

TEST_F(MonsterMovementTest, NewChaseDirWithoutTargetWalksRandomly)
{
	OpenAll();
	AActor* actor = SpawnMonster();
	actor->movedir = DIR_EAST;
	PrintCapture capture;
	P_NewChaseDir(actor);
	EXPECT_EQ(capture.Text(), "P_NewChaseDir: called with no target\n");
	ASSERT_FALSE(DrawLog.empty());
	EXPECT_EQ(DrawLog[0].name, "NewChaseDir");
	EXPECT_NE(actor->movedir, DIR_NONE);
}

TEST_F(MonsterMovementTest, NewChaseDirHeadsForOrAwayFromTheTarget)
{
	OpenAll();
	AActor* actor = SpawnMonster();
	AActor* target = SpawnMonster(300, 0);
	actor->target = target;
	actor->movedir = DIR_NONE;
	P_NewChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_EAST);

	actor->flags4 |= MF4_FRIGHTENED;
	actor->movedir = DIR_NONE;
	P_NewChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_WEST);
	actor->flags6 |= MF6_NOFEAR;
	actor->movedir = DIR_NONE;
	P_NewChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_EAST);

	// A melee-only target nearby is avoided, with a strafe count.
	actor->flags4 &= ~MF4_FRIGHTENED;
	actor->flags6 &= ~MF6_NOFEAR;
	actor->flags3 |= MF3_AVOIDMELEE;
	target->meleerange = 64;
	target->SetOrigin(100, 0, target->pos.Z, false);
	DrawLog.clear();
	actor->movedir = DIR_NONE;
	P_NewChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_WEST);
	ASSERT_EQ(DrawLog[0].name, "EnemyStrafe");
	const int strafe = DrawLog[0].value & 15;
	EXPECT_EQ(actor->strafecount, strafe);
	if (strafe != 0)
	{
		EXPECT_EQ(actor->movecount, strafe);
	}
}

TEST_F(MonsterMovementTest, WanderTurnsTowardItsDirectionAndStopsIfBlocked)
{
	AActor* actor = SpawnMonster();
	actor->movedir = DIR_NORTH;
	actor->movecount = 5;
	actor->Angles.Yaw = DAngle::fromDeg(10.);
	A_Wander(actor, CHASE_STOPIFBLOCKED);
	EXPECT_EQ(actor->movedir, DIR_NORTH) << "blocked, the direction stays";
	EXPECT_DOUBLE_EQ(actor->Angles.Yaw.Degrees(), 45);
	EXPECT_EQ(actor->movecount, 4);
	EXPECT_TRUE(DrawLog.empty());

	// Without the flag a blocked wanderer picks a new way.
	world->open[DIR_EAST] = true;
	A_Wander(actor, 0);
	EXPECT_EQ(actor->movedir, DIR_EAST);

	// Reaction time holds it still; so does STANDSTILL.
	actor->reactiontime = 2;
	world->tried.clear();
	A_Wander(actor, 0);
	EXPECT_EQ(actor->reactiontime, 1);
	actor->reactiontime = 0;
	actor->flags4 |= MF4_STANDSTILL | MF4_INCOMBAT;
	A_Wander(actor, 0);
	EXPECT_TRUE(world->tried.empty());
	EXPECT_FALSE(actor->flags4 & MF4_INCOMBAT);
}

TEST_F(MonsterMovementTest, BlockedByAUsableDoorLine)
{
	std::vector<line_t*> activated;
	static std::vector<line_t*>* Activated;
	Activated = &activated;
	MonsterMoveServices.TryMove = [](AActor* actor, const TVector2<double>&, int, FCheckPosition& tm) {
		tm.spechit.Push(&Level->lines[0]);
		tm.spechit.Push(&Level->lines[1]);
		return false;
	};
	MonsterMoveServices.ActivateLine = [](line_t* line, AActor*, int, int type) {
		Activated->push_back(line);
		return type == 2;
	};
	AActor* actor = SpawnMonster();
	actor->BlockingLine = &level->lines[0];
	actor->movedir = DIR_EAST;
	const bool withoutUse = P_SmartMove(actor);
	EXPECT_FALSE(withoutUse);
	EXPECT_TRUE(activated.empty());

	actor->flags4 |= MF4_CANUSEWALLS;
	actor->movedir = DIR_EAST;
	const bool moved = P_SmartMove(actor);
	EXPECT_EQ(activated, (std::vector<line_t*>{ &level->lines[1], &level->lines[0] })) << "from the end of the list";
	EXPECT_EQ(actor->movedir, DIR_NONE);
	// Both the blocking door and another line: mask 3, bit 1 set.
	ASSERT_EQ(DrawNames(), (std::vector<std::string>{ "OpenDoor" }));
	EXPECT_EQ(moved, DrawLog[0].value < 203);

	actor->flags6 |= MF6_NOTRIGGER;
	actor->movedir = DIR_EAST;
	activated.clear();
	EXPECT_FALSE(P_SmartMove(actor));
	EXPECT_TRUE(activated.empty());
}

}

namespace
{

class LedgeTest : public MonsterMovementTest
{
protected:
	void SetUp() override
	{
		MonsterMovementTest::SetUp();
		// Rebuilt: a ledge at x = 128, the high floor west of it, a drop of
		// 100 east of it.
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->AddSector(-100, 128);
		map->AddLine(128, 0, 128, 256, 1, 0);
		map->AddLine(0, 256, 0, 0, 0);
		map->AddLine(256, 0, 256, 256, 1);
		map->SplitAtX(128, 0, 1);
		map->Finish();
		level = &map->level;
		::Level = level;
	}
};

TEST_F(LedgeTest, MonsterOnALedgeIsPushedAwayFromTheDrop)
{
	OpenAll();
	AActor* actor = SpawnMonster(120, 128);
	AActor* target = SpawnMonster(400, 128);
	actor->target = target;
	actor->MaxDropOffHeight = 24;
	actor->pos.Z = 0;
	actor->floorz = 0;
	actor->dropoffz = -100;
	actor->movedir = DIR_NONE;
	P_NewChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_WEST) << "away from the drop, though the target lies east";
	EXPECT_EQ(actor->movecount, 1);
	EXPECT_FALSE(actor->flags5 & MF5_AVOIDINGDROPOFF);
	EXPECT_EQ(DrawNames(), (std::vector<std::string>{ "TryWalk" })) << "no swap draw while avoiding";

	// One that may drop off chases as usual.
	actor->flags |= MF_DROPOFF;
	actor->movedir = DIR_NONE;
	P_NewChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_EAST);
}

}
