// The use key: the walk ahead of the user that presses usable lines, passes
// open doorways and stops at walls; puzzle items offered to what lies ahead;
// talking to the talker a player faces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/puzzle_items.h"
#include "simulation/actors/talking.h"
#include "simulation/movement/use_lines.h"
#include "simulation/movement/view_offset.h"
#include "world/viewpoint.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "simulation/specials/movers/doors.h"
#include "support/sound_table.h"
#include "specials_support.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

class UseLinesTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		if (user != nullptr) user->player = nullptr;
		kit.reset();
		ActorWorld::TearDown();
	}

	// Rooms 0, 1 and 2 in a row, 128 wide, each line joining two rooms
	// facing the earlier one; closed: the rooms whose ceiling is down.
	FLevelLocals* Rooms(std::initializer_list<int> closed)
	{
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128, 0, {}, true);
		for (int room : closed) kit->map.sectors[size_t(room)].ceiling = 0;
		FLevelLocals* level = kit->Build();
		// Points find their rooms, so that actors link into the blockmap.
		ChainNodes(*kit, 3, 128);
		user = kit->Place(actor, 0, 100, 64);
		user->player = &player;
		return level;
	}

	// The line whose back is the room.
	line_t* Into(int room)
	{
		for (line_t& line : kit->level->lines)
		{
			if (line.backsector == kit->Sector(room)) return &line;
		}
		return nullptr;
	}

	bool Use(double reach, bool& foundline)
	{
		foundline = false;
		return P_UseTraverse(user, DVector2(100, 64), DVector2(100 + reach, 64), foundline);
	}

	std::unique_ptr<LevelKit> kit;
	AActor* user = nullptr;
	player_t player;
};

}

TEST_F(UseLinesTest, AUsableLineAheadIsPressed)
{
	ASSERT_NE(Rooms({ 1 }), nullptr);
	line_t* door = Into(1);
	ASSERT_NE(door, nullptr);
	door->special = 11;
	door->args[1] = 16;
	door->activation = SPAC_Use;
	bool foundline;
	EXPECT_TRUE(Use(64, foundline));
	EXPECT_FALSE(foundline);
	EXPECT_NE(dynamic_cast<DDoor*>(kit->Sector(1)->ceilingdata), nullptr) << "the door behind the line opens";
	EXPECT_FALSE(Use(16, foundline)) << "out of reach nothing is met";
}

TEST_F(UseLinesTest, AUseGoesThroughAnOpenDoorwayToTheSwitchBehind)
{
	ASSERT_NE(Rooms({ 2 }), nullptr);
	line_t* door = Into(2);
	door->special = 11;
	door->args[1] = 16;
	door->activation = SPAC_Use;
	bool foundline;
	EXPECT_TRUE(Use(200, foundline));
	EXPECT_TRUE(foundline) << "the open doorway was passed";
	EXPECT_NE(kit->Sector(2)->ceilingdata, nullptr);
}

TEST_F(UseLinesTest, BackOnlyLinesAndWalls)
{
	ASSERT_NE(Rooms({}), nullptr);
	line_t* line = Into(1);
	line->special = 11;
	line->args[1] = 16;
	line->activation = SPAC_UseBack;
	bool foundline;
	// From the front the line is a plain open line: passed, nothing run.
	EXPECT_FALSE(Use(64, foundline));
	EXPECT_TRUE(foundline);
	EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr);
	// Used from behind it runs.
	user->pos = TVector3<double>(150, 64, 0);
	EXPECT_TRUE(P_UseTraverse(user, DVector2(150, 64), DVector2(100, 64), foundline));
	EXPECT_NE(kit->Sector(1)->ceilingdata, nullptr);

	// No way ahead: the far wall of the last room; an open line is a way.
	EXPECT_TRUE(P_NoWayTraverse(user, DVector2(350, 64), DVector2(420, 64)));
	EXPECT_FALSE(P_NoWayTraverse(user, DVector2(200, 64), DVector2(300, 64)));
}

TEST_F(UseLinesTest, UseBlockingStopsAtASpecialLineThatCannotBeUsedFromThisSide)
{
	struct Heard
	{
		int channel;
		float volume, attenuation;
	};
	static std::vector<Heard> heard;
	heard.clear();
	testsupport::DefineSound("*usefail");
	SoundStarted = [](AActor*, const TVector3<double>*, int channel, FSoundID sound, float volume, float attenuation) {
		if (sound == FSoundID(GlobalSoundEngine->FindSound("*usefail"))) heard.push_back({ channel, volume, attenuation });
	};
	ASSERT_NE(Rooms({}), nullptr);
	line_t* line = Into(1);
	line->special = 11;
	line->args[1] = 16;
	line->activation = SPAC_UseBack;
	bool foundline;
	EXPECT_FALSE(Use(64, foundline)) << "passed as a plain line";
	EXPECT_TRUE(heard.empty());
	kit->level->i_compatflags |= 0x100;
	EXPECT_TRUE(Use(64, foundline)) << "stopped there";
	EXPECT_EQ(kit->Sector(1)->ceilingdata, nullptr) << "and nothing ran";
	ASSERT_EQ(heard.size(), 1u);
	EXPECT_EQ(heard[0].channel, CHAN_VOICE);
	EXPECT_FLOAT_EQ(heard[0].volume, 1.f);
	EXPECT_FLOAT_EQ(heard[0].attenuation, 1.001f);
	SoundStarted = nullptr;
}

TEST_F(UseLinesTest, APuzzleLineTakesItsItemFromTheFrontOnly)
{
	ASSERT_NE(Rooms({}), nullptr);
	line_t* lock = Into(1);
	lock->special = 129;
	lock->args[0] = 3;
	lock->args[1] = 7;
	EXPECT_FALSE(P_UsePuzzleItem(user, 2)) << "another item";
	EXPECT_EQ(lock->special, 129);
	// From behind, facing it, the line does nothing.
	user->pos = TVector3<double>(150, 64, 0);
	user->Angles.Yaw = DAngle::fromDeg(180.);
	EXPECT_FALSE(P_UsePuzzleItem(user, 3));
	EXPECT_EQ(lock->special, 129);
	user->pos = TVector3<double>(100, 64, 0);
	user->Angles.Yaw = DAngle::fromDeg(0.);
	EXPECT_TRUE(P_UsePuzzleItem(user, 3));
	EXPECT_EQ(lock->special, 0) << "the item is taken once";
	EXPECT_FALSE(P_UsePuzzleItem(user, 3));
}

TEST_F(UseLinesTest, APuzzleActorAheadTakesItsItemAndAWallEndsTheSearch)
{
	ASSERT_NE(Rooms({ 1 }), nullptr);
	AActor* statue = kit->Place(actor, 0, 120, 64);
	statue->radius = 4;
	statue->special = 129;
	statue->args[0] = 5;
	EXPECT_TRUE(P_UsePuzzleItem(user, 5));
	EXPECT_EQ(statue->special, 0);
	// The closed room's wall stops the item before anything behind it.
	AActor* hidden = kit->Place(actor, 1, 150, 64);
	hidden->radius = 4;
	hidden->special = 129;
	hidden->args[0] = 5;
	EXPECT_FALSE(P_UsePuzzleItem(user, 5));
	EXPECT_EQ(hidden->special, 129);
}

TEST_F(UseLinesTest, APlayerTalksToTheTalkerItFacesUnlessItFights)
{
	ASSERT_NE(Rooms({}), nullptr);
	FStrifeDialogueNode page;
	const auto talker = [&](double angle, double distance) {
		const double radians = angle * 3.14159265358979323846 / 180;
		AActor* npc = kit->Place(actor, 0, 100 + distance * std::cos(radians), 64 + distance * std::sin(radians));
		npc->radius = 8;
		npc->Height = 56;
		npc->health = 100;
		npc->Conversation = &page;
		return npc;
	};
	user->Height = 56;
	// Straight ahead the line passes beside it; 5.625 degrees off it is found.
	AActor* npc = talker(-5.625, 100);
	EXPECT_TRUE(P_TalkFacing(user));
	EXPECT_EQ(player.ConversationNPC.Get(), npc);
	EXPECT_EQ(player.ConversationPC.Get(), user);
	EXPECT_TRUE(npc->flags5 & MF5_INCONVERSATION);
	EXPECT_NEAR(npc->Angles.Yaw.Normalized180().Degrees(), 180 - 5.625, 1e-6) << "it turns to the player";

	// A fighting talker in the way answers nothing, and the search ends
	// there rather than going on to the talker beside it.
	player.ConversationNPC = nullptr;
	AActor* fighter = talker(0, 60);
	fighter->flags4 |= MF4_INCOMBAT;
	EXPECT_FALSE(P_TalkFacing(user));
	EXPECT_EQ(player.ConversationNPC.Get(), nullptr);

	EXPECT_FALSE(CanTalk(fighter));
	EXPECT_TRUE(CanTalk(npc));
	npc->health = 0;
	EXPECT_FALSE(CanTalk(npc)) << "the dead do not talk";
}

TEST_F(UseLinesTest, TalkAndSpecialNativesNameTheirNullArguments)
{
	ASSERT_NE(Rooms({}), nullptr);
	const struct
	{
		const char* native;
		const char* argument;
	} cases[] = { { "StartConversation", "player" }, { "ActivateSpecial", "activator" } };
	for (const auto& c : cases)
	{
		const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", c.native);
		ASSERT_NE(record, nullptr) << c.native;
		VMValue args[4] = { VMValue(user), VMValue(static_cast<DObject*>(nullptr)), VMValue(1), VMValue(1) };
		try
		{
			record->Entry(args, 4, nullptr, 0);
			ADD_FAILURE() << c.native;
		}
		catch (CVMAbortException& error)
		{
			EXPECT_NE(std::string(error.GetMessage()).find(c.argument), std::string::npos) << error.GetMessage();
		}
	}
	const NativeFunctionRecord* has = actortest::FindNativeRecord("AActor", "HasConversation");
	ASSERT_NE(has, nullptr);
	FStrifeDialogueNode page;
	user->Conversation = &page;
	int answer = 0;
	VMValue self[1] = { VMValue(user) };
	VMReturn ret(&answer);
	has->Entry(self, 1, &ret, 1);
	EXPECT_EQ(answer, 1);
	user->Conversation = nullptr;
}

TEST_F(UseLinesTest, AViewOffsetStopsShortOfTheWallItMeets)
{
	ASSERT_NE(Rooms({ 1 }), nullptr);
	const struct
	{
		double startX, distance, endX;
	} cases[] = {
		{ 100, 100, 123 },  // the closed room's wall at 128, 5 units off it
		{ 100, 10, 110 },   // nothing met: the whole distance
		{ 126, 100, 126 },  // nearer than 5: back to where the trace began
	};
	for (const auto& c : cases)
	{
		FRenderViewpoint view;
		view.Level = kit->level.get();
		view.ViewSector = kit->Sector(0);
		view.Pos = TVector3<double>(c.startX, 64, 32);
		R_OffsetView(view, TVector3<double>(1, 0, 0), c.distance);
		EXPECT_NEAR(view.Pos.X, c.endX, 1e-6) << c.startX << " " << c.distance;
		EXPECT_NEAR(view.Pos.Y, 64, 1e-6);
		EXPECT_EQ(view.ViewSector, kit->Sector(0));
		EXPECT_NEAR(view.Angles.Yaw.Degrees(), 0, 1e-6) << "no portal turned the view";
	}
}
