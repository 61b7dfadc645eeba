// The calls from actor code into scripted item behaviour: drops of dying
// actors, morphing, pickups and depletion; and the raise checks of
// corpses.

#include "support/actor_fixtures.h"

#include <memory>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "world/actor_info.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/resurrection.h"
#include "world/state_labels.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/extra_floors.h"
#include "support/level_builder.h"
#include "sight_rooms.h"

namespace
{

struct Drop
{
	std::string type;
	int amount, chance;
	bool operator==(const Drop&) const = default;
};
std::vector<Drop> Drops;

int RecordDrop(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
{
	EXPECT_EQ(paramCount, 4);
	auto* type = static_cast<PClass*>(param[1].a);
	Drops.push_back({ type != nullptr ? type->TypeName() : "", param[2].i, param[3].i });
	if (returnCount > 0)
	{
		ret[0].SetPointer(nullptr);
	}
	return returnCount > 0 ? 1 : 0;
}

int AnswerYes(VMValue*, int, VMReturn* ret, int returnCount)
{
	if (returnCount > 0)
	{
		ret[0].SetInt(1);
	}
	return returnCount > 0 ? 1 : 0;
}

int AnswerNo(VMValue*, int, VMReturn* ret, int returnCount)
{
	if (returnCount > 0)
	{
		ret[0].SetInt(0);
	}
	return returnCount > 0 ? 1 : 0;
}

AActor* PickupTaker = nullptr;
int TryPickup(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
{
	EXPECT_EQ(paramCount, 2);
	EXPECT_GE(returnCount, 2);
	ret[0].SetInt(1);
	ret[1].SetPointer(PickupTaker);
	(void)param;
	return 2;
}

int Depleted = 0;
int CountDepletion(VMValue*, int, VMReturn*, int)
{
	Depleted++;
	return 0;
}

class ItemGlueTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		sighttest::MakeOpaque(Defaults(actor));
		Drops.clear();
	}

	void TearDown() override
	{
		ActorFixture::TearDown();
	}
};

TEST_F(ItemGlueTest, DyingActorsDropTheirListOrTheirDialogueDrop)
{
	AddScriptFunction(actor, "A_DropItem", RecordDrop);
	PClassActor* dropper = Derive("Dropper");
	Derive("Clip");
	Derive("Shell");
	static FDropItem shell { nullptr, FName("Shell"), 100, 2 };
	static FDropItem unknown { &shell, FName("NoSuchItem"), 256, 1 };
	static FDropItem clip { &unknown, FName("Clip"), 200, 5 };
	ActorInfo(dropper)->DropItems = &clip;

	AActor* corpse = Spawn(dropper);
	corpse->flags |= MF_SOLID | MF_STEALTH;
	corpse->Alpha = 0.2;
	A_Unblock(corpse, false);
	EXPECT_TRUE(Drops.empty()) << "without drop nothing falls";
	EXPECT_FALSE(corpse->flags & MF_SOLID);
	EXPECT_EQ(corpse->Alpha, 1);

	A_Unblock(corpse, true);
	EXPECT_EQ(Drops, (std::vector<Drop> { { "Clip", 5, 200 }, { "Shell", 2, 100 } }));

	// A talker's dialogue drop replaces the list.
	Drops.clear();
	FStrifeDialogueNode node;
	corpse->Conversation = &node;
	node.DropType = static_cast<PClassActor*>(PClass::FindClass("Shell"));
	A_Unblock(corpse, true);
	EXPECT_EQ(Drops, (std::vector<Drop> { { "Shell", -1, 256 } }));
	EXPECT_EQ(corpse->Conversation, nullptr);

	// A player's body keeps its things.
	Drops.clear();
	PClassActor* pawn = Derive("PlayerPawn");
	PClassActor* marine = Derive("Marine", pawn);
	ActorInfo(marine)->DropItems = &clip;
	A_Unblock(Spawn(marine), true);
	EXPECT_TRUE(Drops.empty());
}

TEST_F(ItemGlueTest, ScriptedMorphPickupAndDepletion)
{
	PClassActor* morphable = Derive("Morphable");
	hooks->Install(morphable, "Morph", AnswerYes);
	hooks->Install(morphable, "Unmorph", AnswerNo);
	PClassActor* plain = Derive("Plain");
	EXPECT_TRUE(P_MorphActor(nullptr, Spawn(morphable), nullptr, plain, 40, 0, nullptr, nullptr));
	EXPECT_FALSE(P_UnmorphActor(nullptr, Spawn(morphable), 0, false));
	EXPECT_FALSE(P_MorphActor(nullptr, Spawn(plain), nullptr, plain, 40, 0, nullptr, nullptr))
		<< "a class without the script answers no";

	PClassActor* inventory = Derive("Inventory");
	AActor* item = Spawn(inventory);
	AActor* toucher = Spawn();
	EXPECT_FALSE(CallTryPickup(item, toucher)) << "without the script function nothing is picked up";
	AddScriptFunction(inventory, "CallTryPickup", TryPickup);
	PickupTaker = Spawn();
	AActor* taker = nullptr;
	EXPECT_TRUE(CallTryPickup(item, toucher, &taker));
	EXPECT_EQ(taker, PickupTaker);

	testsupport::HookRegistry inventoryHooks(inventory);
	inventoryHooks.Install(inventory, "DepleteOrDestroy", CountDepletion);
	Depleted = 0;
	DepleteOrDestroy(item);
	EXPECT_EQ(Depleted, 1);
}

TEST_F(ItemGlueTest, RaiseChecksAskBothScripts)
{
	PClassActor* picky = Derive("PickyRaiser");
	PClassActor* stubborn = Derive("StubbornCorpse");
	PClassActor* plain = Derive("PlainCorpse");
	hooks->Install(picky, "CanResurrect", AnswerNo);
	hooks->Install(stubborn, "CanResurrect", AnswerNo);
	AActor* raiser = Spawn();
	EXPECT_FALSE(P_CanResurrect(nullptr, Spawn(plain)));
	EXPECT_TRUE(P_CanResurrect(raiser, Spawn(plain)));
	EXPECT_TRUE(P_CanResurrect(raiser, nullptr));
	EXPECT_FALSE(P_CanResurrect(raiser, Spawn(stubborn))) << "the corpse's own answer decides";
	EXPECT_FALSE(P_CanResurrect(Spawn(picky), Spawn(plain))) << "the raiser's answer comes first";

	// A raiser standing still has no step to look at.
	raiser->movedir = DIR_NONE;
	EXPECT_FALSE(P_CheckForResurrection(raiser, true));
	raiser->movedir = 200;
	EXPECT_FALSE(P_CheckForResurrection(raiser, true));
}

std::vector<int> BodySounds;
void RecordBodySound(AActor*, const TVector3<double>*, int channel, FSoundID sound, float, float)
{
	EXPECT_EQ(channel, CHAN_BODY);
	BodySounds.push_back(sound.index());
}

class RaiseTest : public ItemGlueTest
{
protected:
	void SetUp() override
	{
		ItemGlueTest::SetUp();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		::Level = &map->level;
		SkillList.Push(FSkillInfo());
		skill = 0;
		SoundStarted = RecordBodySound;
		BodySounds.clear();
		for (FState* state : { &raise, &heal })
		{
			state->Tics = 5;
			state->UseFlags = SUF_ACTOR;
			state->NextState = state;
		}
		zombie = Derive("RaisableZombie");
		AActor* defaults = Defaults(zombie);
		defaults->radius = 20;
		defaults->Height = 56;
		defaults->health = 20;
		defaults->flags |= MF_SHOOTABLE | MF_SOLID;
		defaults->flags3 |= MF3_ISMONSTER;
		SetStateLabel(zombie, NAME_Raise, &raise);
		raiserClass = Derive("Raiser");
		Defaults(raiserClass)->radius = 20;
		Defaults(raiserClass)->Height = 56;
		Defaults(raiserClass)->Speed = 10;
		SetStateLabel(raiserClass, NAME_Heal, &heal);
	}

	void TearDown() override
	{
		SoundStarted = nullptr;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ItemGlueTest::TearDown();
	}

	AActor* Corpse(double x)
	{
		AActor* corpse = AActor::StaticSpawn(&map->level, zombie, TVector3<double>(x, 0, Z_ON_FLOOR), NO_REPLACE);
		corpse->health = 0;
		corpse->flags = (corpse->flags & ~(MF_SHOOTABLE | MF_SOLID)) | MF_CORPSE;
		corpse->Height = 14;
		corpse->tics = -1;
		return corpse;
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	PClassActor* zombie = nullptr;
	PClassActor* raiserClass = nullptr;
	FState raise, heal;
};

TEST_F(RaiseTest, ARaiserBringsBackTheCorpseAtItsNextStep)
{
	AActor* raiser = AActor::StaticSpawn(&map->level, raiserClass, TVector3<double>(0, 0, Z_ON_FLOOR), NO_REPLACE);
	raiser->movedir = DIR_EAST;
	raiser->flags |= MF_FRIENDLY;
	raiser->Angles.Yaw = DAngle::fromDeg(90.);
	AActor* corpse = Corpse(40);

	// A live zombie stands where the body would rise.
	AActor* inTheWay = AActor::StaticSpawn(&map->level, zombie, TVector3<double>(40, 30, Z_ON_FLOOR), NO_REPLACE);
	EXPECT_FALSE(P_CheckForResurrection(raiser, false)) << "a corpse with no room stays dead";
	EXPECT_EQ(corpse->Height, 14) << "the fit test puts the body back as it was";
	EXPECT_FALSE(corpse->flags & MF_SOLID);
	EXPECT_EQ(corpse->health, 0);

	inTheWay->Destroy();
	ASSERT_TRUE(P_CheckForResurrection(raiser, false, nullptr, FSoundID(4)));
	EXPECT_EQ(corpse->health, 20);
	EXPECT_EQ(corpse->Height, 56);
	EXPECT_TRUE(corpse->flags & MF_SHOOTABLE);
	EXPECT_FALSE(corpse->flags & MF_CORPSE);
	EXPECT_TRUE(corpse->flags & MF_FRIENDLY) << "it takes its raiser's side";
	EXPECT_EQ(corpse->curstate, &raise);
	EXPECT_EQ(raiser->curstate, &heal);
	EXPECT_NEAR(raiser->Angles.Yaw.Degrees(), 0, 1e-9) << "the raiser faces the corpse";
	EXPECT_EQ(raiser->target, nullptr);
	EXPECT_EQ(BodySounds, std::vector<int> { 4 });

	// Nothing lies at the next step any more.
	EXPECT_FALSE(P_CheckForResurrection(raiser, false));
	AActor* farCorpse = Corpse(300);
	EXPECT_FALSE(P_CheckForResurrection(raiser, false));
	EXPECT_EQ(farCorpse->health, 0);
}

TEST_F(RaiseTest, CorpsesOnAnotherStoreyOfTheSameSectorStayDead)
{
	// The room holds a 3D floor from 64 to 80 made from sector 1.
	map = std::make_unique<testsupport::LevelBuilder>();
	map->AddSector(0, 128);
	map->AddSector(64, 80);
	map->Box(-1024, -1024, 1024, 1024, 0);
	map->Finish();
	::Level = &map->level;
	P_Add3DFloor(&map->level.sectors[0], &map->level.sectors[1], map->Line(0), FF_EXISTS | FF_SOLID, 255);

	AActor* raiser = AActor::StaticSpawn(&map->level, raiserClass, TVector3<double>(0, 0, 0), NO_REPLACE);
	raiser->movedir = DIR_EAST;
	AActor* corpse = Corpse(40);
	corpse->pos.Z = 80;
	EXPECT_FALSE(P_CheckForResurrection(raiser, false)) << "on the slab above the raiser's head";
	EXPECT_EQ(corpse->health, 0);

	// On the same storey it comes back.
	corpse->pos.Z = 0;
	EXPECT_TRUE(P_CheckForResurrection(raiser, false));
	EXPECT_EQ(corpse->health, 20);
	ClearDynamic3DFloorData(&map->level);
}

}
