// Doors: their cycle of opening, waiting and closing, the manual door's
// reversals, the door specials' conversions, and a door of freedoom's MAP01.
#include <gtest/gtest.h>

#include <climits>

#include "world/player.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/doors.h"
#include "textures/texture_animator.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

class DoorTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	// A hall (sector 0) and a closed door (sector 1) behind a two-sided
	// line facing the hall; tag 0 uses the line's back sector.
	FLevelLocals* Hall(int doorTag = 0)
	{
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		kit->map.sectors[1].ceiling = 0;
		kit->map.sectors[1].tag = int16_t(doorTag);
		FLevelLocals* level = kit->Build();
		for (line_t& line : level->lines)
		{
			if (line.backsector == kit->Sector(1)) doorLine = &line;
		}
		return level;
	}

	DDoor* Door() { return static_cast<DDoor*>(kit->Sector(1)->ceilingdata); }
	double DoorHeight() { return kit->Sector(1)->ceilingplane.D; }

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, AActor* activator = nullptr)
	{
		return P_ExecuteSpecial(kit->level.get(), special, doorLine, activator, false, a0, a1, a2, a3, a4);
	}

	std::unique_ptr<LevelKit> kit;
	line_t* doorLine = nullptr;
};

}

TEST_F(DoorTest, RaiseOpensWaitsAndCloses)
{
	ASSERT_NE(Hall(), nullptr);
	EXPECT_EQ(Run(12, 0, 16, 10), 1);
	DDoor* door = Door();
	ASSERT_NE(door, nullptr);
	EXPECT_EQ(door->m_TopDist, 124) << "4 below the lowest neighbouring ceiling";
	EXPECT_EQ(door->m_Speed, 2);
	ASSERT_EQ(KitCalls.Count("sequence"), 1u);
	EXPECT_EQ(KitCalls.Named("sequence")[0].args, (std::vector<std::string>{ "start", "1", "2", "DoorNormal", "0" }));
	kit->RunTics(62);
	EXPECT_EQ(DoorHeight(), 124);
	EXPECT_EQ(door->m_Direction, 0) << "waiting at the top";
	kit->RunTics(10);
	EXPECT_EQ(door->m_Direction, -1);
	kit->RunTics(62);
	EXPECT_EQ(DoorHeight(), 0);
	EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr) << "closed and gone";
}

TEST_F(DoorTest, ManualRaiseReversesAndClosesForPlayers)
{
	ASSERT_NE(Hall(), nullptr);
	AActor* user = kit->Place(actor, 0, 64, 64);
	ASSERT_NE(user, nullptr);
	player_t player;
	user->player = &player;
	EXPECT_EQ(Run(12, 0, 64, 100, 0, 0, user), 1);
	DDoor* door = Door();
	kit->RunTics(20);
	EXPECT_EQ(door->m_Direction, 0);
	// Used while open and waiting: it closes at once.
	EXPECT_EQ(Run(12, 0, 64, 100, 0, 0, user), 1);
	EXPECT_EQ(door->m_Direction, -1);
	kit->RunTics(2);
	// Used while closing: back up, and the use reports nothing done.
	EXPECT_EQ(Run(12, 0, 64, 100, 0, 0, user), 0);
	EXPECT_EQ(door->m_Direction, 1);
	kit->RunTics(5);
	// Walked into: it stays open.
	doorLine->activation = 0x210;
	EXPECT_EQ(Run(12, 0, 64, 100, 0, 0, user), 0);
	EXPECT_EQ(door->m_Direction, 0);
	// A monster does not close it either.
	doorLine->activation = 0;
	user->player = nullptr;
	EXPECT_EQ(Run(12, 0, 64, 100, 0, 0, user), 0);
	EXPECT_EQ(door->m_Direction, 0);
}

TEST_F(DoorTest, SpecialConversions)
{
	// Door_CloseWaitOpen: delays in octics; one longer than an int of tics
	// (a script's or map's argument) waits as long as an int can.
	for (const auto& [octics, tics] : { std::pair{ 8, 35 }, std::pair{ 1, 4 }, std::pair{ INT_MAX, INT_MAX },
			 std::pair{ 61356676, 268435457 } })
	{
		ASSERT_NE(Hall(), nullptr);
		kit->Sector(1)->ceilingplane.D = 124;
		EXPECT_EQ(Run(249, 0, 64, octics), 1);
		EXPECT_EQ(Door()->m_TopWait, tics) << octics;
		EXPECT_EQ(Door()->m_TopDist, 124);
	}
	// Door_LockedRaise without a delay opens and stays.
	ASSERT_NE(Hall(), nullptr);
	EXPECT_EQ(Run(13, 0, 64, 0, 0), 1);
	EXPECT_EQ(Door()->m_Type, DDoor::doorOpen);
	kit->RunTics(20);
	EXPECT_EQ(DoorHeight(), 124);
	EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr);
	// Generic_Door: kind 4 does nothing; 0x80 takes the back sector and
	// lights the sectors tagged by the first argument.
	ASSERT_NE(Hall(), nullptr);
	EXPECT_EQ(Run(202, 5, 16, 4, 8), 0);
	EXPECT_EQ(Door(), nullptr);
	EXPECT_EQ(Run(202, 5, 16, 0x80, 8), 1);
	ASSERT_NE(Door(), nullptr);
	EXPECT_EQ(Door()->m_Type, DDoor::doorRaise);
	EXPECT_EQ(Door()->m_LightTag, 5);
	EXPECT_EQ(Door()->m_TopWait, 35);
	// The level's compat_nodoorlight drops the light tag.
	ASSERT_NE(Hall(), nullptr);
	kit->level->i_compatflags = 0x200;
	EXPECT_EQ(Run(11, 0, 16, 5), 1);
	EXPECT_EQ(Door()->m_LightTag, 0);
}

TEST_F(DoorTest, TaggedDoorsAndBadStarts)
{
	ASSERT_NE(Hall(7), nullptr);
	EXPECT_EQ(Run(11, 7, 16), 1);
	EXPECT_NE(Door(), nullptr);
	EXPECT_EQ(Run(11, 7, 16), 0) << "the ceiling is busy";
	EXPECT_EQ(Run(11, 99, 16), 0) << "no sector has the tag";
	// A manual door on a one-sided line.
	line_t* wall = kit->Line(0);
	ASSERT_EQ(wall->backsector, nullptr);
	EXPECT_EQ(P_ExecuteSpecial(kit->level.get(), 11, wall, nullptr, false, 0, 16, 0, 0, 0), 0);
	EXPECT_EQ(P_ExecuteSpecial(kit->level.get(), 11, nullptr, nullptr, false, 0, 16, 0, 0, 0), 0);
}

TEST_F(DoorTest, LightsFollowTheDoor)
{
	ASSERT_NE(Hall(), nullptr);
	kit->level->tagManager.AddSectorTag(2, 3);
	kit->level->tagManager.HashTags();
	kit->Sector(0)->lightlevel = 200;
	kit->Sector(1)->lightlevel = 100;
	kit->Sector(2)->lightlevel = 40;
	EXPECT_EQ(Run(11, 0, 8, 3), 1);
	kit->RunTics(62);
	const int halfway = kit->Sector(2)->lightlevel;
	EXPECT_GT(halfway, 40) << "part way toward its brightest neighbour";
	EXPECT_LT(halfway, 100);
	kit->RunTics(62);
	EXPECT_EQ(kit->Sector(2)->lightlevel, 100) << "open: the brightest neighbour's light";
}

TEST_F(DoorTest, FreedoomMap01DoorOpens)
{
	kit = std::make_unique<LevelKit>();
	FLevelLocals* level = kit->LoadFreedoom("freedoom2.wad", "MAP01");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	ASSERT_GT(level->lines.Size(), 145u);
	AActor* user = kit->Place(actor, 0, level->sectors[0].centerspot.X, level->sectors[0].centerspot.Y);
	player_t player;
	user->player = &player;
	line_t* line = kit->Line(145);
	EXPECT_EQ(P_ExecuteSpecial(level, 11, line, user, false, 0, 16, 0, 0, 0), 1);
	sector_t* door = kit->Sector(195);
	ASSERT_NE(door->ceilingdata, nullptr);
	EXPECT_EQ(door->ceilingdata->GetClass(), RUNTIME_CLASS(DDoor));
	const auto sequences = KitCalls.Named("sequence");
	ASSERT_EQ(sequences.size(), 1u);
	EXPECT_EQ(sequences[0].args, (std::vector<std::string>{ "start", "195", "2", "DoorNormal", "0" }));
	const double start = door->ceilingplane.D;
	const auto* opening = static_cast<DDoor*>(door->ceilingdata);
	EXPECT_EQ(opening->m_TopDist, -4) << start << " " << opening->m_Speed << " " << opening->m_Direction;
	for (int tic = 1; tic <= 30 && door->ceilingdata != nullptr; tic++)
	{
		kit->RunTics(1);
		SCOPED_TRACE(tic);
	}
	EXPECT_EQ(door->ceilingplane.D, -4) << "lowest neighbouring ceiling 0, minus 4; from " << start;
	EXPECT_EQ(door->ceilingdata, nullptr);
	user->player = nullptr;
}

namespace
{

// A sliding door of three frames, made by hand: no texture table here.
class SlidingDoorTest : public DoorTest
{
protected:
	void SetUp() override
	{
		DoorTest::SetUp();
		frames[0] = FTextureID(11);
		frames[1] = FTextureID(12);
		frames[2] = FTextureID(13);
		anim.BaseTexture = FTextureID(11);
		anim.TextureFrames = frames;
		anim.NumTextureFrames = 3;
	}

	DAnimatedDoor* Start(int delay)
	{
		EXPECT_NE(Hall(), nullptr);
		return CreateMover<DAnimatedDoor>(kit->Sector(1), doorLine, 2, delay, &anim, DAnimatedDoor::adOpenClose);
	}

	FTextureID Middle() const { return doorLine->sidedef[0]->textures[side_t::mid].texture; }

	FTextureID frames[3];
	FDoorAnimation anim;
};

}

TEST_F(SlidingDoorTest, OpensAtOnceAndPlaysItsFramesWhileTheLineBlocks)
{
	DAnimatedDoor* door = Start(0);
	ASSERT_NE(door, nullptr);
	EXPECT_EQ(DoorHeight(), 64) << "an untextured door is 64 high";
	EXPECT_NE(doorLine->flags & ML_BLOCKING, 0u);
	// A timer of 2 waits three tics per frame.
	kit->RunTics(3);
	EXPECT_EQ(Middle(), FTextureID(12));
	kit->RunTics(3);
	EXPECT_EQ(Middle(), FTextureID(13));
	kit->RunTics(3);
	EXPECT_EQ(doorLine->flags & ML_BLOCKING, 0u);
	EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr) << "without a delay the door stays open";
	EXPECT_EQ(DoorHeight(), 64);
}

TEST_F(SlidingDoorTest, ClosesBackwardsAfterItsDelay)
{
	DAnimatedDoor* door = Start(4);
	ASSERT_NE(door, nullptr);
	kit->RunTics(9);
	EXPECT_EQ(door->m_Status, DAnimatedDoor::HeldOpen);
	kit->RunTics(5);
	EXPECT_EQ(door->m_Status, DAnimatedDoor::Closing);
	EXPECT_NE(doorLine->flags & ML_BLOCKING, 0u);
	kit->RunTics(9);
	EXPECT_EQ(Middle(), FTextureID(11)) << "the frames run backwards";
	EXPECT_EQ(DoorHeight(), 64);
	kit->RunTics(3);
	EXPECT_EQ(DoorHeight(), 0);
	EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr);
	EXPECT_EQ(doorLine->flags & ML_BLOCKING, 0u) << "the line did not block before the door";
}

TEST_F(SlidingDoorTest, TimersOfTheLeastIntWaitForGood)
{
	// A script's speed and delay go to the door as they are: a timer of
	// INT_MIN counts down to nowhere and stops there.
	ASSERT_NE(Hall(), nullptr);
	DAnimatedDoor* door = CreateMover<DAnimatedDoor>(kit->Sector(1), doorLine, INT_MIN, INT_MIN, &anim,
		DAnimatedDoor::adOpenClose);
	ASSERT_NE(door, nullptr);
	kit->RunTics(3);
	EXPECT_EQ(door->m_Timer, INT_MIN);
	EXPECT_EQ(door->m_Status, DAnimatedDoor::Opening);
	EXPECT_EQ(door->m_Frame, 0);
}

TEST_F(SlidingDoorTest, BadStartsAndDamagedSavesEndQuietly)
{
	ASSERT_NE(Hall(), nullptr);
	FLevelLocals* level = kit->level.get();
	EXPECT_FALSE(EV_SlidingDoor(level, nullptr, nullptr, 0, 2, 4, DAnimatedDoor::adOpenClose));
	line_t* oneSided = nullptr;
	for (line_t& line : level->lines)
	{
		if (line.backsector == nullptr) oneSided = &line;
	}
	ASSERT_NE(oneSided, nullptr);
	EXPECT_FALSE(EV_SlidingDoor(level, oneSided, nullptr, 0, 2, 4, DAnimatedDoor::adOpenClose));
	EXPECT_FALSE(EV_SlidingDoor(level, doorLine, nullptr, 0, 2, 4, DAnimatedDoor::adOpenClose))
		<< "no definition for the line's texture";
	EXPECT_EQ(Run(14, 0, 2, 4), 0);

	DAnimatedDoor* door = CreateMover<DAnimatedDoor>(kit->Sector(1), doorLine, 2, 4, &anim, DAnimatedDoor::adOpenClose);
	ASSERT_NE(door, nullptr);
	door->m_DoorAnim = nullptr;
	kit->RunTics(1);
	EXPECT_NE(door->Flags & FlagDestroyed, 0u) << "a door without its definition ends";
	EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr);
}
