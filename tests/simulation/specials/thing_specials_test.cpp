// The thing specials: thrust, stopping, activation, translations, ids and
// specials, hatred, goals, damage and healing, destruction and the
// conversations of things, on a kit level.
#include <gtest/gtest.h>

#include "level/level_locals.h"
#include "simulation/specials/actions/specials.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"

using namespace testsupport;

namespace
{

class ThingSpecialsTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		monster = Derive("ThingSpecialMonster");
		Defaults(monster)->flags |= MF_SHOOTABLE;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		Defaults(monster)->health = 50;
		Defaults(monster)->Translation = 0x10003;
		kit = std::make_unique<LevelKit>();
		kit->map.room(0, 0, 512, 512);
		level = kit->Build();
		ASSERT_NE(level, nullptr);
		kit->SubsectorPerSector();
	}

	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	AActor* Monster(int tid, double x = 128, double y = 128)
	{
		AActor* thing = kit->Place(monster, 0, x, y);
		thing->health = 50;
		if (tid != 0) thing->SetTID(tid);
		return thing;
	}

	int Run(int special, AActor* activator, std::array<int, 5> args, bool backSide = false)
	{
		return P_ExecuteSpecial(level, special, nullptr, activator, backSide, args[0], args[1], args[2], args[3],
			args[4]);
	}

	PClassActor* monster = nullptr;
	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
};

}

TEST_F(ThingSpecialsTest, ThrustIsClampedUnlessAskedNotTo)
{
	AActor* pushed = Monster(0);
	// Force 100 along byte angle 32 (45 degrees) would be 70 on each axis.
	EXPECT_EQ(Run(72, pushed, { 32, 100, 0, 0, 0 }), 1);
	EXPECT_DOUBLE_EQ(pushed->Vel.X, 30);
	EXPECT_DOUBLE_EQ(pushed->Vel.Y, 30);
	pushed->Vel = TVector3<double>(0, 0, 0);
	EXPECT_EQ(Run(72, pushed, { 0, 100, 1, 0, 0 }), 1);
	EXPECT_DOUBLE_EQ(pushed->Vel.X, 100);

	// By tid every actor of the tid is pushed; without a tid nor activator,
	// nothing; Hexen's maps push nobody from the back side.
	AActor* first = Monster(7);
	AActor* second = Monster(7, 200, 200);
	EXPECT_EQ(Run(72, nullptr, { 64, 10, 0, 7, 0 }), 1);
	EXPECT_NEAR(first->Vel.Y, 10, 1e-9);
	EXPECT_NEAR(second->Vel.Y, 10, 1e-9);
	EXPECT_EQ(Run(72, nullptr, { 0, 10, 0, 0, 0 }), 0);
	level->flags2 |= LEVEL2_HEXENHACK;
	pushed->Vel = TVector3<double>(0, 0, 0);
	EXPECT_EQ(Run(72, pushed, { 0, 10, 0, 0, 0 }, true), 0);
	EXPECT_EQ(pushed->Vel.X, 0);

	// Vertical thrust: a quarter of the speed, down when asked, added when
	// asked.
	EXPECT_EQ(Run(128, pushed, { 0, 8, 1, 0, 0 }), 1);
	EXPECT_EQ(pushed->Vel.Z, -2);
	EXPECT_EQ(Run(128, pushed, { 0, 8, 0, 1, 0 }), 1);
	EXPECT_EQ(pushed->Vel.Z, 0);
	EXPECT_EQ(Run(128, nullptr, { 0, 8, 0, 0, 0 }), 0);
}

TEST_F(ThingSpecialsTest, ActivationFlagsSwitchBetweenActivateAndDeactivate)
{
	AActor* thing = Monster(3);
	thing->activationtype = 0x100 | 0x400;
	EXPECT_EQ(Run(130, nullptr, { 3, 0, 0, 0, 0 }), 1);
	EXPECT_EQ(thing->activationtype, 0x200 | 0x400);
	EXPECT_EQ(Run(131, nullptr, { 3, 0, 0, 0, 0 }), 1);
	EXPECT_EQ(thing->activationtype, 0x100 | 0x400);
	// Without the switch bit the used bit only goes.
	thing->activationtype = 0x100;
	EXPECT_EQ(Run(130, nullptr, { 3, 0, 0, 0, 0 }), 1);
	EXPECT_EQ(thing->activationtype, 0);
	// A tid nobody has, and tid 0 without an activator, find nothing.
	EXPECT_EQ(Run(130, nullptr, { 99, 0, 0, 0, 0 }), 0);
	EXPECT_EQ(Run(131, nullptr, { 0, 0, 0, 0, 0 }), 0);
	EXPECT_EQ(Run(131, thing, { 0, 0, 0, 0, 0 }), 1);
}

TEST_F(ThingSpecialsTest, TranslationsByNumber)
{
	AActor* activator = Monster(0);
	activator->Translation = 0x20005;
	AActor* thing = Monster(4);
	const struct
	{
		int argument;
		uint32_t expected;
	} cases[] = {
		{ 5, 0x40004 },        // level translation 5 is table entry 4
		{ 65534, 0x4FFFD },
		{ 0x100007, 0x30007 }, // the ice translation
		{ -1, 0x20005 },       // the activator's own
		{ 0, 0x10003 },        // the class's
		{ 65535, 0x10003 },    // out of range: the class's
	};
	for (const auto& c : cases)
	{
		thing->Translation = 0x12345;
		EXPECT_EQ(Run(180, activator, { 4, c.argument, 0, 0, 0 }), 1) << c.argument;
		EXPECT_EQ(thing->Translation, c.expected) << c.argument;
	}
	EXPECT_EQ(Run(180, nullptr, { 0, 5, 0, 0, 0 }), 0) << "nobody to change";
}

TEST_F(ThingSpecialsTest, StopIdsSpecialsAndRemoval)
{
	AActor* pawn = Monster(0);
	player_t player;
	pawn->player = &player;
	player.mo = pawn;
	pawn->Vel = TVector3<double>(1, 2, 3);
	player.Vel = TVector2<double>(4, 5);
	EXPECT_EQ(Run(19, pawn, { 0, 0, 0, 0, 0 }), 1);
	EXPECT_TRUE(pawn->Vel.isZero());
	EXPECT_EQ(player.Vel.X, 0);
	EXPECT_EQ(player.Vel.Y, 0);
	EXPECT_EQ(Run(19, nullptr, { 12, 0, 0, 0, 0 }), 0) << "nobody of that tid";
	pawn->player = nullptr;

	AActor* a = Monster(5);
	AActor* b = Monster(5);
	EXPECT_EQ(Run(127, nullptr, { 5, 80, 1, 2, 3 }), 1);
	for (AActor* thing : { a, b })
	{
		EXPECT_EQ(thing->special, 80);
		EXPECT_EQ(thing->args[0], 1);
		EXPECT_EQ(thing->args[2], 3);
	}
	EXPECT_EQ(Run(176, nullptr, { 5, 6, 0, 0, 0 }), 1);
	EXPECT_EQ(a->tid, 6);
	EXPECT_EQ(b->tid, 6);
	EXPECT_EQ(level->SelectActorFromTID(5, 0, nullptr), nullptr);
	EXPECT_EQ(Run(132, nullptr, { 6, 0, 0, 0, 0 }), 1);
	EXPECT_TRUE(a->Flags & FlagDestroyed);
	EXPECT_TRUE(b->Flags & FlagDestroyed);
}

TEST_F(ThingSpecialsTest, DamageAndHealingOfTheActivator)
{
	AActor* thing = Monster(0);
	// Not a monster, so the skill does not scale its spawn health.
	thing->flags3 &= ~MF3_ISMONSTER;
	thing->health = 20;
	EXPECT_EQ(Run(73, thing, { -100, 0, 0, 0, 0 }), 1);
	EXPECT_EQ(thing->health, 50) << "healed up to its spawn health";
	EXPECT_EQ(Run(73, nullptr, { 5, 0, 0, 0, 0 }), 0);
	EXPECT_EQ(Run(248, nullptr, { 5, 0, 0, 0, 0 }), 0);

	// A player healed with a maximum: 1 is the soulsphere's, a health at the
	// limit stays.
	player_t player;
	thing->player = &player;
	player.mo = thing;
	thing->health = 150;
	EXPECT_EQ(Run(248, thing, { 100, 1, 0, 0, 0 }), 1);
	EXPECT_EQ(thing->health, 200);
	EXPECT_EQ(player.health, 200);
	EXPECT_EQ(Run(248, thing, { 100, 120, 0, 0, 0 }), 1);
	EXPECT_EQ(thing->health, 200) << "already above the limit";
	thing->player = nullptr;
}

TEST_F(ThingSpecialsTest, DestroyWithoutTidOrTagIsTheMassacre)
{
	AActor* a = Monster(0);
	AActor* b = Monster(9, 300, 300);
	EXPECT_EQ(Run(133, nullptr, { 0, 0, 0, 0, 0 }), 1);
	EXPECT_LE(a->health, 0);
	EXPECT_LE(b->health, 0);
}

TEST_F(ThingSpecialsTest, HateFindsTheNextHateeAndStopsWhenTheHaterIsTheOnlyOne)
{
	// A hater that is the only qualifying actor of the hatee tid searches
	// one pass and hates nobody.
	FState see {};
	see.UseFlags = 1;
	see.Tics = 4;
	see.NextState = &see;
	AActor* alone = Monster(11);
	alone->SeeState = &see;
	EXPECT_EQ(Run(177, nullptr, { 11, 11, 1, 0, 0 }), 1);
	EXPECT_EQ(alone->target, nullptr);
	EXPECT_EQ(alone->TIDtoHate, 11);

	// Type 0 hates the first hatee at once; the flags follow the type.
	AActor* hater = Monster(12);
	hater->SeeState = &see;
	AActor* hatee = Monster(13, 300, 300);
	EXPECT_EQ(Run(177, nullptr, { 12, 13, 0, 0, 0 }), 1);
	EXPECT_EQ(hater->target, hatee);
	EXPECT_EQ(hater->curstate, &see);
	EXPECT_EQ(Run(177, nullptr, { 12, 13, 4, 0, 0 }), 1);
	EXPECT_TRUE(hater->flags3 & MF3_NOSIGHTCHECK);
	EXPECT_TRUE(hater->flags3 & MF3_HUNTPLAYERS);
	EXPECT_FALSE(hater->flags4 & MF4_NOHATEPLAYERS);
	// A player activator without a hater tid hates nothing.
	player_t player;
	hatee->player = &player;
	EXPECT_EQ(Run(177, hatee, { 0, 12, 0, 0, 0 }), 0);
	hatee->player = nullptr;
}

TEST_F(ThingSpecialsTest, ConversationsOfThings)
{
	auto* page = new FStrifeDialogueNode;
	level->StrifeDialogues.Push(page);
	level->SetConversation(42, nullptr, 0);
	AActor* talker = Monster(15);
	EXPECT_EQ(Run(79, nullptr, { 15, 42, 0, 0, 0 }), 1);
	EXPECT_EQ(talker->Conversation, page);
	EXPECT_EQ(talker->ConversationRoot, 0);
	EXPECT_EQ(Run(79, nullptr, { 15, 43, 0, 0, 0 }), 0) << "no such conversation";
	EXPECT_EQ(Run(79, nullptr, { 15, 0, 0, 0, 0 }), 1);
	EXPECT_EQ(talker->Conversation, nullptr);
	EXPECT_EQ(talker->ConversationRoot, -1);

	// Starting a talk needs a player's own pawn and a talker with a page.
	talker->Conversation = page;
	EXPECT_EQ(Run(18, Monster(0), { 15, 1, 0, 0, 0 }), 0);
	talker->flags4 |= MF4_INCOMBAT;
	AActor* pawn = Monster(0);
	player_t player;
	pawn->player = &player;
	player.mo = pawn;
	EXPECT_EQ(Run(18, pawn, { 15, 1, 0, 0, 0 }), 0) << "busy fighting";
	pawn->player = nullptr;
}
