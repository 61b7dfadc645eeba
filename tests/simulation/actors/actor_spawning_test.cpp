// Spawning actors into a level: placement, start values, counting, health,
// class errors, the map thing's spawn options and the thing-id hash.

#include "support/actor_fixtures.h"

#include <climits>
#include <memory>
#include <set>
#include <string>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/types.h"
#include "simulation/actors/summon.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/visual_thinker.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"

namespace
{

using testsupport::DrawRecorder;

struct DiveCall
{
	AActor* self;
	int argument;
};
std::vector<DiveCall> DiveCalls;

int RecordingDive(VMValue* params, int numparams, VMReturn*, int)
{
	DiveCalls.push_back({ static_cast<AActor*>(params[0].a), numparams > 1 ? params[1].i : -1 });
	return 0;
}

int DestroyingBeginPlay(VMValue* params, int, VMReturn*, int)
{
	static_cast<AActor*>(params[0].a)->Destroy();
	return 0;
}

class ActorSpawningTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		map = std::make_unique<testsupport::LevelBuilder>();
		// Floor 16, ceiling 144: heights on either side of zero tell a
		// height from a height above the floor.
		map->AddSector(16, 144);
		map->Box(0, 0, 256, 256, 0);
		map->Finish();
		level = &map->level;
		level->MapName = "MAP07";
		SkillList.Push(FSkillInfo());
		skill = 0;
		thing = Derive("SpawnThing");
		Defaults(thing)->Height = 56;
		Defaults(thing)->radius = 16;
		Defaults(thing)->Gravity = 1;
		Defaults(thing)->health = 60;
	}

	void TearDown() override
	{
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* SpawnAt(PClassActor* cls, double z, bool mapThing = false)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(64, 64, z), NO_REPLACE, mapThing);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* thing = nullptr;
};

TEST_F(ActorSpawningTest, PlacementStartValuesAndSpawnOrder)
{
	FState first;
	first.UseFlags = 0x1;
	first.Tics = 6;
	first.sprite = 33;
	first.Frame = 2;
	first.StateFlags = STF_FULLBRIGHT;
	Defaults(thing)->SpawnState = &first;
	level->totaltime = 77;
	level->spawnindex = 40;
	Defaults(thing)->Floorclip = 3;
	Defaults(thing)->waterlevel = 2;

	AActor* onCeiling = SpawnAt(thing, Z_ON_CEILING);
	EXPECT_EQ(onCeiling->ceilingz, 144);
	EXPECT_EQ(onCeiling->pos.Z, 144 - 56);
	AActor* onFloor = SpawnAt(thing, Z_ON_FLOOR);
	EXPECT_EQ(onFloor->pos.Z, 16);
	EXPECT_EQ(onFloor->floorz, 16);
	AActor* placed = SpawnAt(thing, 40);
	EXPECT_EQ(placed->pos.Z, 40);
	EXPECT_EQ(placed->SpawnPoint, TVector3<double>(64, 64, 24)) << "a spawn height is kept above the floor";
	EXPECT_EQ(placed->Prev, placed->pos);
	EXPECT_FALSE(placed->flags & MF_NOGRAVITY);

	PClassActor* floater = Derive("SpawnFloater", thing);
	Defaults(floater)->Gravity = 0;
	AActor* floating = SpawnAt(floater, 40);
	EXPECT_TRUE(floating->flags & MF_NOGRAVITY);

	const AActor* spawned[] = { onCeiling, onFloor, placed, floating };
	for (unsigned i = 0; i < 4; i++)
	{
		const AActor* mobj = spawned[i];
		EXPECT_EQ(mobj->spawnorder, 40 + i);
		EXPECT_EQ(mobj->SpawnTime, 77);
		EXPECT_EQ(mobj->Level, level);
		EXPECT_EQ(mobj->Sector, &level->sectors[0]);
		EXPECT_TRUE(mobj->Flags & FlagJustSpawned);
		EXPECT_EQ(mobj->curstate, &first);
		EXPECT_EQ(mobj->tics, 6);
		EXPECT_EQ(mobj->sprite, 33);
		EXPECT_EQ(mobj->frame, 2);
		EXPECT_TRUE(mobj->renderflags & RF_FULLBRIGHT);
		EXPECT_TRUE(mobj->flags8 & MF8_INSCROLLSEC);
		EXPECT_EQ(mobj->ConversationRoot, -1);
		EXPECT_EQ(mobj->Conversation, nullptr);
		EXPECT_FALSE(mobj->picnum.isValid());
		// No floor is liquid and no sector holds water yet.
		EXPECT_EQ(mobj->Floorclip, 0);
		EXPECT_EQ(mobj->waterlevel, 0);
	}
	EXPECT_EQ(level->spawnindex, 44);
	EXPECT_EQ(level->FirstThinker(StatnumDefault), onCeiling);
}

TEST_F(ActorSpawningTest, RandomHeightNeedsMoreThan48UnitsOfRoom)
{
	// The room is the space between the floor (16) and the ceiling (144)
	// less the height.
	Defaults(thing)->Height = 80;
	DrawRecorder draws({ "SpawnActor" });
	EXPECT_EQ(SpawnAt(thing, Z_FLOAT_RANDOM)->pos.Z, 16);
	EXPECT_TRUE(draws.Draws().empty());

	Defaults(thing)->Height = 79;
	draws.Start();
	AActor* floating = SpawnAt(thing, Z_FLOAT_RANDOM);
	const std::vector<uint32_t> drawn = draws.Draws("SpawnActor");
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_DOUBLE_EQ(floating->pos.Z, 16 + 9.0 * (drawn[0] & 255) / 256 + 40);
	EXPECT_GE(floating->pos.Z, 56);
	EXPECT_LE(floating->pos.Z, 56 + 9.0 * 255 / 256);
}

TEST_F(ActorSpawningTest, CountingFriendsItemsAndActorsGoneAtBeginPlay)
{
	PClassActor* friendly = Derive("SpawnFriend", thing);
	Defaults(friendly)->flags |= MF_COUNTKILL | MF_FRIENDLY;
	PClassActor* item = Derive("SpawnItem", thing);
	Defaults(item)->flags |= MF_COUNTITEM;
	PClassActor* vanishing = Derive("SpawnVanishing", thing);
	Defaults(vanishing)->flags |= MF_COUNTKILL;
	hooks->Install(vanishing, "BeginPlay", &DestroyingBeginPlay);

	AActor* ally = SpawnAt(friendly, Z_ON_FLOOR);
	EXPECT_TRUE(ally->flags & MF_FRIENDLY);
	EXPECT_EQ(level->total_monsters, 0);

	level->flags |= LEVEL_NOALLIES;
	AActor* enemy = SpawnAt(friendly, Z_ON_FLOOR);
	EXPECT_FALSE(enemy->flags & MF_FRIENDLY);
	EXPECT_EQ(level->total_monsters, 1);
	level->flags &= ~LEVEL_NOALLIES;

	SpawnAt(item, Z_ON_FLOOR);
	EXPECT_EQ(level->total_items, 1);

	AActor* gone = SpawnAt(vanishing, Z_ON_FLOOR);
	ASSERT_NE(gone, nullptr);
	EXPECT_TRUE(gone->Flags & FlagDestroyed);
	EXPECT_EQ(level->total_monsters, 1);
	EXPECT_FALSE(gone->flags8 & MF8_INSCROLLSEC) << "construction ends where the actor went";

	// A map thing does not begin play at spawn: its spawner does that later.
	AActor* mapThing = SpawnAt(vanishing, Z_ON_FLOOR, true);
	EXPECT_FALSE(mapThing->Flags & FlagDestroyed);
	EXPECT_EQ(level->total_monsters, 2);
}

TEST_F(ActorSpawningTest, HealthFollowsTheSkillsFactorsForMonstersOnly)
{
	SkillList[0].MonsterHealth = 0.5;
	SkillList[0].FriendlyHealth = 2;
	struct Case
	{
		uint32_t flags, flags3;
		int classHealth, startHealth, expected;
	};
	const Case cases[] = {
		{ 0, MF3_ISMONSTER, 60, 0, 30 },
		{ 0, MF3_ISMONSTER, 1, 0, 1 },   // 0.5 is raised to 1
		{ MF_FRIENDLY, MF3_ISMONSTER, 60, 0, 120 },
		{ 0, MF3_ISMONSTER, 60, 11, 5 }, // StartHealth wins, truncated
		{ 0, 0, 60, 0, 60 },             // not a monster: no factor
		{ 0, MF3_ISMONSTER, 0, 0, 0 },
	};
	int index = 0;
	for (const Case& test : cases)
	{
		PClassActor* cls = Derive(("HealthCase" + std::to_string(index++)).c_str(), thing);
		AActor* defaults = Defaults(cls);
		defaults->flags |= test.flags;
		defaults->flags3 |= test.flags3;
		defaults->health = test.classHealth;
		defaults->StartHealth = test.startHealth;
		AActor* mobj = SpawnAt(cls, Z_ON_FLOOR);
		EXPECT_EQ(mobj->health, test.expected) << index;
		EXPECT_EQ(mobj->SpawnHealth(), test.expected) << index;
	}
}

// The summon commands' spawn: ahead of the pawn by both radii and the
// newcomer's radius again, 8 units up, on the side the command asked for.
TEST_F(ActorSpawningTest, SummonedActorsStandAheadAndTakeTheirSide)
{
	AActor* pawn = SpawnAt(thing, Z_ON_FLOOR);
	ASSERT_NE(pawn, nullptr);
	PClassActor* monster = Derive("SummonedMonster", thing);
	Defaults(monster)->flags |= MF_COUNTKILL;
	Defaults(monster)->flags3 |= MF3_ISMONSTER;
	Defaults(monster)->radius = 20;
	const int monstersBefore = level->total_monsters;
	auto monsters = [&] {
		std::set<AActor*> found;
		FThinkerIterator it(level, monster);
		while (DThinker* next = it.Next()) found.insert(static_cast<AActor*>(next));
		return found;
	};
	// The one new monster the call made, or null.
	auto summon = [&](const char* name, const FSummonSetup& setup, AActor* from) -> AActor* {
		const std::set<AActor*> before = monsters();
		P_SummonActor(level, from, 2, FName(name), setup);
		AActor* made = nullptr;
		for (AActor* actor : monsters())
		{
			if (before.count(actor) == 0) made = made == nullptr ? actor : nullptr;
		}
		return made;
	};

	AActor* plain = summon("SummonedMonster", {}, pawn);
	ASSERT_NE(plain, nullptr);
	EXPECT_DOUBLE_EQ(plain->pos.X, 64 + 2 * 20 + 16);
	EXPECT_DOUBLE_EQ(plain->pos.Y, 64);
	EXPECT_DOUBLE_EQ(plain->pos.Z, 16 + 8);
	EXPECT_FALSE(plain->flags & MF_FRIENDLY);
	EXPECT_EQ(level->total_monsters, monstersBefore + 1);

	FSummonSetup friendly;
	friendly.allegiance = ESummonAllegiance::FriendlyMBF;
	AActor* ally = summon("SummonedMonster", friendly, pawn);
	ASSERT_NE(ally, nullptr);
	EXPECT_TRUE(ally->flags & MF_FRIENDLY);
	EXPECT_TRUE(ally->flags3 & MF3_NOBLOCKMONST) << "the old friend behaviour";
	EXPECT_EQ(ally->FriendPlayer, 3);
	EXPECT_EQ(ally->LastHeard, pawn);
	EXPECT_EQ(ally->health, ally->SpawnHealth());
	EXPECT_EQ(level->total_monsters, monstersBefore + 1) << "a friend is not there to be killed";

	FSummonSetup placed;
	placed.allegiance = ESummonAllegiance::Hostile;
	placed.hasPlacement = true;
	placed.angle = 90;
	placed.tid = 12;
	placed.special = 80;
	for (int i = 0; i < 5; i++) placed.args[i] = i + 1;
	Defaults(monster)->flags |= MF_FRIENDLY;
	AActor* foe = summon("SummonedMonster", placed, pawn);
	Defaults(monster)->flags &= ~MF_FRIENDLY;
	ASSERT_NE(foe, nullptr);
	EXPECT_FALSE(foe->flags & MF_FRIENDLY);
	EXPECT_EQ(foe->FriendPlayer, 0);
	EXPECT_DOUBLE_EQ(foe->Angles.Yaw.Degrees(), -90);
	EXPECT_EQ(foe->tid, 12);
	EXPECT_EQ(foe->special, 80);
	EXPECT_EQ(foe->args[4], 5);

	// A visual thinker appears where the pawn stands.
	const DThinker* newestBefore = level->visualthinkerhead;
	P_SummonActor(level, pawn, 2, FName("VisualThinker"), {});
	auto* visual = static_cast<DVisualThinker*>(level->visualthinkerhead);
	ASSERT_NE(visual, nullptr);
	ASSERT_NE(visual, newestBefore);
	EXPECT_EQ(visual->PT.Pos.X, pawn->pos.X);
	EXPECT_EQ(visual->PT.Pos.Y, pawn->pos.Y);
	EXPECT_NE(visual->cursector, nullptr);

	// Names that are no actor class spawn nothing; so does a missing pawn.
	const size_t count = monsters().size();
	EXPECT_EQ(summon("NoSuchSummonClass", {}, pawn), nullptr);
	EXPECT_EQ(summon("Object", {}, pawn), nullptr);
	EXPECT_EQ(summon("SummonedMonster", {}, nullptr), nullptr);
	EXPECT_EQ(monsters().size(), count);
}

TEST_F(ActorSpawningTest, ClassErrors)
{
	try
	{
		AActor::StaticSpawn(level, nullptr, TVector3<double>(0, 0, 0), NO_REPLACE);
		ADD_FAILURE() << "a class-less spawn went through";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Tried to spawn a class-less actor\n");
	}

	PClassActor* abstract = Derive("SpawnAbstract", thing);
	abstract->IsAbstract = true;
	{
		PrintCapture capture;
		EXPECT_EQ(SpawnAt(abstract, 0), nullptr);
		EXPECT_EQ(capture.Text(), "Attempt to spawn an instance of abstract actor class SpawnAbstract\n");
	}

	struct Case
	{
		const char* name;
		const char* message;
	};
	const Case cases[] = {
		{ "NoSuchActorClass", "Attempt to spawn actor of unknown type 'NoSuchActorClass'\n" },
		{ "Object", "Attempt to spawn non-actor of type 'Object'\n" },
	};
	for (const Case& test : cases)
	{
		try
		{
			SpawnByName(level, FName(test.name), TVector3<double>(0, 0, 0), NO_REPLACE);
			ADD_FAILURE() << test.name;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), test.message);
		}
	}
	AActor* byName = SpawnByName(level, FName("SpawnThing"), TVector3<double>(64, 64, Z_ON_FLOOR), NO_REPLACE);
	ASSERT_NE(byName, nullptr);
	EXPECT_EQ(byName->GetClass(), thing);
	EXPECT_EQ(ClassForSpawn(FName("Actor")), actor);
}

TEST_F(ActorSpawningTest, SpawnOptionsOfMapThings)
{
	PClassActor* monster = Derive("OptionMonster", thing);
	Defaults(monster)->flags |= MF_COUNTKILL;
	PClassActor* item = Derive("OptionItem", thing);
	Defaults(item)->flags |= MF_COUNTITEM;

	AActor* ally = SpawnAt(monster, Z_ON_FLOOR, true);
	EXPECT_EQ(level->total_monsters, 1);
	ally->SpawnFlags = 0x2000 | 0x8 | 0x4000;
	ally->HandleSpawnFlags();
	EXPECT_TRUE(ally->flags & MF_FRIENDLY);
	EXPECT_FALSE(ally->flags & MF_COUNTKILL);
	EXPECT_TRUE(ally->flags & MF_AMBUSH);
	EXPECT_TRUE(ally->flags4 & MF4_STANDSTILL);
	EXPECT_EQ(level->total_monsters, 0);

	AActor* shadow = SpawnAt(thing, Z_ON_FLOOR, true);
	shadow->SpawnFlags = 0x800 | 0x1000;
	shadow->HandleSpawnFlags();
	EXPECT_TRUE(shadow->flags & MF_SHADOW);
	EXPECT_EQ(shadow->RenderStyle, LegacyRenderStyles[STYLE_Translucent]);
	EXPECT_EQ(shadow->Alpha, 0.25);
	AActor* invisible = SpawnAt(thing, Z_ON_FLOOR, true);
	invisible->SpawnFlags = 0x1000;
	invisible->HandleSpawnFlags();
	EXPECT_FALSE(invisible->flags & MF_SHADOW);
	EXPECT_EQ(invisible->RenderStyle, LegacyRenderStyles[STYLE_None]);

	AActor* secret = SpawnAt(thing, Z_ON_FLOOR, true);
	secret->SpawnFlags = 0x80000;
	secret->HandleSpawnFlags();
	secret->HandleSpawnFlags();
	EXPECT_TRUE(secret->flags5 & MF5_COUNTSECRET);
	EXPECT_EQ(level->total_secrets, 1) << "a secret counts once";

	AActor* uncountedMonster = SpawnAt(monster, Z_ON_FLOOR, true);
	AActor* uncountedItem = SpawnAt(item, Z_ON_FLOOR, true);
	EXPECT_EQ(level->total_monsters, 1);
	EXPECT_EQ(level->total_items, 1);
	uncountedMonster->SpawnFlags = uncountedItem->SpawnFlags = 0x200000;
	uncountedMonster->HandleSpawnFlags();
	uncountedItem->HandleSpawnFlags();
	EXPECT_FALSE(uncountedMonster->flags & MF_COUNTKILL);
	EXPECT_FALSE(uncountedItem->flags & MF_COUNTITEM);
	EXPECT_EQ(level->total_monsters, 0);
	EXPECT_EQ(level->total_items, 0);
}

TEST_F(ActorSpawningTest, MonstersGetTheirReactionAndLookStartFromTheSpawnGenerator)
{
	PClassActor* monster = Derive("SpawnMonster", thing);
	Defaults(monster)->flags3 |= MF3_ISMONSTER;
	Defaults(monster)->reactiontime = 8;
	Defaults(monster)->TIDtoHate = 44;
	PClassActor* alwaysFast = Derive("SpawnAlwaysFast", monster);
	Defaults(alwaysFast)->flags5 |= MF5_ALWAYSFAST;

	DrawRecorder draws({ "SpawnActor", "BotSpawnActor" });
	AActor* plain = SpawnAt(monster, Z_ON_FLOOR);
	std::vector<DrawRecorder::Draw> drawn = draws.Draws();
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn[0].name, "SpawnActor");
	EXPECT_EQ(plain->LastLookPlayerNumber, int(drawn[0].value & 255) & 7);
	EXPECT_EQ(plain->TIDtoHate, 0);
	EXPECT_EQ(plain->reactiontime, 8);

	// While the bots think, their spawns draw from a generator of their own.
	draws.Start();
	bglobal.Thinking = true;
	SpawnAt(monster, Z_ON_FLOOR);
	bglobal.Thinking = false;
	drawn = draws.Draws();
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn[0].name, "BotSpawnActor");

	// Any of three things makes monsters react at once.
	EXPECT_EQ(SpawnAt(alwaysFast, Z_ON_FLOOR)->reactiontime, 0);
	SkillList[0].InstantReaction = true;
	EXPECT_EQ(SpawnAt(monster, Z_ON_FLOOR)->reactiontime, 0);
	SkillList[0].InstantReaction = false;
	const int savedFlags = *dmflags;
	dmflags = savedFlags | DF_INSTANT_REACTION;
	EXPECT_EQ(SpawnAt(monster, Z_ON_FLOOR)->reactiontime, 0);
	dmflags = savedFlags;
	EXPECT_EQ(SpawnAt(thing, Z_ON_FLOOR)->reactiontime, 0) << "the class's value, untouched for non-monsters";
}

TEST_F(ActorSpawningTest, FastMonstersTakeTheClassesFastSpeed)
{
	PClassActor* fast = Derive("SpawnFastSpeed", thing);
	AddVar(fast, "FastSpeed", BuiltinFloat64);
	Defaults(fast)->Speed = 8;
	*static_cast<double*>(Defaults(fast)->ScriptVar(NAME_FastSpeed, nullptr)) = 20;
	PClassActor* negative = Derive("SpawnNoFastSpeed", thing);
	AddVar(negative, "FastSpeed", BuiltinFloat64);
	Defaults(negative)->Speed = 8;
	*static_cast<double*>(Defaults(negative)->ScriptVar(NAME_FastSpeed, nullptr)) = -1;

	EXPECT_EQ(SpawnAt(fast, Z_ON_FLOOR)->Speed, 8);
	SkillList[0].FastMonsters = true;
	EXPECT_EQ(SpawnAt(fast, Z_ON_FLOOR)->Speed, 20);
	EXPECT_EQ(SpawnAt(negative, Z_ON_FLOOR)->Speed, 8) << "a negative value means none";
	EXPECT_EQ(SpawnAt(thing, Z_ON_FLOOR)->Speed, 0) << "a class without the variable keeps its speed";
}

TEST_F(ActorSpawningTest, ReplacementDialoguesAndPlayerBodies)
{
	PClassActor* replacement = Derive("SpawnReplacement", thing);
	ActorInfo(thing)->Replacement = replacement;
	EXPECT_EQ(AActor::StaticSpawn(level, thing, TVector3<double>(64, 64, 0), ALLOW_REPLACE)->GetClass(), replacement);
	EXPECT_EQ(AActor::StaticSpawn(level, thing, TVector3<double>(64, 64, 0), NO_REPLACE)->GetClass(), thing);
	ActorInfo(thing)->Replacement = nullptr;

	// The level owns its pages.
	FStrifeDialogueNode* nodes[2] = { new FStrifeDialogueNode, new FStrifeDialogueNode };
	nodes[1]->ThisNodeNum = 1;
	level->StrifeDialogues.Push(nodes[0]);
	level->StrifeDialogues.Push(nodes[1]);
	PClassActor* talker = Derive("SpawnTalker", thing);
	level->DialogueRoots.Insert(FName("SpawnTalker"), 1);
	AActor* speaking = SpawnAt(talker, Z_ON_FLOOR);
	EXPECT_EQ(speaking->ConversationRoot, 1);
	EXPECT_EQ(speaking->Conversation, nodes[1]);

	// A player body hears its dive or surfacing with the water level it had
	// before the measurement.
	PClassActor* pawn = Derive("PlayerPawn", thing);
	Defaults(pawn)->waterlevel = 2;
	hooks->Install(pawn, "PlayDiveOrSurfaceSounds", &RecordingDive);
	DiveCalls.clear();
	AActor* body = SpawnAt(pawn, Z_ON_FLOOR);
	SpawnAt(thing, Z_ON_FLOOR);
	ASSERT_EQ(DiveCalls.size(), 1u);
	EXPECT_EQ(DiveCalls[0].self, body);
	EXPECT_EQ(DiveCalls[0].argument, 2);
	EXPECT_EQ(body->waterlevel, 0);
}

TEST_F(ActorSpawningTest, HeldItemsAreNoMapActors)
{
	PClassActor* inventory = Derive("Inventory", thing);
	AddVar(inventory, "Owner", NewPointer(actor));
	AActor* holder = SpawnAt(thing, Z_ON_FLOOR);
	AActor* item = SpawnAt(inventory, Z_ON_FLOOR);
	auto owner = [](AActor* held) -> AActor*& { return *static_cast<AActor**>(held->ScriptVar(NAME_Owner, nullptr)); };

	EXPECT_TRUE(holder->IsMapActor());
	EXPECT_TRUE(item->IsMapActor());
	owner(item) = holder;
	EXPECT_FALSE(item->IsMapActor());

	// Destroying the holder takes its items with it, each let go first.
	holder->Inv = item;
	AActor* second = SpawnAt(inventory, Z_ON_FLOOR);
	owner(second) = holder;
	item->Inv = second;
	holder->Destroy();
	EXPECT_EQ(owner(item), nullptr);
	EXPECT_EQ(owner(second), nullptr);
	EXPECT_TRUE(item->Flags & FlagDestroyed);
	EXPECT_TRUE(second->Flags & FlagDestroyed);

	AActor* orphan = SpawnAt(inventory, Z_ON_FLOOR);
	AActor* goneOwner = SpawnAt(thing, Z_ON_FLOOR);
	owner(orphan) = goneOwner;
	goneOwner->Destroy();
	EXPECT_TRUE(orphan->IsMapActor()) << "an owner on its way out no longer holds the item";
	EXPECT_EQ(owner(orphan), nullptr);
}

class ThingIdTest : public ActorSpawningTest
{
protected:
	AActor* WithTID(int tid)
	{
		AActor* mobj = SpawnAt(thing, Z_ON_FLOOR);
		mobj->SetTID(tid);
		return mobj;
	}
};

TEST_F(ThingIdTest, HashChainsKeepIdsOfOneBucketApart)
{
	AActor* one = WithTID(1);
	EXPECT_TRUE(level->IsTIDUsed(1));
	EXPECT_FALSE(level->IsTIDUsed(129)) << "129 shares the bucket of 1";
	AActor* other = WithTID(129);
	AActor* third = WithTID(257);
	EXPECT_EQ(level->TIDHash[1], third) << "new entries go to the head";
	other->SetTID(0);
	EXPECT_EQ(other->tidNext, nullptr);
	EXPECT_EQ(other->tidPrevLink, nullptr);
	EXPECT_FALSE(level->IsTIDUsed(129));
	EXPECT_EQ(third->tidNext, one);
	EXPECT_EQ(one->tidPrevLink, &third->tidNext);
	third->SetTID(5);
	EXPECT_EQ(level->TIDHash[1], one);
	EXPECT_EQ(one->tidPrevLink, &level->TIDHash[1]);
	EXPECT_TRUE(level->IsTIDUsed(5));
	EXPECT_TRUE(level->IsTIDUsed(1));

	// An actor on its way out stays out of the hash.
	one->Destroy();
	EXPECT_EQ(one->tid, 0);
	EXPECT_EQ(level->TIDHash[1], nullptr) << "destruction takes the id away";
	one->SetTID(7);
	EXPECT_EQ(one->tid, 0);
	EXPECT_EQ(one->tidPrevLink, nullptr);
	EXPECT_FALSE(level->IsTIDUsed(7));
}

TEST_F(ThingIdTest, UniqueIdSearches)
{
	for (int tid = 5; tid <= 9; tid++)
	{
		WithTID(tid);
	}
	EXPECT_EQ(level->FindUniqueTID(5, 0), 10);
	EXPECT_EQ(level->FindUniqueTID(5, 5), 0);
	EXPECT_EQ(level->FindUniqueTID(5, 6), 10);
	EXPECT_EQ(level->FindUniqueTID(-2, 0), -2);
	EXPECT_EQ(level->FindUniqueTID(-1, 3), -1);
	WithTID(-1);
	EXPECT_EQ(level->FindUniqueTID(-1, 3), 1) << "0 is never an id";

	// Start 0 draws: a limit of 3 still makes one try of five ids.
	DrawRecorder draws({ "UniqueTID" });
	const int found = level->FindUniqueTID(0, 3);
	const std::vector<uint32_t> drawn = draws.Draws("UniqueTID");
	ASSERT_EQ(drawn.size(), 1u);
	const int expected = (drawn[0] & 0x7fffffff) == 0 ? 1 : int(drawn[0] & 0x7fffffff);
	EXPECT_EQ(found, expected);
	EXPECT_EQ(level->FindUniqueTID(0, -4), 0);
}

TEST_F(ThingIdTest, SearchesAtTheTopOfTheRangeEndWithoutOverflow)
{
	for (int tid = INT_MAX - 7; tid > 0 && tid <= INT_MAX - 0; tid++)
	{
		WithTID(tid);
		if (tid == INT_MAX)
		{
			break;
		}
	}
	EXPECT_EQ(level->FindUniqueTID(2147483640, 100), 0);
	EXPECT_EQ(level->FindUniqueTID(2147483647, 0), 0);
	EXPECT_EQ(level->FindUniqueTID(2147483647, -5), 0);
	EXPECT_EQ(level->FindUniqueTID(2147483645, INT_MAX), 0);
	EXPECT_EQ(level->FindUniqueTID(2147483639, 0), 2147483639);
}

TEST_F(ThingIdTest, ConsoleCommandPrintsTheMapAndLeavesTheGameGeneratorAlone)
{
	::Level = level;
	const gamestate_t savedState = gamestate;
	gamestate = GS_LEVEL;
	WithTID(6);
	DrawRecorder draws({ "UniqueTID" });
	PrintCapture capture;
	C_DoCommand("utid 5");
	EXPECT_EQ(capture.Take(), "MAP07, 5\n");
	C_DoCommand("utid 6 -3");
	EXPECT_EQ(capture.Take(), "MAP07, 7\n");
	C_DoCommand("utid");
	const std::string random = capture.Take();
	EXPECT_EQ(random.rfind("MAP07, ", 0), 0u) << random;
	EXPECT_NE(random, "MAP07, 0\n");
	gamestate = savedState;
	EXPECT_TRUE(draws.Draws().empty()) << "the console draws from a generator of its own";

	// Scripts keep the game's generator.
	const NativeFunctionRecord* native = actortest::FindNativeRecord("FLevelLocals", "FindUniqueTid");
	ASSERT_NE(native, nullptr);
	int result = -1;
	VMReturn ret(&result);
	VMValue args[] = { VMValue(static_cast<void*>(level)), VMValue(0), VMValue(0) };
	native->Entry(args, 3, &ret, 1);
	EXPECT_EQ(draws.Draws("UniqueTID").size(), 1u);
	EXPECT_GT(result, 0);
}

TEST_F(ThingIdTest, ActorNativesChangeTidClearCountersAndSpawnHealth)
{
	PClassActor* monster = Derive("NativeMonster", thing);
	Defaults(monster)->flags |= MF_COUNTKILL | MF_COUNTITEM;
	Defaults(monster)->flags3 |= MF3_ISMONSTER;
	SkillList[0].MonsterHealth = 2;
	AActor* mobj = SpawnAt(monster, Z_ON_FLOOR);
	EXPECT_EQ(level->total_monsters, 1);
	EXPECT_EQ(level->total_items, 1);

	auto call = [&](const char* name, VMValue* args, int count, int* result) {
		const NativeFunctionRecord* native = actortest::FindNativeRecord("AActor", name);
		ASSERT_NE(native, nullptr) << name;
		VMReturn ret(result);
		native->Entry(args, count, &ret, result != nullptr ? 1 : 0);
	};
	VMValue changeArgs[] = { VMValue(static_cast<DObject*>(mobj)), VMValue(300) };
	call("ChangeTid", changeArgs, 2, nullptr);
	EXPECT_TRUE(level->IsTIDUsed(300));
	int health = 0;
	VMValue self[] = { VMValue(static_cast<DObject*>(mobj)) };
	call("GetSpawnHealth", self, 1, &health);
	EXPECT_EQ(health, 120);
	call("ClearCounters", self, 1, nullptr);
	EXPECT_EQ(level->total_monsters, 0);
	EXPECT_EQ(level->total_items, 0);
	EXPECT_FALSE(mobj->flags & (MF_COUNTKILL | MF_COUNTITEM));
}

} // namespace
