// The player, camera and world specials: player properties, cameras, the
// communicator, glass lines and force fields, on a kit level.
#include <gtest/gtest.h>

#include "level/level_locals.h"
#include "simulation/specials/actions/specials.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/world_state.h"

using namespace testsupport;

namespace
{

class PlayerSpecialsTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		kit = std::make_unique<LevelKit>();
		kit->map.room(0, 0, 512, 512);
		level = kit->Build();
		ASSERT_NE(level, nullptr);
		kit->SubsectorPerSector();
		savedConsolePlayer = consoleplayer;
		consoleplayer = 0;
		for (int i = 0; i < 2; i++)
		{
			playeringame[i] = true;
			pawns[i] = kit->Place(actor, 0, 100 + 100 * i, 100);
			pawns[i]->player = &players[i];
			players[i].mo = pawns[i];
			players[i].camera = pawns[i];
			players[i].cheats = 0;
		}
	}

	void TearDown() override
	{
		for (int i = 0; i < 2; i++)
		{
			playeringame[i] = false;
			players[i].mo = nullptr;
			players[i].camera = nullptr;
			players[i].cheats = 0;
		}
		consoleplayer = savedConsolePlayer;
		kit.reset();
		ActorWorld::TearDown();
	}

	int Run(int special, AActor* activator, std::array<int, 5> args, bool backSide = false, line_t* line = nullptr)
	{
		return P_ExecuteSpecial(level, special, line, activator, backSide, args[0], args[1], args[2], args[3],
			args[4]);
	}

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	AActor* pawns[2] = {};
	int savedConsolePlayer = 0;
};

}

TEST_F(PlayerSpecialsTest, CheatPropertiesAndFlight)
{
	// Flight acts but reports nothing, having no cheat bit of its own.
	EXPECT_EQ(Run(191, pawns[1], { 0, 1, 3, 0, 0 }), 0);
	EXPECT_TRUE(pawns[1]->flags2 & MF2_FLY);
	EXPECT_TRUE(pawns[1]->flags & MF_NOGRAVITY);
	EXPECT_TRUE(pawns[1]->flags7 & MF7_FLYCHEAT);
	EXPECT_FALSE(pawns[0]->flags2 & MF2_FLY);
	EXPECT_EQ(Run(191, pawns[1], { 0, 0, 3, 0, 0 }), 0);
	EXPECT_FALSE(pawns[1]->flags2 & MF2_FLY);
	EXPECT_FALSE(pawns[1]->flags7 & MF7_FLYCHEAT);

	const struct
	{
		int property;
		uint32_t mask;
	} cases[] = { { 0, 0x40 }, { 1, 0x8 }, { 19, 0x1 }, { 20, 0x40000001 }, { 21, 0x2 }, { 22, 0x2000000 } };
	for (const auto& c : cases)
	{
		// Who 1: every player.
		EXPECT_EQ(Run(191, nullptr, { 1, 1, c.property, 0, 0 }), 1) << c.property;
		EXPECT_EQ(players[0].cheats, c.mask) << c.property;
		EXPECT_EQ(players[1].cheats, c.mask) << c.property;
		EXPECT_EQ(Run(191, pawns[0], { 0, 0, c.property, 0, 0 }), 1) << c.property;
		EXPECT_EQ(players[0].cheats, 0u) << c.property;
		players[1].cheats = 0;
	}
	for (int property : { 13, 14 }) EXPECT_EQ(Run(191, pawns[0], { 0, 1, property, 0, 0 }), 0) << property;
	EXPECT_EQ(Run(191, pawns[0], { 0, 1, 23, 0, 0 }), 0) << "no such property";
	EXPECT_EQ(Run(191, nullptr, { 0, 1, 0, 0, 0 }), 0) << "no player to change";

	// The map may tie the two frozen properties together.
	level->forcedbcompatflags |= 0x40;
	EXPECT_EQ(Run(191, pawns[0], { 0, 1, 0, 0, 0 }), 1);
	EXPECT_EQ(players[0].cheats, 0x1040u);
}

TEST_F(PlayerSpecialsTest, FullMapOnlyForTheConsolePlayer)
{
	EXPECT_EQ(Run(191, pawns[1], { 0, 1, 9, 0, 0 }), 1);
	EXPECT_FALSE(level->flags2 & LEVEL2_ALLMAP) << "another machine's player";
	EXPECT_EQ(Run(191, pawns[0], { 0, 1, 9, 0, 0 }), 1);
	EXPECT_TRUE(level->flags2 & LEVEL2_ALLMAP);
	EXPECT_EQ(Run(191, pawns[0], { 0, 0, 9, 0, 0 }), 1);
	EXPECT_FALSE(level->flags2 & LEVEL2_ALLMAP);
}

TEST_F(PlayerSpecialsTest, CamerasChangeAndComeBack)
{
	AActor* camera = kit->Place(actor, 0, 300, 300);
	camera->SetTID(20);
	// The activator alone when it is a player and who is 0.
	EXPECT_EQ(Run(237, pawns[1], { 20, 0, 1, 0, 0 }), 1);
	EXPECT_EQ(players[1].camera, camera);
	EXPECT_EQ(players[1].cheats & 0x80, 0x80u) << "reverts when the camera goes";
	EXPECT_EQ(players[0].camera, pawns[0]);
	EXPECT_EQ(Run(237, nullptr, { 20, 0, 0, 0, 0 }), 1);
	EXPECT_EQ(players[0].camera, camera);
	// Tid 0 without an activator gives every player its own view back.
	EXPECT_EQ(Run(237, nullptr, { 0, 0, 0, 0, 0 }), 1);
	EXPECT_EQ(players[0].camera, pawns[0]);
	EXPECT_EQ(players[1].camera, pawns[1]);
	EXPECT_EQ(players[1].cheats & 0x80, 0u);
}

TEST_F(PlayerSpecialsTest, CommunicatorNeedsTheItemAndTheFrontSide)
{
	PClassActor* communicator = Derive("Communicator");
	EXPECT_EQ(Run(174, pawns[1], { 3, 0, 0, 1, 0 }), 0) << "no communicator";
	AActor* item = kit->Place(communicator, 0, 10, 10);
	pawns[1]->Inv = item;
	EXPECT_EQ(Run(174, pawns[1], { 3, 1, 0, 1, 0 }, true), 0) << "front only, used from the back";
	EXPECT_EQ(Run(174, pawns[1], { 3, 1, 0, 1, 0 }, false), 1);
	EXPECT_EQ(Run(174, pawns[1], { 3, 0, 0, 1, 0 }, true), 1);
	EXPECT_EQ(Run(174, nullptr, { 3, 0, 0, 1, 0 }), 0);
	pawns[1]->Inv = nullptr;
}

TEST_F(PlayerSpecialsTest, GlassWithoutSwitchTextureOnlyStopsBlocking)
{
	line_t* line = kit->Line(0);
	line->flags |= 0x1 | 0x8000;
	line->special = 49;
	EXPECT_EQ(Run(49, pawns[0], { 0, 0, 0, 0, 0 }, false, line), 0);
	EXPECT_EQ(line->flags & (0x1 | 0x8000), 0u);
	EXPECT_EQ(line->special, 0);
}

TEST_F(PlayerSpecialsTest, ForceFieldsHurtPushBackAndClear)
{
	pawns[0]->health = 100;
	pawns[0]->flags |= MF_SHOOTABLE;
	pawns[0]->Angles.Yaw = DAngle::fromDeg(0);
	EXPECT_EQ(Run(33, pawns[0], { 0, 0, 0, 0, 0 }), 1);
	EXPECT_DOUBLE_EQ(pawns[0]->Vel.X, -7.8125);
	EXPECT_EQ(Run(33, nullptr, { 0, 0, 0, 0, 0 }), 1);
	// The kit's only sector has no tag: tag 0 finds it, another tag nothing.
	EXPECT_EQ(Run(34, nullptr, { 0, 0, 0, 0, 0 }), 1);
	EXPECT_EQ(Run(34, nullptr, { 77, 0, 0, 0, 0 }), 0);
}
