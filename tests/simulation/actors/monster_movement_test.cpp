// Monster walking: the size of a step, the direction choosers and the
// order in which they draw from their generators, on a built level where
// posts close the directions a case wants closed.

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
#include "simulation/movement/collision.h"
#include "simulation/specials/movers/ceilings.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/world_links.h"
#include "support/level_builder.h"
#include "sight_rooms.h"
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

// Posts that close the eight directions of a step: a thin solid post
// beside the walker in each closed direction, placed so that it blocks a
// step of up to 8 units that way and no other.
constexpr double POST_RADIUS = 4;
constexpr double AXIS_POST = 30;
constexpr double DIAGONAL_POST = 26;

class MonsterMovementTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		sighttest::MakeOpaque(Defaults(actor));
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
		Defaults(monster)->flags &= ~(MF_NOBLOCKMAP | MF_NOSECTOR);
		Defaults(monster)->flags |= MF_SOLID;
		post = Derive("Post");
		Defaults(post)->Height = 56;
		Defaults(post)->radius = POST_RADIUS;
		Defaults(post)->flags |= MF_SOLID;
		Defaults(post)->flags &= ~(MF_NOBLOCKMAP | MF_NOSECTOR);
		DrawLog.clear();
		MonsterDrawObserver = LogMovementDraw;
	}

	void TearDown() override
	{
		MonsterDrawObserver = nullptr;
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

	AActor* Post(double x, double y, double radius = POST_RADIUS)
	{
		AActor* placed = AActor::StaticSpawn(level, post, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
		FLinkContext context;
		placed->UnlinkFromWorld(&context);
		placed->radius = radius;
		placed->LinkToWorld(&context);
		return placed;
	}

	// Closes every direction around the actor but the open ones; the posts
	// of an earlier call go first.
	void Enclose(AActor* actor, std::initializer_list<int> open = {})
	{
		for (AActor* placed : posts) placed->Destroy();
		posts.clear();
		for (int direction = 0; direction < 8; direction++)
		{
			if (std::find(open.begin(), open.end(), direction) != open.end()) continue;
			const double distance = (direction & 1) ? DIAGONAL_POST : AXIS_POST;
			const double dx = xspeed[direction] == 0 ? 0 : std::copysign(distance, xspeed[direction]);
			const double dy = yspeed[direction] == 0 ? 0 : std::copysign(distance, yspeed[direction]);
			posts.push_back(Post(actor->pos.X + dx, actor->pos.Y + dy));
		}
	}

	// Where one step of the actor's speed in the direction leads from x, y.
	static TVector2<double> StepFrom(const AActor* actor, int direction, double x = 0, double y = 0)
	{
		return TVector2<double>(x + actor->Speed * xspeed[direction], y + actor->Speed * yspeed[direction]);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
	PClassActor* post = nullptr;
	std::vector<AActor*> posts;
};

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
	// A thin post on the way stops a walk cut into pieces after the pieces
	// that clear it (a step of 40 with radius 16 goes in thirds); a step of
	// one piece passes over a post that neither its start nor its end
	// touches.
	struct Case
	{
		double speed, radius;
		double post;   // x of a post of radius 1 on the way; 0 for none
		bool moved;
		double endX;
	};
	for (const Case& test : { Case{ 8, 20, 0, true, 8 }, Case{ 40, 16, 0, true, 40 }, Case{ 40, 16, 30.5, false, 40. / 3 },
			 Case{ 30, 1, 15, true, 30 } })
	{
		AActor* actor = SpawnMonster();
		actor->Speed = test.speed;
		FLinkContext context;
		actor->UnlinkFromWorld(&context);
		actor->radius = test.radius;
		actor->LinkToWorld(&context);
		actor->movedir = DIR_EAST;
		AActor* onTheWay = test.post != 0 ? Post(test.post, 0, 1) : nullptr;
		EXPECT_EQ(P_SmartMove(actor), test.moved) << test.speed << "/" << test.radius;
		EXPECT_DOUBLE_EQ(actor->pos.X, test.endX) << test.speed << "/" << test.radius;
		EXPECT_EQ(actor->pos.Y, 0);
		if (onTheWay != nullptr) onTheWay->Destroy();
		actor->Destroy();
	}
}

TEST_F(MonsterMovementTest, BadDirectionFailsWithoutMoving)
{
	AActor* actor = SpawnMonster();
	for (int direction : { 8, 9, 255 })
	{
		actor->movedir = uint8_t(direction);
		EXPECT_FALSE(P_SmartMove(actor));
		EXPECT_EQ(actor->movedir, DIR_NONE);
	}
	EXPECT_EQ(actor->pos.X, 0);
	EXPECT_EQ(actor->pos.Y, 0);
}

TEST_F(MonsterMovementTest, IceStepPushesInsteadOfMoving)
{
	level->i_compatflags = COMPATF_MBFMONSTERMOVE;
	AActor* actor = SpawnMonster(10, 20);
	// The actor's own friction makes its floor icy.
	actor->Friction = 0.95 / 0.90625;
	double friction = 0;
	const double iceFactor = P_GetMoveFactor(actor, &friction);
	ASSERT_GT(friction, 0.90625);
	actor->movedir = DIR_NORTH;
	ASSERT_TRUE(P_SmartMove(actor));
	EXPECT_EQ(actor->pos.X, 10);
	EXPECT_EQ(actor->pos.Y, 20);
	EXPECT_DOUBLE_EQ(actor->Vel.Y, 8 * iceFactor * 8);
	EXPECT_EQ(actor->Vel.X, 0);

	// Sludge slows the step instead.
	actor->Friction = 0.5 / 0.90625;
	actor->Vel = TVector3<double>(0, 0, 0);
	const double sludgeFactor = P_GetMoveFactor(actor, &friction);
	ASSERT_LT(friction, 0.90625);
	ASSERT_TRUE(P_SmartMove(actor));
	EXPECT_DOUBLE_EQ(actor->pos.Y, 20 + 8 * (0.03125 - (0.03125 - sludgeFactor) / 2) * 32);
	EXPECT_EQ(actor->Vel.Y, 0);
}

TEST_F(MonsterMovementTest, WishVectorPicksTheFirstDirectionToTry)
{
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
		P_DoNewChaseDir(actor, test.dx, test.dy);
		// Every way is open: the first direction tried is the one walked.
		EXPECT_EQ(actor->movedir, test.first);
		const TVector2<double> step = StepFrom(actor, test.first);
		EXPECT_DOUBLE_EQ(actor->pos.X, step.X) << test.dx << "," << test.dy;
		EXPECT_DOUBLE_EQ(actor->pos.Y, step.Y) << test.dx << "," << test.dy;
		EXPECT_EQ(DrawNames(), test.draws);
		EXPECT_EQ(actor->movecount, DrawLog.back().value & 15);
		actor->Destroy();
	}
}

TEST_F(MonsterMovementTest, TurnaroundComesAfterEveryOtherDirection)
{
	AActor* actor = SpawnMonster();
	const auto search = [&](std::initializer_list<int> open) {
		actor->SetOrigin(0, 0, actor->pos.Z, false);
		Enclose(actor, open);
		DrawLog.clear();
		actor->movedir = DIR_EAST;
		actor->movecount = 9;
		P_DoNewChaseDir(actor, -100, 0);
		return int(actor->movedir);
	};
	// Every way closed: nothing found.
	EXPECT_EQ(search({}), DIR_NONE);
	EXPECT_EQ(actor->movecount, 9) << "a failed search keeps the step count";
	ASSERT_EQ(DrawNames(), (std::vector<std::string>{ "NewChaseDir", "NewChaseDir" }));
	EXPECT_EQ(actor->pos.X, 0);

	// Every direction is tried: each one open alone is found.
	for (int direction = 0; direction < 8; direction++)
	{
		EXPECT_EQ(search({ direction }), direction);
	}
	// The old direction precedes the sweep, the turnaround (west) comes last.
	EXPECT_EQ(search({ DIR_EAST, DIR_WEST, DIR_NORTHEAST }), DIR_EAST) << "the old direction precedes the sweep";
	EXPECT_EQ(search({ DIR_WEST, DIR_SOUTHWEST }), DIR_SOUTHWEST);
	// The sweep's order follows the low bit of its draw.
	const int found = search({ DIR_NORTHEAST, DIR_SOUTHEAST });
	ASSERT_GE(DrawLog.size(), 2u);
	EXPECT_EQ(found, (DrawLog[1].value & 1) ? DIR_NORTHEAST : DIR_SOUTHEAST);

	// Only the turnaround open: it is taken last and succeeds.
	EXPECT_EQ(search({ DIR_WEST }), DIR_WEST);
	EXPECT_EQ(DrawNames(), (std::vector<std::string>{ "NewChaseDir", "NewChaseDir", "TryWalk" }));
}

TEST_F(MonsterMovementTest, AvoidingADropOffNeitherDrawsNorDropsTheTurnaround)
{
	AActor* actor = SpawnMonster();
	Enclose(actor, { DIR_EAST });
	actor->flags5 |= MF5_AVOIDINGDROPOFF;
	actor->movedir = DIR_WEST;
	P_DoNewChaseDir(actor, 100, 0);
	EXPECT_EQ(actor->movedir, DIR_EAST);
	EXPECT_EQ(actor->pos.X, 8);
	EXPECT_EQ(DrawNames(), (std::vector<std::string>{ "TryWalk" })) << "found at the first try";
}

TEST_F(MonsterMovementTest, RandomChaseDirDrawOrder)
{
	AActor* actor = SpawnMonster();
	// Only the turnaround open: the current-direction draw, the turn
	// draw, then the turnaround's two step-count draws; the second stays.
	Enclose(actor, { DIR_SOUTH });
	actor->movedir = DIR_NORTH;
	P_RandomChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_SOUTH);
	ASSERT_EQ(DrawNames(), (std::vector<std::string>{ "NewChaseDir", "NewChaseDir", "TryWalk", "NewChaseDir" }));
	EXPECT_EQ(actor->movecount, DrawLog[3].value & 15);
	EXPECT_EQ(actor->pos.Y, -8);

	// Nothing open, no old direction: the start of the sweep is drawn too.
	actor->SetOrigin(0, 0, actor->pos.Z, false);
	Enclose(actor);
	DrawLog.clear();
	actor->movedir = DIR_NONE;
	actor->movecount = 4;
	P_RandomChaseDir(actor);
	EXPECT_EQ(actor->movedir, DIR_NONE);
	EXPECT_EQ(DrawNames(), (std::vector<std::string>{ "NewChaseDir", "NewChaseDir", "NewChaseDir" }));
	EXPECT_EQ(actor->movecount, 4);
	EXPECT_EQ(actor->pos.Y, 0);
}

TEST_F(MonsterMovementTest, NewChaseDirWithoutTargetWalksRandomly)
{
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
	AActor* actor = SpawnMonster();
	AActor* target = SpawnMonster(300, 0);
	actor->target = target;
	const auto choose = [&] {
		actor->SetOrigin(0, 0, actor->pos.Z, false);
		actor->movedir = DIR_NONE;
		P_NewChaseDir(actor);
		return int(actor->movedir);
	};
	EXPECT_EQ(choose(), DIR_EAST);

	actor->flags4 |= MF4_FRIGHTENED;
	EXPECT_EQ(choose(), DIR_WEST);
	actor->flags6 |= MF6_NOFEAR;
	EXPECT_EQ(choose(), DIR_EAST);

	// A melee-only target nearby is avoided, with a strafe count.
	actor->flags4 &= ~MF4_FRIGHTENED;
	actor->flags6 &= ~MF6_NOFEAR;
	actor->flags3 |= MF3_AVOIDMELEE;
	target->meleerange = 64;
	target->SetOrigin(100, 0, target->pos.Z, false);
	actor->SetOrigin(0, 0, actor->pos.Z, false);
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
	Enclose(actor);
	actor->movedir = DIR_NORTH;
	actor->movecount = 5;
	actor->Angles.Yaw = DAngle::fromDeg(10.);
	A_Wander(actor, CHASE_STOPIFBLOCKED);
	EXPECT_EQ(actor->movedir, DIR_NORTH) << "blocked, the direction stays";
	EXPECT_DOUBLE_EQ(actor->Angles.Yaw.Degrees(), 45);
	EXPECT_EQ(actor->movecount, 4);
	EXPECT_TRUE(DrawLog.empty());
	EXPECT_EQ(actor->pos.Y, 0);

	// Without the flag a blocked wanderer picks a new way.
	Enclose(actor, { DIR_EAST });
	A_Wander(actor, 0);
	EXPECT_EQ(actor->movedir, DIR_EAST);

	// Reaction time holds it still; so does STANDSTILL.
	const TVector3<double> held = actor->pos;
	actor->reactiontime = 2;
	A_Wander(actor, 0);
	EXPECT_EQ(actor->reactiontime, 1);
	EXPECT_EQ(actor->pos.X, held.X);
	actor->reactiontime = 0;
	actor->flags4 |= MF4_STANDSTILL | MF4_INCOMBAT;
	A_Wander(actor, 0);
	EXPECT_EQ(actor->pos.X, held.X);
	EXPECT_EQ(actor->pos.Y, held.Y);
	EXPECT_FALSE(actor->flags4 & MF4_INCOMBAT);
}

// The hazard test of walking reads the ceiling mover over the walker: a
// crusher adds its direction.
TEST_F(MonsterMovementTest, TheHazardTestSeesCrushingCeilingsOverhead)
{
	AActor* actor = SpawnMonster();
	EXPECT_EQ(P_SectorDamageThreat(actor), 0);
	DCeiling* ceiling = CreateMover<DCeiling>(actor->Sector);
	ASSERT_NE(ceiling, nullptr);
	ASSERT_EQ(actor->Sector->ceilingdata, ceiling);
	ceiling->m_Direction = 1;
	EXPECT_EQ(P_SectorDamageThreat(actor), 0) << "a ceiling that does not crush";
	ceiling->m_Crush = 10;
	EXPECT_EQ(P_SectorDamageThreat(actor), 1) << "the crusher's direction";
	ceiling->m_Direction = 0;
	EXPECT_EQ(P_SectorDamageThreat(actor), 0) << "a crusher at rest";
	ceiling->Destroy();
}

TEST_F(MonsterMovementTest, BlockedByAUsableDoorLine)
{
	// Rebuilt: a door east of the walker, sector 1 between x = 28 and 60,
	// closed; its west face is a use line that raises it. A second use
	// line, open and in reach of the walker's step, raises another door
	// (sector 2) further away.
	map = std::make_unique<testsupport::LevelBuilder>();
	map->AddSector(0, 128);
	map->Box(-512, -512, 512, 512, 0);
	map->AddSector(0, 0);
	map->AddSector(0, 0);
	const int doorLine = map->AddLine(28, 64, 28, -64, 0, 1);
	map->AddLine(60, 64, 28, 64, 0, 1);
	map->AddLine(60, -64, 60, 64, 0, 1);
	map->AddLine(28, -64, 60, -64, 0, 1);
	const int switchLine = map->AddLine(20, -30, 20, -10, 0, 0);
	map->AddLine(232, 264, 200, 264, 0, 2);
	map->AddLine(232, 200, 232, 264, 0, 2);
	map->AddLine(200, 200, 232, 200, 0, 2);
	map->AddLine(200, 264, 200, 200, 0, 2);
	map->Finish();
	level = &map->level;
	::Level = level;
	level->tagManager.AddSectorTag(1, 5);
	level->tagManager.AddSectorTag(2, 6);
	level->tagManager.HashTags();
	line_t& door = level->lines[unsigned(doorLine)];
	line_t& other = level->lines[unsigned(switchLine)];
	for (line_t* line : { &door, &other })
	{
		line->special = 12;   // Door_Raise: the sectors of the tag, speed 16, wait 150
		line->args[0] = line == &door ? 5 : 6;
		line->args[1] = 16;
		line->args[2] = 150;
		line->activation = SPAC_Use | SPAC_MUse;
		line->flags |= ML_REPEAT_SPECIAL;
	}
	const auto DoorMoving = [&] { return level->sectors[1].ceilingdata != nullptr; };
	const auto OtherDoorMoving = [&] { return level->sectors[2].ceilingdata != nullptr; };

	AActor* actor = SpawnMonster(4, 0);
	actor->movedir = DIR_EAST;
	const bool withoutUse = P_SmartMove(actor);
	EXPECT_FALSE(withoutUse);
	EXPECT_EQ(actor->BlockingLine, &door);
	EXPECT_FALSE(DoorMoving());
	EXPECT_FALSE(OtherDoorMoving());
	EXPECT_EQ(actor->pos.X, 4);

	// A walker that triggers nothing leaves the door shut.
	actor->flags4 |= MF4_CANUSEWALLS;
	actor->flags6 |= MF6_NOTRIGGER;
	actor->movedir = DIR_EAST;
	EXPECT_FALSE(P_SmartMove(actor));
	EXPECT_FALSE(DoorMoving());
	EXPECT_FALSE(OtherDoorMoving());

	actor->flags6 &= ~MF6_NOTRIGGER;
	actor->movedir = DIR_EAST;
	DrawLog.clear();
	const bool moved = P_SmartMove(actor);
	EXPECT_TRUE(DoorMoving()) << "the walker opened the door in its way";
	EXPECT_TRUE(OtherDoorMoving()) << "and used the other line it reached";
	EXPECT_EQ(actor->movedir, DIR_NONE);
	EXPECT_EQ(actor->pos.X, 4);
	// Both the blocking door and another line: mask 3, bit 1 set, so it
	// mostly waits for the door.
	ASSERT_EQ(DrawNames(), (std::vector<std::string>{ "OpenDoor" }));
	EXPECT_EQ(moved, DrawLog[0].value < 203);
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
