// How monsters find targets: the noise flood through sectors, the
// visibility test and the search among other monsters.

#include "support/actor_fixtures.h"

#include <memory>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/world_links.h"
#include "support/level_builder.h"
#include "sight_rooms.h"

namespace
{

using testsupport::MonsterDraws;
using testsupport::RecordMonsterDraw;

// How far south-west of the rooms the yard lies.
constexpr double YARD = 2048;

class TargetAcquisitionTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		sighttest::MakeOpaque(Defaults(actor));
		map = std::make_unique<testsupport::LevelBuilder>();
		// Three rooms in a row behind sound-blocking lines, a closed
		// cupboard beside the first, and an open yard far from them.
		for (int i = 0; i < 3; i++)
		{
			map->AddSector(0, 128);
		}
		map->AddSector(0, 0);
		map->AddSector(0, 128);
		map->AddLine(0, 0, 0, 128, 0);
		map->AddLine(128, 0, 128, 128, 0, 1, 0x40);
		map->AddLine(256, 0, 256, 128, 1, 2, 0x40);
		map->AddLine(384, 128, 384, 0, 2);
		map->AddLine(0, 128, 128, 128, 0, 3);
		map->Box(-YARD - 512, -YARD - 512, -YARD + 512, -YARD + 512, 4);
		map->Finish();
		level = &map->level;
		::Level = level;
		SkillList.Push(FSkillInfo());
		skill = 0;
		monster = Derive("LookingMonster");
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 20;
		Defaults(monster)->health = 20;
		Defaults(monster)->meleerange = 44;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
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

	AActor* SpawnIn(int sector, double x, double y = 64)
	{
		AActor* actor = AActor::StaticSpawn(level, monster, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
		FLinkContext context;
		actor->UnlinkFromWorld(&context);
		actor->LinkToWorld(&context, false, &level->sectors[unsigned(sector)]);
		return actor;
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
};

TEST_F(TargetAcquisitionTest, NoiseCrossesOneSoundBlockingLine)
{
	AActor* shooter = SpawnIn(0, 64);
	AActor* near = SpawnIn(0, 100);
	AActor* beyond = SpawnIn(1, 200);
	AActor* behindSecond = SpawnIn(2, 300);
	P_NoiseAlert(shooter, shooter);
	EXPECT_EQ(near->LastHeard, shooter);
	EXPECT_EQ(beyond->LastHeard, shooter);
	EXPECT_EQ(behindSecond->LastHeard, nullptr);
	EXPECT_EQ(shooter->LastHeard, nullptr) << "the target does not hear itself";
	EXPECT_EQ(level->sectors[1].SoundTarget, shooter);
	EXPECT_EQ(level->sectors[1].soundtraversed, 2);
	EXPECT_EQ(level->sectors[2].SoundTarget, nullptr);
	EXPECT_EQ(level->sectors[3].SoundTarget, nullptr) << "a closed opening passes no sound";
	ASSERT_EQ(NoiseList.Size(), 2u);
	EXPECT_TRUE(MonsterDraws.empty());
}

TEST_F(TargetAcquisitionTest, MaximumDistanceLeavesFarMonstersUnalerted)
{
	AActor* shooter = SpawnIn(0, 20);
	AActor* near = SpawnIn(0, 100);
	AActor* far = SpawnIn(1, 240);
	P_NoiseAlert(shooter, shooter, false, 150);
	EXPECT_EQ(near->LastHeard, shooter);
	EXPECT_EQ(far->LastHeard, nullptr);
	EXPECT_EQ(level->sectors[1].SoundTarget, shooter);

	// A splash passes by actors that ignore splashes.
	AActor* deaf = SpawnIn(0, 110);
	deaf->flags4 |= MF4_NOSPLASHALERT;
	P_NoiseAlert(shooter, shooter, true);
	EXPECT_EQ(deaf->LastHeard, nullptr);
	EXPECT_EQ(far->LastHeard, shooter);

	// A player that is no target makes no noise at all.
	players[0].cheats = CF_NOTARGET;
	players[0].mo = near;
	near->player = &players[0];
	level->sectors[0].SoundTarget = nullptr;
	P_NoiseAlert(shooter, near);
	EXPECT_EQ(level->sectors[0].SoundTarget, nullptr);
	near->player = nullptr;
	players[0].mo = nullptr;
}

TEST_F(TargetAcquisitionTest, VisibilityFieldOfViewAndDistances)
{
	// In the open yard, where only the angles and distances decide.
	AActor* lookee = SpawnIn(4, 64 - YARD, 64 - YARD);
	lookee->Angles.Yaw = DAngle::fromDeg(0.);
	struct Case
	{
		double angle, distance;
		bool allaround;
		bool visible;
	};
	const Case cases[] = {
		{ 90, 100, false, true },
		{ 91, 100, false, false },
		{ 91, 60, false, true },   // within melee range + radius
		{ 180, 100, true, true },
		{ -90, 100, false, true },
	};
	AActor* other = SpawnIn(4, 64 - YARD, 64 - YARD);
	for (const Case& test : cases)
	{
		const DAngle angle = DAngle::fromDeg(test.angle);
		other->pos.X = 64 - YARD + test.distance * std::cos(angle.Radians());
		other->pos.Y = 64 - YARD + test.distance * std::sin(angle.Radians());
		EXPECT_EQ(P_IsVisible(lookee, other, test.allaround), test.visible) << test.angle << " at " << test.distance;
	}

	FLookExParams params;
	params.Fov = 90;
	params.MaxSeeDist = 50;
	other->pos.X = 64 - YARD + 60;
	other->pos.Y = 64 - YARD;
	EXPECT_FALSE(P_IsVisible(lookee, other, false, &params)) << "beyond the maximum";
	params.MaxSeeDist = 0;
	params.MinSeeDist = 70;
	EXPECT_FALSE(P_IsVisible(lookee, other, false, &params)) << "nearer than the minimum";
	other->flags8 |= MF8_MVISBLOCKED;
	EXPECT_FALSE(P_IsVisible(lookee, other, true));
	EXPECT_FALSE(P_IsVisible(lookee, nullptr, true));
}

TEST_F(TargetAcquisitionTest, LookForMonstersNeedsTheFirstPlayerAndGivesUpAfter64)
{
	AActor* actor = SpawnIn(0, 64);
	actor->Species = FName("Imp");
	AActor* stranger = SpawnIn(0, 80);
	stranger->Species = FName("Demon");
	// Without a first player there is nothing to see from: no draw.
	EXPECT_FALSE(P_LookForMonsters(actor));
	EXPECT_TRUE(MonsterDraws.empty());

	AActor* body = SpawnIn(0, 10);
	body->flags3 &= ~MF3_ISMONSTER;
	playeringame[0] = true;
	players[0].mo = body;
	EXPECT_TRUE(P_LookForMonsters(actor) || MonsterDraws[0].second < 16);
	MonsterDraws.clear();

	stranger->Destroy();
	for (int i = 0; i < 80; i++)
	{
		SpawnIn(0, 20 + i)->Species = FName("Imp");
	}
	SpawnIn(0, 110)->Species = FName("Demon");
	EXPECT_FALSE(P_LookForMonsters(actor));
	int counted = 0;
	for (const auto& draw : MonsterDraws)
	{
		EXPECT_EQ(draw.first, "LookForMonsters");
		counted += draw.second >= 16;
	}
	EXPECT_EQ(counted, 64);
	EXPECT_EQ(actor->target, nullptr);
	players[0].mo = nullptr;
}

}
