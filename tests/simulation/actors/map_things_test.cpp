// Map things placed into a level: the game-mode, skill and class filters,
// player and deathmatch starts, the sound-sequence override, the thing's own
// settings on the actor, and the player bodies spawned at starts.

#include "support/actor_fixtures.h"

#include <memory>
#include <string>

#include "console/cvars.h"
#include "world/world_state.h"
#include "world/user_info.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "objects/thinker_iterator.h"
#include "world/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "simulation/actors/player_classes.h"
#include "simulation/actors/player_spawn.h"
#include "simulation/actors/prediction.h"
#include "simulation/mapscripts/fraggle_scripts.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "simulation/actors/map_thing_spawn.h"

namespace
{

int DieFromSpawnActions = 0;

int CountingAction(VMValue*, int, VMReturn*, int)
{
	DieFromSpawnActions++;
	return 0;
}

std::vector<std::pair<AActor*, AActor*>> InventoryMoves;

int RecordingObtainInventory(VMValue* params, int count, VMReturn*, int)
{
	InventoryMoves.push_back({ static_cast<AActor*>(params[0].a), count > 1 ? static_cast<AActor*>(params[1].a) : nullptr });
	return 0;
}

class MapThingTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(0, 0, 512, 512, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		SkillList.Push(FSkillInfo());
		SkillList[0].SpawnFilter = 2;
		skill = 0;

		const int sprite = GetSpriteIndex("MTST");
		SpriteDefinitions[unsigned(sprite)].numframes = 1;
		spawnState.sprite = sprite;
		spawnState.Tics = -1;
		spawnState.UseFlags = SUF_ACTOR;

		thing = Derive("MapTestThing");
		Framed(thing);
		Defaults(thing)->health = 100;
		Defaults(thing)->Gravity = 1;
		Defaults(thing)->Scale = { 1, 1 };
		EditorNumberMap.Clear();
		EditorNumberMap[3001].Type = thing;
		EditorNumberMap[1].Special = SMT_Player1Start;
		EditorNumberMap[11].Special = SMT_DeathmatchStart;
		EditorNumberMap[1400].Special = SMT_SSeqOverride;

		saved = { multiplayer, *deathmatch, *dmflags, *dmflags2, *dmflags3, consoleplayer };
		multiplayer = false;
		deathmatch = 0;
		dmflags = 0;
		dmflags2 = 0;
		dmflags3 = 0;
		consoleplayer = 0;
		PlayerClasses.Clear();
		for (int& choice : PlayerClassChoice) choice = 0;
		InventoryMoves.clear();
		DieFromSpawnActions = 0;
	}

	void TearDown() override
	{
		multiplayer = saved.multiplayer;
		deathmatch = saved.deathmatch;
		dmflags = saved.dmflags;
		dmflags2 = saved.dmflags2;
		dmflags3 = saved.dmflags3;
		consoleplayer = saved.consoleplayer;
		dumpspawnedthings = false;
		PlayerClasses.Clear();
		EditorNumberMap.Clear();
		for (player_t& player : players) player.userinfo.Clear();
		ResetSpriteTable();
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	void Framed(PClassActor* cls)
	{
		Defaults(cls)->SpawnState = &spawnState;
		Defaults(cls)->Height = 56;
		Defaults(cls)->radius = 16;
	}

	// A thing for every mode and the skill in play.
	FMapThing Thing(int ednum, double x = 64, double y = 64, uint32_t flags = MTF_SINGLE | MTF_COOPERATIVE | MTF_DEATHMATCH)
	{
		FMapThing mthing;
		mthing.EdNum = int16_t(ednum);
		mthing.info = FindEditorNumber(ednum);
		mthing.pos.X = x;
		mthing.pos.Y = y;
		mthing.flags = flags;
		mthing.SkillFilter = 0xffff;
		mthing.ClassFilter = 0xffff;
		return mthing;
	}

	AActor* Place(FMapThing mthing, int position = 0) { return level->SpawnMapThing(&mthing, position); }

	// A pawn class with the spawn mask and view height the pawn code reads.
	PClassActor* Pawn(const char* name, int spawnMask = 0)
	{
		if (pawnBase == nullptr)
		{
			pawnBase = Derive("PlayerPawn");
			AddVar(pawnBase, "SpawnMask", BuiltinInt32);
			AddVar(pawnBase, "ViewHeight", BuiltinFloat64);
			Framed(pawnBase);
		}
		PClassActor* cls = Derive(name, pawnBase);
		Framed(cls);
		*static_cast<int*>(Defaults(cls)->ScriptVar(FName("SpawnMask"), nullptr)) = spawnMask;
		*static_cast<double*>(Defaults(cls)->ScriptVar(FName("ViewHeight"), nullptr)) = 41;
		FPlayerClass entry;
		entry.Type = cls;
		PlayerClasses.Push(entry);
		return cls;
	}

	// A method of Actor answered by a native, as the compiler would have
	// declared it.
	// In the class-data arena, so that the registry's shut-down ends it.
	static VMNativeFunction* NewNativeFunction(const char* name, VMNativeFunction::NativeCallType entry)
	{
		void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
		auto* function = ::new (memory) VMNativeFunction(entry, FName(name));
		function->DisplayName = name;
		return function;
	}

	void ActorMethod(const char* name, VMNativeFunction::NativeCallType entry)
	{
		VMNativeFunction* function = NewNativeFunction(name, entry);
		TArray<PType*> none;
		function->Prototype = NewPrototype(none, none);
		auto* symbol = new PFunction(actor->ScriptType, FName(name));
		TArray<uint32_t> argFlags;
		TArray<FName> argNames;
		symbol->AddVariant(function->Prototype, argFlags, argNames, function, VARF_Method, 0);
		ASSERT_NE(actor->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr);
	}

	struct Saved
	{
		bool multiplayer;
		int deathmatch, dmflags, dmflags2, dmflags3, consoleplayer;
	};

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* thing = nullptr;
	PClassActor* pawnBase = nullptr;
	FState spawnState;
	Saved saved {};
};

}

TEST_F(MapThingTest, GameModeAndSkillDecideWhatAppears)
{
	struct Case
	{
		const char* what;
		bool multi;
		int dm;
		int flags2;
		uint32_t thingFlags;
		bool spawned;
	};
	const Case cases[] = {
		{ "single-player thing alone", false, 0, 0, MTF_SINGLE, true },
		{ "deathmatch-only thing in single player", false, 0, 0, MTF_DEATHMATCH, false },
		{ "cooperative-only thing in single player", false, 0, 0, MTF_COOPERATIVE, false },
		{ "cooperative-only thing with sv_alwaysspawnmulti", false, 0, 0x20000000, MTF_COOPERATIVE, true },
		{ "cooperative-only thing in a cooperative game", true, 0, 0, MTF_COOPERATIVE, true },
		{ "single-player thing in a cooperative game", true, 0, 0, MTF_SINGLE, false },
		{ "deathmatch-only thing in deathmatch", true, 1, 0, MTF_DEATHMATCH, true },
		{ "deathmatch and cooperative thing in a cooperative game", true, 0, 0, MTF_COOPERATIVE | MTF_DEATHMATCH, true },
		{ "the same with sv_nothingspawn", true, 0, 0x10000000, MTF_COOPERATIVE | MTF_DEATHMATCH, false },
	};
	for (const Case& test : cases)
	{
		multiplayer = test.multi;
		deathmatch = test.dm;
		dmflags2 = test.flags2;
		AActor* mobj = Place(Thing(3001, 64, 64, test.thingFlags));
		EXPECT_EQ(mobj != nullptr, test.spawned) << test.what;
	}

	multiplayer = false;
	deathmatch = 0;
	dmflags2 = 0;
	FMapThing wrongSkill = Thing(3001);
	wrongSkill.SkillFilter = 1;
	EXPECT_EQ(Place(wrongSkill), nullptr);
	EditorNumberMap[3001].NoSkillFlags = true;
	wrongSkill.info = FindEditorNumber(3001);
	EXPECT_NE(Place(wrongSkill), nullptr) << "the entry ignores skill bits";

	Defaults(thing)->flags3 |= MF3_ISMONSTER;
	dmflags = 0x1000;
	EXPECT_EQ(Place(Thing(3001)), nullptr) << "sv_nomonsters";
	dmflags = 0;
	ASSERT_NE(Place(Thing(3001)), nullptr);
	level->flags2 |= LEVEL2_NOMONSTERS;
	EXPECT_EQ(Place(Thing(3001)), nullptr) << "a level entered without monsters";
	Defaults(thing)->flags3 &= ~MF3_ISMONSTER;
	EXPECT_NE(Place(Thing(3001)), nullptr) << "other things still appear";
}

TEST_F(MapThingTest, CooperativeClassFilterUsesEveryPlayersClass)
{
	Pawn("FilterFighter", 1);
	Pawn("FilterCleric", 2);
	multiplayer = true;
	playeringame[0] = playeringame[1] = true;
	players[0].CurrentPlayerClass = 0;
	players[1].CurrentPlayerClass = 1;
	FMapThing mageOnly = Thing(3001);
	mageOnly.ClassFilter = 4;
	FMapThing clericOnly = Thing(3001);
	clericOnly.ClassFilter = 2;
	EXPECT_EQ(Place(mageOnly), nullptr);
	EXPECT_NE(Place(clericOnly), nullptr);

	Pawn("FilterAny", 0);
	players[1].CurrentPlayerClass = 2;
	EXPECT_NE(Place(mageOnly), nullptr) << "a player without class bits lifts the filter";

	// A class number past the list, from a savegame or a peer, plays the
	// first class.
	players[1].CurrentPlayerClass = 200;
	EXPECT_EQ(Place(mageOnly), nullptr);
	EXPECT_EQ(players[1].GetSpawnClass(), 1);
}

TEST_F(MapThingTest, StartsAreRecordedForTheRequestedPositionOnly)
{
	FMapThing otherPosition = Thing(1, 100, 100);
	otherPosition.args[0] = 1;
	EXPECT_EQ(Place(otherPosition, 0), nullptr);
	EXPECT_EQ(level->playerstarts[0].type, 0) << "a start of another position is ignored";
	EXPECT_EQ(level->AllPlayerStarts.Size(), 0u);

	FMapThing start = Thing(1, 100, 120);
	start.angle = 90;
	EXPECT_EQ(Place(start, 0), nullptr) << "player 1 is not in the game";
	EXPECT_EQ(level->playerstarts[0].type, 1);
	EXPECT_EQ(level->playerstarts[0].pos.Y, 120);
	EXPECT_EQ(level->playerstarts[0].angle, 90);
	ASSERT_EQ(level->AllPlayerStarts.Size(), 1u);

	FMapThing dmStart = Thing(11, 200, 200);
	EXPECT_EQ(Place(dmStart), nullptr);
	ASSERT_EQ(level->deathmatchstarts.Size(), 1u);
	EXPECT_EQ(level->deathmatchstarts[0].pos.X, 200);
	EXPECT_EQ(level->deathmatchstarts[0].type, 0);
}

TEST_F(MapThingTest, UnknownNumbersAndSoundSequences)
{
	PrintCapture printed;
	EXPECT_EQ(Place(Thing(4242, 10, 20)), nullptr);
	EXPECT_EQ(printed.Take(), "Unknown type 4242 at (10.0, 20.0)\n");
	EditorNumberMap[0].Type = thing;
	AActor* stand_in = Place(Thing(4242, 10, 20));
	ASSERT_NE(stand_in, nullptr) << "entry 0 stands in";
	EXPECT_EQ(stand_in->GetClass(), thing);
	printed.Take();
	EXPECT_EQ(Place(Thing(0)), nullptr);
	EXPECT_EQ(printed.Take(), "") << "editor number 0 is nothing";

	struct Case
	{
		int arg;
		int expected;
		const char* message;
	};
	const Case cases[] = {
		{ 255, -1, "" },
		{ 5, 5, "" },
		{ 63, 63, "" },
		{ 64, 7, "Sound sequence 64 out of range\n" },
		{ -3, 7, "Sound sequence -3 out of range\n" },
		{ -1, 7, "Sound sequence -1 out of range\n" },
	};
	for (const Case& test : cases)
	{
		level->sectors[0].seqType = 7;
		FMapThing sequence = Thing(1400);
		sequence.args[0] = test.arg;
		EXPECT_EQ(Place(sequence), nullptr);
		EXPECT_EQ(level->sectors[0].seqType, test.expected) << test.arg;
		EXPECT_EQ(printed.Take(), test.message);
	}
}

TEST_F(MapThingTest, TheThingsSettingsReachTheActor)
{
	FMapThing settings = Thing(3001, 100, 140);
	settings.pos.Z = 24;
	settings.angle = 45;
	settings.thingid = 12;
	settings.special = 80;
	settings.args[0] = 9;
	settings.Alpha = 0.5;
	settings.ScaleX = 2;
	settings.score = 30;
	settings.FloatbobPhase = 12;
	AActor* mobj = Place(settings);
	ASSERT_NE(mobj, nullptr);
	EXPECT_EQ(mobj->pos.Z, 24);
	EXPECT_EQ(mobj->floorz, mobj->Sector->floorplane.ZatPoint(100., 140.)) << "it stands on its sector's floor";
	EXPECT_EQ(mobj->ceilingz, mobj->Sector->ceilingplane.ZatPoint(100., 140.));
	EXPECT_EQ(mobj->SpawnPoint, TVector3<double>(100, 140, 24));
	EXPECT_EQ(mobj->Angles.Yaw.Degrees(), 45);
	EXPECT_EQ(mobj->SpawnAngle, 45);
	EXPECT_EQ(mobj->tid, 12);
	EXPECT_EQ(mobj->special, 80);
	EXPECT_EQ(mobj->args[0], 9);
	EXPECT_EQ(mobj->Alpha, 0.5);
	EXPECT_EQ(mobj->Scale.X, 2);
	EXPECT_EQ(mobj->Scale.Y, 1);
	EXPECT_EQ(mobj->Score, 30);
	EXPECT_EQ(mobj->FloatBobPhase, 12);

	struct GravityCase
	{
		double value;
		double gravity;
		bool noGravity;
	};
	for (const GravityCase& test : { GravityCase { 0, 0, true }, GravityCase { -0.5, 0.5, false }, GravityCase { 2, 2, false } })
	{
		FMapThing floating = Thing(3001);
		floating.Gravity = test.value;
		AActor* placed = Place(floating);
		ASSERT_NE(placed, nullptr);
		EXPECT_EQ(placed->Gravity, test.gravity) << test.value;
		EXPECT_EQ((placed->flags & MF_NOGRAVITY) != 0, test.noGravity) << test.value;
	}

	Defaults(thing)->RenderStyle = LegacyRenderStyles[STYLE_Translucent];
	struct StyleCase
	{
		uint32_t number;
		int style;
	};
	for (const StyleCase& test : { StyleCase { 7, STYLE_Add }, StyleCase { 19, STYLE_Translucent },
			 StyleCase { 18, STYLE_ColorAdd }, StyleCase { 25, STYLE_None }, StyleCase { uint32_t(-2), STYLE_None } })
	{
		FMapThing styled = Thing(3001);
		styled.RenderStyle = test.number;
		AActor* placed = Place(styled);
		ASSERT_NE(placed, nullptr);
		EXPECT_EQ(placed->RenderStyle.AsDWORD, LegacyRenderStyles[test.style].AsDWORD) << test.number;
	}
}

TEST_F(MapThingTest, HealthScalesOrReplacesAndZeroPlacesTheThingDead)
{
	FState dead[1];
	dead[0].sprite = spawnState.sprite;
	dead[0].Tics = -1;
	dead[0].Frame = 4;
	dead[0].UseFlags = SUF_ACTOR;
	dead[0].ActionFunc = NewNativeFunction("CountingAction", &CountingAction);
	SetStateLabel(thing, FName("DieFromSpawn"), &dead[0]);

	struct Case
	{
		double health;
		int expected;
		int startHealth;
	};
	for (const Case& test : { Case { -50, 50, 50 }, Case { 2, 200, 200 }, Case { 1, 100, 0 }, Case { 0.5, 50, 50 } })
	{
		FMapThing mthing = Thing(3001);
		mthing.Health = test.health;
		AActor* mobj = Place(mthing);
		ASSERT_NE(mobj, nullptr);
		EXPECT_EQ(mobj->health, test.expected) << test.health;
		EXPECT_EQ(mobj->StartHealth, test.startHealth) << test.health;
		EXPECT_EQ(mobj->curstate, &spawnState);
	}

	FMapThing corpse = Thing(3001);
	corpse.Health = 0;
	AActor* mobj = Place(corpse);
	ASSERT_NE(mobj, nullptr);
	EXPECT_EQ(mobj->curstate, &dead[0]);
	EXPECT_EQ(mobj->frame, 4);
	EXPECT_EQ(DieFromSpawnActions, 0) << "the death state's action does not run";
	EXPECT_EQ(mobj->health, 0);
	mobj->Destroy();
}

TEST_F(MapThingTest, TheNumberedFormDumpsAndRegistersEveryThing)
{
	dumpspawnedthings = true;
	DFraggleThinker* scripts = CreateFraggleThinker(level);
	PrintCapture printed;
	FMapThing present = Thing(3001, 32, 48);
	FMapThing absent = Thing(3001, 1, 2, MTF_DEATHMATCH);
	AActor* first = level->SpawnMapThing(0, &present, 0);
	AActor* second = level->SpawnMapThing(1, &absent, 0);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(second, nullptr);
	EXPECT_EQ(printed.Take(),
		"    0: (32.000000, 48.000000, 0.000000), doomednum =  3001, flags = 0700, type = MapTestThing\n"
		"    1: (1.000000, 2.000000, 0.000000), doomednum =  3001, flags = 0400, type = (none)\n");
	ASSERT_EQ(scripts->spawnedthings.Size(), 2u) << "a thing that spawned nothing keeps its number";
	EXPECT_EQ(scripts->spawnedthings[0].Get(), first);
	EXPECT_EQ(scripts->spawnedthings[1].Get(), nullptr);
	first->Destroy();
	EXPECT_EQ(scripts->spawnedthings[0].Get(), nullptr) << "a thing that is gone";
	scripts->Destroy();
}

TEST_F(MapThingTest, PlayerClassChoiceStaysInsideTheClassList)
{
	playeringame[0] = true;
	EXPECT_THROW(level->PlayerSpawnPickClass(0), CRecoverableError) << "no player classes";
	try
	{
		level->PlayerSpawnPickClass(0);
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.what(), "No player classes defined");
	}

	Pawn("ChoiceA");
	Pawn("ChoiceB");
	Pawn("ChoiceC");
	players[0].userinfo.Reset(0);
	FBaseCVar* userClass = players[0].userinfo.Find(FName("playerclass"));
	ASSERT_NE(userClass, nullptr);
	struct Case
	{
		bool deathmatch;
		int userSetting;
		int choice;
		int expected; // -1: random
	};
	const Case cases[] = {
		{ true, 1, 0, 1 },
		{ true, 7, 0, -1 },
		{ true, -1, 2, -1 },
		{ false, 1, 2, 2 },
		{ false, 0, 5, 0 },
		{ false, 0, -1, 0 },
	};
	for (const Case& test : cases)
	{
		multiplayer = true;
		deathmatch = test.deathmatch ? 1 : 0;
		UCVarValue value;
		value.Int = test.userSetting;
		userClass->ForceSet(value, ECVarType::Int, true);
		PlayerClassChoice[0] = test.choice;
		players[0].cls = nullptr;
		testsupport::DrawRecorder recorder({ "MultiClassChoice" });
		level->PlayerSpawnPickClass(0);
		const std::vector<uint32_t> draws = recorder.Draws("MultiClassChoice");
		const int expected = test.expected >= 0 ? test.expected : draws.empty() ? -1 : int((draws[0] & 255) % 3);
		EXPECT_EQ(draws.size(), test.expected >= 0 ? 0u : 1u) << test.userSetting << " " << test.choice;
		EXPECT_EQ(players[0].CurrentPlayerClass, expected) << test.userSetting << " " << test.choice;
		EXPECT_EQ(players[0].cls, PlayerClasses[unsigned(expected < 0 ? 0 : expected)].Type);
	}

	players[0].cls = PlayerClasses[1].Type;
	players[0].CurrentPlayerClass = 1;
	PlayerClassChoice[0] = 2;
	deathmatch = 0;
	level->PlayerSpawnPickClass(0);
	EXPECT_EQ(players[0].CurrentPlayerClass, 1) << "a player with a class keeps it";
}

TEST_F(MapThingTest, TwoStartsForOnePlayerLeaveTheEarlierBodyBehind)
{
	ActorMethod("ObtainInventory", &RecordingObtainInventory);
	Pawn("StartPawn");
	playeringame[0] = true;
	FMapThing first = Thing(1, 100, 100);
	FMapThing second = Thing(1, 300, 300);

	AActor* earlier = Place(first);
	ASSERT_NE(earlier, nullptr);
	AActor* later = Place(second);
	ASSERT_NE(later, nullptr);
	EXPECT_EQ(players[0].mo, later);
	EXPECT_EQ(earlier->player, &players[0]) << "the earlier body still names the player";
	EXPECT_FALSE(earlier->Flags & FlagDestroyed);
	ASSERT_EQ(level->AllPlayerStarts.Size(), 1u);
	EXPECT_EQ(level->AllPlayerStarts[0].pos.X, 300);
	ASSERT_EQ(InventoryMoves.size(), 1u);
	EXPECT_EQ(InventoryMoves[0].first, later);
	EXPECT_EQ(InventoryMoves[0].second, earlier);

	EXPECT_EQ(level->SpawnPlayer(nullptr, 0), nullptr);
	EXPECT_EQ(level->SpawnPlayer(&level->playerstarts[0], 8), nullptr);
	EXPECT_EQ(level->SpawnPlayer(&level->playerstarts[0], 1), nullptr) << "player 2 is not in the game";
}

TEST_F(MapThingTest, ASpawnedPlayerStartsAFreshLife)
{
	PClassActor* pawn = Pawn("FreshPawn");
	PClassActor* fog = Derive("FreshFog");
	Framed(fog);
	Defaults(pawn)->TeleFogDestType = fog;
	FPlayerSkin skin;
	skin.SkinName = "base";
	skin.sprite = spawnState.sprite;
	PlayerSkins.Push(skin);
	playeringame[0] = playeringame[2] = true;
	players[2].userinfo.Reset(2);
	// A skin number from a peer beyond the loaded skins.
	players[2].userinfo.SkinNumChanged(9);
	player_t& p = players[2];
	p.health = 80;
	p.fixedcolormap = 5;
	p.MUSINFOtics = 3;
	p.crouchfactor = 0.5;
	p.crouchdir = 1;
	p.MinPitch = -30;
	FPlayerStart start;
	start.pos.X = 200;
	start.pos.Y = 200;
	start.angle = 90;
	start.type = 3;

	multiplayer = true;
	AActor* mobj = level->SpawnPlayer(&start, 2);
	ASSERT_NE(mobj, nullptr);
	EXPECT_EQ(p.mo, mobj);
	EXPECT_EQ(mobj->player, &p);
	EXPECT_EQ(mobj->FriendPlayer, 3);
	EXPECT_EQ(mobj->health, 80);
	EXPECT_EQ(mobj->Angles.Yaw.Degrees(), 90);
	EXPECT_EQ(p.camera, mobj);
	EXPECT_EQ(p.DesiredFOV, 90.f);
	EXPECT_EQ(p.FOV, 90.f);
	EXPECT_EQ(p.MUSINFOtics, -1);
	EXPECT_EQ(p.fixedcolormap, -1);
	EXPECT_EQ(p.fixedlightlevel, -1);
	EXPECT_EQ(p.viewheight, 41);
	EXPECT_EQ(p.crouchfactor, 1);
	EXPECT_EQ(p.crouchdir, 0);
	EXPECT_EQ(p.MinPitch, 0);
	EXPECT_EQ(mobj->Translation, 2u | 0x10000u);
	EXPECT_EQ(mobj->sprite, spawnState.sprite);
	EXPECT_EQ(players[2].userinfo.GetSkin(), 0) << "the skin outside the list reads as the first";

	AActor* fogActor = nullptr;
	TThinkerIterator<AActor> it(level);
	while (AActor* actor = it.Next())
	{
		if (actor->GetClass() == fog) fogActor = actor;
	}
	ASSERT_NE(fogActor, nullptr) << "a network game marks the arrival";
	EXPECT_NEAR(fogActor->pos.X, 200, 1e-9);
	EXPECT_NEAR(fogActor->pos.Y, 220, 1e-9);
	EXPECT_EQ(fogActor->target.Get(), mobj);

	Defaults(pawn)->flags2 |= MF2_DONTTRANSLATE;
	Defaults(pawn)->Translation = 7;
	multiplayer = false;
	AActor* plain = level->SpawnPlayer(&start, 0);
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->Translation, 7u);
}

TEST_F(MapThingTest, SpawningResetsPredictionAndRaisesTheWeapon)
{
	Pawn("LayerPawn");
	playeringame[0] = true;
	consoleplayer = 0;
	FPlayerStart start;
	start.pos.X = 100;
	start.pos.Y = 100;
	start.type = 1;
	player_t& p = players[0];

	PredictionLast.gametic = 12;
	AActor* weapon = level->SpawnPlayer(&start, 0);
	ASSERT_NE(weapon, nullptr);
	EXPECT_EQ(PredictionLast.gametic, -1) << "the console player's new body starts without smoothing";

	struct Case
	{
		int flags;
		bool weaponPending;
		const char* what;
	};
	const Case cases[] = {
		{ 0, true, "the ready weapon comes up again" },
		{ SPF_WEAPONFULLYUP, false, "the weapon shows fully raised, nothing pending" },
		{ SPF_TEMPPLAYER, false, "a temporary body leaves the layers alone" },
	};
	for (const Case& c : cases)
	{
		p.ReadyWeapon = weapon;
		p.PendingWeapon = nullptr;
		p.playerstate = PST_LIVE;
		ASSERT_NE(level->SpawnPlayer(&start, 0, c.flags), nullptr) << c.what;
		if (c.flags & SPF_TEMPPLAYER)
		{
			EXPECT_EQ(p.PendingWeapon, nullptr) << c.what;
		}
		else
		{
			EXPECT_EQ(p.PendingWeapon, c.weaponPending ? static_cast<DObject*>(p.ReadyWeapon) : WP_NOCHANGE) << c.what;
		}
	}
}

namespace
{
std::vector<int> RebornPlayers;
}

TEST_F(MapThingTest, ARebornPlayerTakesTheOldBodysPlace)
{
	Pawn("RebornPawn");
	playeringame[0] = true;
	RebornPlayers.clear();
	auto* const gameFlowReborn = PlayerRebornHandler;
	PlayerRebornHandler = [](FLevelLocals*, int playernum) { RebornPlayers.push_back(playernum); };
	FPlayerStart start;
	start.pos.X = 100;
	start.pos.Y = 100;
	AActor* first = level->SpawnPlayer(&start, 0);
	ASSERT_NE(first, nullptr);
	EXPECT_TRUE(RebornPlayers.empty()) << "a living player is not reborn";
	first->Angles.Yaw = DAngle::fromDeg(30);
	AActor* watcher = AActor::StaticSpawn(level, thing, TVector3<double>(400, 400, 0), NO_REPLACE);
	watcher->LastHeard = first;
	watcher->target = first;
	level->sectors[0].SoundTarget = first;

	players[0].playerstate = PST_REBORN;
	players[0].LastSafePos = TVector3<double>(300, 250, 0);
	dmflags2 = 0x1000;
	AActor* second = level->SpawnPlayer(&start, 0);
	PlayerRebornHandler = gameFlowReborn;
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(RebornPlayers, std::vector<int> { 0 });
	EXPECT_EQ(second->pos.X, 300) << "sv_samespawnspot puts the body where the player last stood safely";
	EXPECT_EQ(second->pos.Y, 250);
	EXPECT_EQ(second->Angles.Yaw.Degrees(), 30);
	EXPECT_EQ(players[0].playerstate, PST_LIVE);
	EXPECT_EQ(watcher->LastHeard.Get(), nullptr);
	EXPECT_EQ(level->sectors[0].SoundTarget, nullptr);
	EXPECT_EQ(watcher->target.Get(), second);

	players[0].playerstate = PST_REBORN;
	players[0].LastDamageType = NAME_Suicide;
	PlayerRebornHandler = [](FLevelLocals*, int playernum) { RebornPlayers.push_back(playernum); };
	AActor* third = level->SpawnPlayer(&start, 0);
	PlayerRebornHandler = gameFlowReborn;
	ASSERT_NE(third, nullptr);
	EXPECT_EQ(third->pos.X, 100) << "a suicide starts again at the start";
}
