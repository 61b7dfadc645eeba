// An actor's life around its ticking: start-up from the map, speed tests,
// destruction and the substitutions of a respawn and a morph.

#include "support/actor_fixtures.h"

#include <memory>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vmcall_support.h"
#include "simulation/movement/dynamic_lights.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"

namespace
{

using testsupport::DrawRecorder;

struct MorphCall
{
	std::string hook;
	AActor* self;
	AActor* other;
	int flag;
	bool operator==(const MorphCall&) const = default;
};
std::vector<MorphCall> MorphCalls;

template<const char* Name>
int RecordingMorphHook(VMValue* params, int numparams, VMReturn*, int)
{
	MorphCalls.push_back({ Name, static_cast<AActor*>(params[0].a), numparams > 1 ? static_cast<AActor*>(params[1].a) : nullptr,
		numparams > 2 ? params[2].i : -1 });
	return 0;
}
constexpr char PreMorphName[] = "PreMorph";
constexpr char PreUnmorphName[] = "PreUnmorph";
constexpr char ObtainName[] = "ObtainInventory";

class ActorLifecycleTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(0, 0, 256, 256, 0);
		map->Finish();
		level = &map->level;
		SkillList.Push(FSkillInfo());
		skill = 0;
		thing = Derive("LifeThing");
		Defaults(thing)->Height = 56;
		Defaults(thing)->radius = 16;
		Defaults(thing)->health = 20;
		pawn = Derive("PlayerPawn", thing);
		Defaults(pawn)->health = 100;
	}

	void TearDown() override
	{
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* SpawnAt(PClassActor* cls, double x = 64, double y = 64)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* thing = nullptr;
	PClassActor* pawn = nullptr;
};

TEST_F(ActorLifecycleTest, MapThingsStartWithRandomTicsUnlessSynchronized)
{
	FState state;
	state.UseFlags = 0x1;
	state.Tics = 8;
	Defaults(thing)->SpawnState = &state;
	Defaults(thing)->flags |= MF_DROPPED;
	PClassActor* synchronized = Derive("LifeSynchronized", thing);
	Defaults(synchronized)->flags4 |= MF4_SYNCHRONIZED;
	PClassActor* undropped = Derive("LifeUndropped", thing);
	Defaults(undropped)->flags &= ~MF_DROPPED;

	DrawRecorder draws({ "SpawnMapThing" });
	AActor* random = SpawnAt(thing);
	random->LevelSpawned();
	const std::vector<uint32_t> drawn = draws.Draws("SpawnMapThing");
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(random->tics, 1 + int(drawn[0] & 255) % 8);
	EXPECT_TRUE(random->flags & MF_DROPPED) << "the class is dropped by default";

	draws.Start();
	AActor* kept = SpawnAt(synchronized);
	kept->LevelSpawned();
	EXPECT_EQ(kept->tics, 8);
	EXPECT_TRUE(draws.Draws().empty());

	AActor* placed = SpawnAt(undropped);
	placed->flags |= MF_DROPPED;
	placed->SpawnFlags = 0x8;
	placed->LevelSpawned();
	EXPECT_FALSE(placed->flags & MF_DROPPED);
	EXPECT_TRUE(placed->flags & MF_AMBUSH) << "the spawn options follow";
}

TEST_F(ActorLifecycleTest, DormantMapMonsterGoesInactiveThroughItsSpawnOptions)
{
	std::vector<FState> states(2);
	for (FState& state : states)
	{
		state.UseFlags = 0x1;
		state.Tics = 5;
		state.NextState = &state;
	}
	PClassActor* monster = Derive("LifeDormant", thing);
	SetOwnedStates(monster, states.data(), 2);
	SetStateLabel(monster, NAME_Inactive, &states[1]);
	Defaults(monster)->SpawnState = &states[0];
	Defaults(monster)->flags3 |= MF3_ISMONSTER;
	AActor* sleeper = AActor::StaticSpawn(level, monster, TVector3<double>(64, 64, Z_ON_FLOOR), NO_REPLACE, true);
	sleeper->SpawnFlags = 0x10;
	sleeper->HandleSpawnFlags();
	EXPECT_TRUE(sleeper->flags2 & MF2_DORMANT);
	EXPECT_EQ(sleeper->curstate, &states[1]);

	// The dead stay as they are either way; an ice corpse does not.
	AActor* corpse = SpawnAt(monster);
	corpse->health = 0;
	corpse->CallDeactivate(nullptr);
	EXPECT_FALSE(corpse->flags2 & MF2_DORMANT);
	EXPECT_EQ(corpse->curstate, &states[0]);
	corpse->flags |= MF_ICECORPSE;
	corpse->CallDeactivate(nullptr);
	EXPECT_TRUE(corpse->flags2 & MF2_DORMANT);
	EXPECT_EQ(corpse->curstate, &states[1]);

	// Spawned dormant outside the map, BeginPlay deactivates it.
	Defaults(monster)->flags2 |= MF2_DORMANT;
	AActor* placed = SpawnAt(monster);
	EXPECT_TRUE(placed->flags2 & MF2_DORMANT);
	EXPECT_EQ(placed->curstate, &states[1]);
}

TEST_F(ActorLifecycleTest, SpeedTestsOfTheSkill)
{
	struct Case
	{
		uint32_t flags5;
		bool skillFast;
		bool expected;
	};
	const Case cases[] = {
		{ 0, false, false },
		{ 0, true, true },
		{ MF5_NEVERFAST, true, false },
		{ MF5_ALWAYSFAST, false, true },
		{ MF5_ALWAYSFAST | MF5_NEVERFAST, false, true },
	};
	AActor* mobj = SpawnAt(thing);
	for (const Case& test : cases)
	{
		SkillList[0].FastMonsters = test.skillFast;
		mobj->flags5 = test.flags5;
		EXPECT_EQ(mobj->isFast(), test.expected) << test.flags5 << " " << test.skillFast;
	}
	EXPECT_FALSE(mobj->isSlow());
	SkillList[0].SlowMonsters = true;
	EXPECT_TRUE(mobj->isSlow());
}

TEST_F(ActorLifecycleTest, DestructionCleansUpEverythingTheActorHeld)
{
	AActor* holder = SpawnAt(thing);
	AActor* first = SpawnAt(thing);
	AActor* second = SpawnAt(thing);
	AActor* already = SpawnAt(thing);
	holder->Inv = first;
	first->Inv = second;
	second->Inv = already;
	already->Destroy();
	holder->SetTID(12);
	auto* view = new DViewPosition;
	holder->ViewPos = view;
	ASSERT_NE(holder->Sector, nullptr);
	ASSERT_NE(holder->BlockNodeList, nullptr);
	ASSERT_EQ(holder->ViewPos.ForceGet(), view);
	FDynamicLight* light = FDynamicLight::Create(level, holder);
	holder->DynamicLightList.Push(light);

	holder->Destroy();
	EXPECT_TRUE(first->Flags & FlagDestroyed);
	EXPECT_TRUE(second->Flags & FlagDestroyed);
	EXPECT_EQ(holder->Inv.ForceGet(), nullptr);
	EXPECT_EQ(first->Inv.ForceGet(), nullptr);
	EXPECT_EQ(holder->tid, 0);
	EXPECT_FALSE(level->IsTIDUsed(12));
	EXPECT_TRUE(holder->flags & MF_NOSECTOR);
	EXPECT_TRUE(holder->flags & MF_NOBLOCKMAP);
	EXPECT_EQ(holder->BlockNodeList, nullptr);
	for (AActor* inSector = level->sectors[0].thinglist; inSector != nullptr; inSector = inSector->snext)
	{
		EXPECT_NE(inSector, holder);
	}
	EXPECT_TRUE(static_cast<DObject*>(view)->Flags & FlagDestroyed);
	EXPECT_EQ(holder->ViewPos.ForceGet(), nullptr);
	// The actor's light goes with it, back to the free records.
	EXPECT_EQ(holder->DynamicLightList.Size(), 0u);
	EXPECT_EQ(level->lights, nullptr);
	EXPECT_EQ(FDynamicLight::Create(level, nullptr), light) << "the record is taken again first";
	level->lights->ReleaseLight();
}

TEST_F(ActorLifecycleTest, MorphPairsGoTogetherOnlyFromTheVisibleBody)
{
	Defaults(thing)->flags |= MF_COUNTKILL;
	AActor* hidden = SpawnAt(thing);
	AActor* visible = SpawnAt(thing);
	EXPECT_EQ(level->total_monsters, 2);
	ASSERT_TRUE(MorphPointerSubstitution(hidden, visible));
	EXPECT_TRUE(hidden->flags & MF_UNMORPHED);
	EXPECT_EQ(hidden->alternative.Get(), visible);
	EXPECT_EQ(visible->alternative.Get(), hidden);

	hidden->Destroy();
	EXPECT_FALSE(visible->Flags & FlagDestroyed);
	EXPECT_EQ(visible->alternative.Get(), nullptr) << "the link to a destroyed body reads as none";

	AActor* hidden2 = SpawnAt(thing);
	AActor* visible2 = SpawnAt(thing);
	ASSERT_TRUE(MorphPointerSubstitution(hidden2, visible2));
	const int counted = level->total_monsters;
	visible2->Destroy();
	EXPECT_TRUE(hidden2->Flags & FlagDestroyed);
	EXPECT_EQ(level->total_monsters, counted - 1) << "the hidden body's kill leaves the count";
}

TEST_F(ActorLifecycleTest, MorphAndUnmorphSwapThePlayerAndTheLinks)
{
	AActor* body = SpawnAt(pawn);
	AActor* morphed = SpawnAt(pawn);
	AActor* voodoo = SpawnAt(pawn);
	AActor* monster = SpawnAt(thing);
	playeringame[0] = true;
	players[0].mo = body;
	body->player = &players[0];
	voodoo->player = &players[0];
	players[0].camera = body;
	monster->target = body;

	EXPECT_FALSE(MorphPointerSubstitution(voodoo, morphed)) << "a voodoo doll cannot morph";
	EXPECT_FALSE(MorphPointerSubstitution(body, monster)) << "a player body only becomes another";
	EXPECT_FALSE(MorphPointerSubstitution(body, body));
	EXPECT_FALSE(MorphPointerSubstitution(body, nullptr));

	ASSERT_TRUE(MorphPointerSubstitution(body, morphed));
	EXPECT_EQ(players[0].mo, morphed);
	EXPECT_EQ(players[0].camera, morphed);
	EXPECT_EQ(monster->target.Get(), morphed);
	EXPECT_EQ(morphed->player, &players[0]);
	EXPECT_EQ(body->player, nullptr);
	EXPECT_TRUE(body->flags & MF_UNMORPHED);
	EXPECT_FALSE(MorphPointerSubstitution(body, morphed)) << "the hidden body cannot morph again";

	ASSERT_TRUE(MorphPointerSubstitution(morphed, body));
	EXPECT_EQ(players[0].mo, body);
	EXPECT_EQ(body->player, &players[0]);
	EXPECT_FALSE(body->flags & MF_UNMORPHED);
	EXPECT_EQ(body->alternative.Get(), nullptr);
	EXPECT_EQ(morphed->alternative.Get(), nullptr);
}

TEST_F(ActorLifecycleTest, MorphHooksRunOnBothBodiesAndTheNewOneTakesTheInventory)
{
	PClassActor* creature = Derive("LifeCreature", thing);
	hooks->Install(creature, "PreMorph", &RecordingMorphHook<PreMorphName>);
	hooks->Install(creature, "PreUnmorph", &RecordingMorphHook<PreUnmorphName>);
	// "ObtainInventory" is a plain function of Actor, not a hook.
	TArray<PType*> none;
	PPrototype* prototype = NewPrototype(none, none);
	VMNativeFunction* obtain = calltest::NewNativeFunction("Actor.ObtainInventory", &RecordingMorphHook<ObtainName>);
	obtain->Prototype = prototype;
	auto* symbol = new PFunction(actor->ScriptType, "ObtainInventory");
	TArray<uint32_t> flags;
	TArray<FName> names;
	symbol->AddVariant(prototype, flags, names, obtain, VARF_Method, 0);
	ASSERT_NE(actor->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr);

	AActor* original = SpawnAt(creature);
	AActor* beast = SpawnAt(creature);
	MorphCalls.clear();
	ASSERT_TRUE(MorphPointerSubstitution(original, beast));
	EXPECT_EQ(MorphCalls, (std::vector<MorphCall>{
		{ "PreMorph", original, beast, 0 },
		{ "PreMorph", beast, original, 1 },
		{ "ObtainInventory", beast, original, -1 },
	}));
	MorphCalls.clear();
	ASSERT_TRUE(MorphPointerSubstitution(beast, original));
	EXPECT_EQ(MorphCalls, (std::vector<MorphCall>{
		{ "PreUnmorph", beast, original, 0 },
		{ "PreUnmorph", original, beast, 1 },
		{ "ObtainInventory", original, beast, -1 },
	}));

	// An item in someone's hands is not swapped, nor swapped for.
	PClassActor* inventory = Derive("Inventory", thing);
	AddVar(inventory, "Owner", NewPointer(actor));
	AActor* held = SpawnAt(inventory);
	AActor* loose = SpawnAt(inventory);
	*static_cast<AActor**>(held->ScriptVar(NAME_Owner, nullptr)) = original;
	EXPECT_FALSE(MorphPointerSubstitution(held, loose));
	EXPECT_FALSE(MorphPointerSubstitution(loose, held));
	EXPECT_TRUE(MorphPointerSubstitution(loose, SpawnAt(thing)));
}

TEST_F(ActorLifecycleTest, PlayerSubstitutionMovesEveryReferenceToTheNewBody)
{
	AActor* old = SpawnAt(pawn);
	AActor* reborn = SpawnAt(pawn);
	AActor* monster = SpawnAt(thing);
	AActor* gone = SpawnAt(pawn);
	playeringame[1] = true;
	player_t& player = players[1];
	player.mo = old;
	player.attacker = old;
	player.poisoner = old;
	player.camera = old;
	player.ConversationPC = old;
	level->sectors[0].SoundTarget = old;
	monster->tracer = old;
	players[2].mo = old; // not in the game: left alone

	PlayerPointerSubstitution(old, monster, false);
	EXPECT_EQ(player.mo, old) << "only player bodies stand in for each other";

	PlayerPointerSubstitution(old, reborn, false);
	EXPECT_EQ(player.mo, reborn);
	EXPECT_EQ(player.attacker.Get(), reborn);
	EXPECT_EQ(player.poisoner.Get(), reborn);
	EXPECT_EQ(player.camera, reborn);
	EXPECT_EQ(player.ConversationPC.Get(), reborn);
	EXPECT_EQ(level->sectors[0].SoundTarget, reborn);
	EXPECT_EQ(monster->tracer.Get(), reborn);
	EXPECT_EQ(players[2].mo, old);

	// A camera on a destroyed actor is cleared rather than kept.
	player.camera = gone;
	gone->Destroy();
	PlayerPointerSubstitution(reborn, old, false);
	EXPECT_EQ(player.camera, nullptr);
	EXPECT_EQ(player.mo, old);
}

} // namespace
