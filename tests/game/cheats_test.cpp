// The cheat effects: the numbered cheats and their messages, the item
// cheats that the pawn's scripts carry out, the suicide thinker, the hitscan
// cheat and its console command.

#include "support/actor_fixtures.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "game/cheats/cheats.h"
#include "level/game_serializer.h"
#include "game/network/network.h"
#include "game/flow/play_ticker.h"
#include "world/world_state.h"
#include "world/user_info.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/thinker_iterator.h"
#include "world/viewpoint.h"
#include "scripting/frontend/dehacked.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/movement/touching_lists.h"
#include "support/console_commands.h"
#include "support/level_builder.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "utility/system_hooks.h"
#include "console/cvar_definitions.h"

namespace
{

// What the pawn's cheat virtuals were asked: "Class.Function name amount".
std::vector<std::string> CheatScriptCalls;
FString MorphAnswer;

std::string CallerClass(VMValue* param)
{
	return static_cast<AActor*>(param[0].a)->GetClass()->TypeName();
}

std::string ItemArguments(VMValue* param, int paramCount)
{
	std::string text = static_cast<FString*>(param[1].a)->GetChars();
	for (int i = 2; i < paramCount; i++)
	{
		text += " " + std::to_string(param[i].i);
	}
	return text;
}

int FakeCheatGive(VMValue* param, int paramCount, VMReturn*, int)
{
	CheatScriptCalls.push_back(CallerClass(param) + ".CheatGive " + ItemArguments(param, paramCount));
	return 0;
}

int FakeBaseCheatGive(VMValue* param, int paramCount, VMReturn*, int)
{
	CheatScriptCalls.push_back("base CheatGive " + ItemArguments(param, paramCount));
	return 0;
}

int FakeCheatTake(VMValue* param, int paramCount, VMReturn*, int)
{
	CheatScriptCalls.push_back(CallerClass(param) + ".CheatTake " + ItemArguments(param, paramCount));
	return 0;
}

int FakeCheatTakeInv(VMValue* param, int paramCount, VMReturn*, int)
{
	CheatScriptCalls.push_back(CallerClass(param) + ".CheatTakeInv " + ItemArguments(param, paramCount));
	return 0;
}

int FakeCheatTakeWeaps(VMValue* param, int paramCount, VMReturn*, int)
{
	EXPECT_EQ(paramCount, 1);
	CheatScriptCalls.push_back(CallerClass(param) + ".CheatTakeWeaps");
	return 0;
}

int FakeCheatMorph(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
{
	EXPECT_EQ(paramCount, 3);
	auto* cls = static_cast<PClass*>(param[1].a);
	CheatScriptCalls.push_back(CallerClass(param) + ".CheatMorph " + (cls != nullptr ? cls->TypeName() : "null") +
		" " + std::to_string(param[2].i));
	if (returnCount > 0)
	{
		ret[0].SetString(MorphAnswer);
	}
	return returnCount > 0 ? 1 : 0;
}

// Pickups as the scripts make them: the item goes into the toucher's list.
int FakeTryPickup(VMValue* param, int, VMReturn* ret, int returnCount)
{
	auto* item = static_cast<AActor*>(param[0].a);
	auto* toucher = static_cast<AActor*>(param[1].a);
	item->Inv = toucher->Inv;
	toucher->Inv = item;
	if (returnCount > 1)
	{
		ret[0].SetInt(1);
		ret[1].SetPointer(toucher);
	}
	return returnCount;
}

int SigilPieces = 0;
int SigilCalls = 0;
PClassActor* SigilClass = nullptr;
int FakeGiveSigilPiece(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
{
	EXPECT_EQ(paramCount, 1);
	SigilCalls++;
	auto* pawn = static_cast<AActor*>(param[0].a);
	if (pawn->FindInventory(SigilClass, false) == nullptr)
	{
		AActor* sigil = static_cast<AActor*>(SigilClass->CreateNew());
		sigil->Inv = pawn->Inv;
		pawn->Inv = sigil;
	}
	if (returnCount > 0)
	{
		ret[0].SetInt(SigilPieces);
	}
	return returnCount > 0 ? 1 : 0;
}

struct CheatDamage
{
	AActor* target;
	AActor* inflictor;
	AActor* source;
	int damage;
	std::string type;
	double factorDuringHit;
	bool shootable;
	bool invulnerable;
};
std::vector<CheatDamage> CheatDamages;
int HealthAfterHit = -100;
bool DestroyOnHit = false;

// The actors' "DamageMobj": the hit is recorded with the target's state at
// the hit, then the target is left at HealthAfterHit (or destroyed).
int RecordCheatDamage(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	AActor* target = hit.target;
	CheatDamages.push_back({ target, hit.inflictor, hit.source, hit.damage, hit.type.GetChars(), target->DamageFactor,
		(target->flags & MF_SHOOTABLE) != 0, (target->flags2 & MF2_INVULNERABLE) != 0 });
	target->health = HealthAfterHit;
	if (DestroyOnHit)
	{
		target->Destroy();
	}
	return testsupport::AnswerHook(ret, numret, hit.damage);
}


bool CheatNetGame = false;
bool FakeCheatNetGame()
{
	return CheatNetGame;
}

const char* const CheatStrings[][2] = {
	{ "TXT_X_CHEATS", "%s cheats" },
	{ "TXT_MONSTERS_KILLED", "%d monsters killed" },
	{ "TXT_BADDIES_KILLED", "%d baddies killed" },
};

class CheatEffects : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		hooks->Install(actor, "DamageMobj", RecordCheatDamage);
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 256);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		SkillList.Push(FSkillInfo());
		skill = 0;

		playerPawn = Derive("PlayerPawn");
		Defaults(playerPawn)->health = 100;
		Defaults(playerPawn)->flags |= MF_SOLID | MF_SHOOTABLE;
		doomPlayer = Derive("DoomPlayer", playerPawn);
		// Every virtual is declared before the engine first looks one up.
		pawnHooks = std::make_unique<testsupport::HookRegistry>(playerPawn);
		pawnHooks->Install(playerPawn, "CheatGive", FakeBaseCheatGive);
		pawnHooks->Install(playerPawn, "CheatTake", FakeCheatTake);
		pawnHooks->Install(playerPawn, "CheatTakeInv", FakeCheatTakeInv);
		pawnHooks->Install(playerPawn, "CheatTakeWeaps", FakeCheatTakeWeaps);
		pawnHooks->Install(playerPawn, "CheatMorph", FakeCheatMorph);
		pawnHooks->Install(doomPlayer, "CheatGive", FakeCheatGive);

		for (int i = 0; i < 2; i++)
		{
			playeringame[i] = true;
			players[i].userinfo.Reset(i);
			players[i].playerstate = PST_LIVE;
			players[i].health = 100;
		}
		D_ReadUserInfoStrings(0, "\\name\\Alice", false);
		D_ReadUserInfoStrings(1, "\\name\\Bob", false);
		consoleplayer = 0;
		SpawnPawn(0, doomPlayer);
		SpawnPawn(1, doomPlayer);

		for (const auto& text : CheatStrings)
		{
			LocalStrings.InsertString(0, default_table, FName(text[0]), text[1]);
		}
		LocalStrings.UpdateLanguage(nullptr);

		CheatScriptCalls.clear();
		CheatDamages.clear();
		MorphAnswer = "";
		HealthAfterHit = -100;
		DestroyOnHit = false;
		ActorNativeServices = DefaultActorNativeServices();
		savedGodHealth = deh.GodModeHealth;
		savedGameType = gameinfo.gametype;
		savedNetGame = SystemHooks.System_NetGame;
		SystemHooks.System_NetGame = FakeCheatNetGame;
		CheatNetGame = false;
		deathmatch = 0;
		sv_cheats = false;
		globalfreeze = globalchangefreeze = false;
		SkipViewInterpolation = false;
	}

	void TearDown() override
	{
		for (const auto& text : CheatStrings)
		{
			LocalStrings.DeleteString(default_table, FName(text[0]));
		}
		LocalStrings.UpdateLanguage(nullptr);
		ActorNativeServices = DefaultActorNativeServices();
		deh.GodModeHealth = savedGodHealth;
		gameinfo.gametype = savedGameType;
		SystemHooks.System_NetGame = savedNetGame;
		deathmatch = 0;
		sv_cheats = false;
		globalfreeze = globalchangefreeze = false;
		SkipViewInterpolation = false;
		consoleplayer = 0;
		pawnHooks.reset();
		::Level = &PrimaryLevel;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* SpawnPawn(int playernum, PClassActor* cls)
	{
		AActor* pawn = AActor::StaticSpawn(level, cls, TVector3<double>(playernum * 100., 0, 0), NO_REPLACE);
		pawn->player = &players[playernum];
		pawn->health = 100;
		pawn->Angles.Yaw = DAngle::fromDeg(90.);
		players[playernum].mo = pawn;
		return pawn;
	}

	// Runs the cheat for the player; what it printed.
	std::string Cheat(int cheat, int playernum = 0)
	{
		PrintCapture capture;
		cht_DoCheat(&players[playernum], cheat);
		return capture.Take();
	}

	// An inventory class that scripts pick up.
	PClassActor* Item(const char* name, PClassActor* parent = nullptr)
	{
		if (inventory == nullptr)
		{
			inventory = Derive("Inventory");
			AddScriptFunction(inventory, "CallTryPickup", FakeTryPickup);
		}
		return Derive(name, parent != nullptr ? parent : inventory);
	}

	static int Held(AActor* owner, PClassActor* cls)
	{
		int count = 0;
		for (AActor* item = owner->Inv; item != nullptr; item = item->Inv)
		{
			count += item->GetClass() == cls && !(item->Flags & FlagDestroyed) ? 1 : 0;
		}
		return count;
	}

	std::vector<DSuicider*> Suiciders()
	{
		std::vector<DSuicider*> found;
		TThinkerIterator<DSuicider> iterator(level, DSuicider::SuiciderStatnum);
		while (DSuicider* suicider = iterator.Next())
		{
			found.push_back(suicider);
		}
		return found;
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* playerPawn = nullptr;
	PClassActor* doomPlayer = nullptr;
	PClassActor* inventory = nullptr;
	std::unique_ptr<testsupport::HookRegistry> pawnHooks;
	int savedGodHealth = 0;
	int savedGameType = 0;
	bool (*savedNetGame)() = nullptr;
};

TEST_F(CheatEffects, TogglesShowTheirOnAndOffMessages)
{
	struct Case
	{
		int cheat;
		uint32_t bits;
		const char* on;
		const char* off;
	};
	const Case cases[] = {
		{ CHT_GOD, 0x2, "STSTR_DQDON", "STSTR_DQDOFF" },
		{ CHT_NOCLIP, 0x1, "STSTR_NCON", "STSTR_NCOFF" },
		{ CHT_NOTARGET, 0x8, "TXT_NOTARGET_ON", "TXT_NOTARGET_OFF" },
		{ CHT_CHASECAM, 0x20, "TXT_CHASECAM_ON", "TXT_CHASECAM_OFF" },
		{ CHT_ANUBIS, 0x400, "TXT_ANUBIS_ON", "TXT_ANUBIS_OFF" },
		{ CHT_LEADBOOTS, 0x4, "TXT_LEADBOOTSON", "TXT_LEADBOOTSOFF" },
		{ CHT_BUDDHA, 0x8000000, "TXT_BUDDHAON", "TXT_BUDDHAOFF" },
		{ CHT_NOCLIP2, 0x40000001, "STSTR_NC2ON", "STSTR_NC2OFF" },
		{ CHT_BUDDHA2, 0x1000000, "TXT_BUDDHA2ON", "TXT_BUDDHA2OFF" },
		{ CHT_GOD2, 0x2000000, "STSTR_DQD2ON", "STSTR_DQD2OFF" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.cheat);
		players[0].cheats = 0x80000000u;
		EXPECT_EQ(Cheat(c.cheat), std::string(c.on) + "\n");
		EXPECT_EQ(players[0].cheats, c.bits | 0x80000000u);
		EXPECT_EQ(Cheat(c.cheat), std::string(c.off) + "\n");
		EXPECT_EQ(players[0].cheats, 0x80000000u) << "other bits stay";
	}
	EXPECT_TRUE(SkipViewInterpolation) << "the chase camera's jump is not blended";

	// The second no-clipping form clears the first with it.
	players[0].cheats = 0x1;
	Cheat(CHT_NOCLIP2);
	Cheat(CHT_NOCLIP2);
	EXPECT_EQ(players[0].cheats, 0u);

	players[0].cheats = 0x40 | 0x1000 | 0x2;
	EXPECT_EQ(Cheat(CHT_THAW), "TXT_NOT_FROZEN\n");
	EXPECT_EQ(players[0].cheats, 0x2u);
}

TEST_F(CheatEffects, GodWithHealthFillsHealthOnlyWhenTurningOn)
{
	deh.GodModeHealth = 123;
	AActor* pawn = players[0].mo;
	pawn->health = players[0].health = 40;
	EXPECT_EQ(Cheat(CHT_GODWITHHEALTH), "STSTR_DQDON\n");
	EXPECT_EQ(pawn->health, 123);
	EXPECT_EQ(players[0].health, 123);

	pawn->health = players[0].health = 60;
	EXPECT_EQ(Cheat(CHT_GODWITHHEALTH), "STSTR_DQDOFF\n");
	EXPECT_EQ(players[0].cheats & CF_GODMODE, 0u);
	EXPECT_EQ(pawn->health, 60) << "turning god mode off leaves health alone";

	players[0].playerstate = PST_DEAD;
	pawn->health = players[0].health = 0;
	EXPECT_EQ(Cheat(CHT_GODWITHHEALTH), "STSTR_DQDON\n");
	EXPECT_EQ(pawn->health, 0) << "a dead player only gets the toggle";
}

TEST_F(CheatEffects, OtherPlayersMessagesCarryTheirName)
{
	EXPECT_EQ(Cheat(CHT_GOD, 1), "Bob cheats: STSTR_DQDON\n");
	EXPECT_EQ(Cheat(CHT_CHASECAM, 1), "") << "another player's chase camera is silent";
	EXPECT_EQ(players[1].cheats, uint32_t(CF_GODMODE | CF_CHASECAM));
	consoleplayer = 1;
	EXPECT_EQ(Cheat(CHT_CHASECAM, 1), "TXT_CHASECAM_OFF\n");
	EXPECT_EQ(Cheat(CHT_GOD, 0), "Alice cheats: STSTR_DQDON\n");
}

TEST_F(CheatEffects, UnknownNumbersAndPawnlessPlayersChangeNothing)
{
	for (const int cheat : { 54, 100, 200, 255, -1 })
	{
		SCOPED_TRACE(cheat);
		EXPECT_EQ(Cheat(cheat), "");
		EXPECT_EQ(players[0].cheats, 0u);
	}
	EXPECT_TRUE(CheatScriptCalls.empty());

	// A peer's net command with a number beyond the table.
	const uint8_t payload[] = { 200 };
	FByteReader reader(payload, sizeof(payload));
	PrintCapture capture;
	Net_DoCommand(NETCMD_GENERICCHEAT, reader, 1);
	EXPECT_EQ(capture.Take(), "");
	EXPECT_FALSE(reader.Failed());
	EXPECT_EQ(players[1].cheats, 0u);

	players[0].mo = nullptr;
	for (const int cheat : { CHT_GOD, CHT_ALLWITHKEYS, CHT_MASSACRE, CHT_RESURRECT })
	{
		EXPECT_EQ(Cheat(cheat), "") << cheat;
	}
	EXPECT_EQ(players[0].cheats, 0u);
	EXPECT_TRUE(CheatScriptCalls.empty());
}

TEST_F(CheatEffects, MassacreCountsInTheMessage)
{
	PClassActor* imp = Derive("Imp");
	Defaults(imp)->health = 60;
	Defaults(imp)->flags3 |= MF3_ISMONSTER;
	Defaults(imp)->flags |= MF_SHOOTABLE;
	hooks->Remove(imp, "DamageMobj");
	auto spawn = [&](double x) { return AActor::StaticSpawn(level, imp, TVector3<double>(x, 300, 0), NO_REPLACE); };

	EXPECT_EQ(Cheat(CHT_MASSACRE), "0 monsters killed\n");
	AActor* first = spawn(0);
	EXPECT_EQ(Cheat(CHT_MASSACRE), "TXT_MONSTER_KILLED\n");
	EXPECT_LE(first->health, 0);
	spawn(50);
	spawn(100);
	EXPECT_EQ(Cheat(CHT_MASSACRE), "2 monsters killed\n");

	spawn(150);
	spawn(200)->flags |= MF_FRIENDLY;
	EXPECT_EQ(Cheat(CHT_MASSACRE2), "TXT_BADDIE_KILLED\n") << "the second form spares friends";
	EXPECT_EQ(Cheat(CHT_MASSACRE2), "0 baddies killed\n");
	EXPECT_EQ(Cheat(CHT_MASSACRE), "TXT_MONSTER_KILLED\n");
}

TEST_F(CheatEffects, SecondNoClipNudgesOnlyAStillPawn)
{
	AActor* pawn = players[0].mo;
	pawn->Vel = TVector3<double>(0, 3, 0);
	Cheat(CHT_NOCLIP2);
	EXPECT_EQ(pawn->Vel.X, 1. / 65536);
	EXPECT_EQ(pawn->Vel.Y, 3);
	pawn->Vel.X = 5;
	Cheat(CHT_NOCLIP2);
	EXPECT_EQ(pawn->Vel.X, 5);
}

TEST_F(CheatEffects, FreezeOnlyRequestsTheChange)
{
	EXPECT_EQ(Cheat(CHT_FREEZE), "TXT_FREEZEON\n");
	EXPECT_EQ(Cheat(CHT_FREEZE), "TXT_FREEZEOFF\n");
	EXPECT_FALSE(globalfreeze);
	EXPECT_FALSE(globalchangefreeze);

	globalfreeze = true;
	EXPECT_EQ(Cheat(CHT_FREEZE), "TXT_FREEZEOFF\n") << "a frozen game asks to thaw";
	EXPECT_TRUE(globalfreeze);
}

TEST_F(CheatEffects, FlyHealthAndMorph)
{
	AActor* pawn = players[0].mo;
	EXPECT_EQ(Cheat(CHT_FLY), "TXT_LIGHTER\n");
	EXPECT_TRUE(pawn->flags7 & MF7_FLYCHEAT);
	EXPECT_TRUE(pawn->flags & MF_NOGRAVITY);
	EXPECT_TRUE(pawn->flags2 & MF2_FLY);
	EXPECT_EQ(Cheat(CHT_FLY), "TXT_GRAVITY\n");
	EXPECT_FALSE(pawn->flags7 & MF7_FLYCHEAT);
	EXPECT_FALSE(pawn->flags & MF_NOGRAVITY);
	EXPECT_FALSE(pawn->flags2 & MF2_FLY);

	Defaults(doomPlayer)->health = 150;
	pawn->health = players[0].health = 7;
	EXPECT_EQ(Cheat(CHT_FULLHEALTH), "TXT_CHEATHEALTH\n");
	EXPECT_EQ(pawn->health, 150);
	EXPECT_EQ(players[0].health, 150);
	players[0].playerstate = PST_DEAD;
	pawn->health = players[0].health = 0;
	EXPECT_EQ(Cheat(CHT_FULLHEALTH), "");
	EXPECT_EQ(pawn->health, 0);
	players[0].playerstate = PST_LIVE;

	Derive("PigPlayer", playerPawn);
	Derive("ChickenPlayer", playerPawn);
	MorphAnswer = "You feel strange";
	gameinfo.gametype = GAME_Doom;
	EXPECT_EQ(Cheat(CHT_MORPH), "You feel strange\n");
	gameinfo.gametype = GAME_Heretic;
	MorphAnswer = "";
	EXPECT_EQ(Cheat(CHT_MORPH), "") << "an empty answer prints nothing";
	EXPECT_EQ(CheatScriptCalls,
		(std::vector<std::string> { "DoomPlayer.CheatMorph PigPlayer 1", "DoomPlayer.CheatMorph ChickenPlayer 1" }));
}

TEST_F(CheatEffects, ItemCheatsGiveThroughThePawnsOwnVirtual)
{
	struct Case
	{
		int cheat;
		std::vector<std::string> gifts;
		const char* message;
	};
	const std::string give = "DoomPlayer.CheatGive ";
	const std::vector<std::string> artifacts25(25, give + "artifacts 1");
	const std::vector<std::string> artifacts16(16, give + "artifacts 1");
	const Case cases[] = {
		{ CHT_ALLWITHKEYS,
			{ give + "backpack 1", give + "weapons 1", give + "ammo 1", give + "keys 1", give + "armor 1" },
			"STSTR_KFAADDED" },
		{ CHT_ALLWITHOUTKEYS, { give + "backpack 1", give + "weapons 1", give + "ammo 1", give + "armor 1" },
			"STSTR_FAADDED" },
		{ CHT_MEDICAL, { give + "MedPatch 1", give + "MedicalKit 1", give + "SurgeryKit 1" }, "TXT_GOTSTUFF" },
		{ CHT_AMMOSATCHEL, { give + "AmmoSatchel 1" }, "TXT_GOTSTUFF" },
		{ CHT_UPGRADES, { give + "UpgradeStamina 10", give + "UpgradeAccuracy 1" }, "TXT_GOTSTUFF" },
		{ CHT_KEYS, { give + "keys 1" }, "TXT_CHEATKEYS" },
		{ CHT_TAKEWEAPONS, { "DoomPlayer.CheatTakeWeaps" }, "TXT_CHEATIDKFA" },
		{ CHT_ALLARTIFACTS, artifacts25, "TXT_CHEATARTIFACTS3" },
		{ CHT_PUZZLEPIECES, { give + "puzzlepieces 1" }, "TXT_CHEATARTIFACTS3" },
		{ CHT_HEALTHTRAINING, { give + "HealthTraining 1" }, "TXT_MIDASTOUCH" },
		{ CHT_ARTIINVULNERABILITY, { give + "ArtiInvulnerability 1" }, "TAG_ARTIINVULNERABILITY" },
		{ CHT_ARTIINVISIBILITY, { give + "ArtiInvisibility 1" }, "TAG_ARTIINVISIBILITY" },
		{ CHT_ARTIHEALTH, { give + "ArtiHealth 1" }, "TAG_ARTIHEALTH" },
		{ CHT_ARTISUPERHEALTH, { give + "ArtiSuperHealth 1" }, "TAG_ARTISUPERHEALTH" },
		{ CHT_ARTITOMEOFPOWER, { give + "ArtiTomeOfPower 1" }, "TAG_ARTITOMEOFPOWER" },
		{ CHT_ARTITORCH, { give + "ArtiTorch 1" }, "TAG_ARTITORCH" },
		{ CHT_ARTITIMEBOMB, { give + "ArtiTimeBomb 1" }, "TAG_ARTIFIREBOMB" },
		{ CHT_ARTIEGG, { give + "ArtiEgg 1" }, "TAG_ARTIEGG" },
		{ CHT_ARTIFLY, { give + "ArtiFly 1" }, "TAG_ARTIFLY" },
		{ CHT_ARTITELEPORT, { give + "ArtiTeleport 1" }, "TAG_ARTITELEPORT" },
		{ CHT_ARTIFACTS16, artifacts16, "TAG_ALL_ARTIFACTS" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.cheat);
		CheatScriptCalls.clear();
		EXPECT_EQ(Cheat(c.cheat), std::string(c.message) + "\n");
		EXPECT_EQ(CheatScriptCalls, c.gifts);
	}

	CheatScriptCalls.clear();
	cht_Give(&players[0], "backpack", 1);
	cht_Take(&players[0], "shells", 20);
	cht_SetInv(&players[0], "cells", 300, true);
	cht_Takeweaps(&players[0]);
	players[1].mo = SpawnPawn(1, playerPawn);
	cht_Give(&players[1], "backpack", 1);
	EXPECT_EQ(CheatScriptCalls,
		(std::vector<std::string> { "DoomPlayer.CheatGive backpack 1", "DoomPlayer.CheatTake shells 20",
			"DoomPlayer.CheatTakeInv cells 300 1", "DoomPlayer.CheatTakeWeaps", "base CheatGive backpack 1" }));
	MorphAnswer = "Cluck";
	EXPECT_STREQ(cht_Morph(&players[0], Derive("ChickenPlayer", playerPawn), false).GetChars(), "Cluck");
	EXPECT_EQ(CheatScriptCalls.back(), "DoomPlayer.CheatMorph ChickenPlayer 0");
}

TEST_F(CheatEffects, MorphCommandTakesOnlyActorClasses)
{
	Derive("PigPlayer", playerPawn);
	MorphAnswer = "Oink";
	auto run = [](const char* className, int player) {
		std::vector<uint8_t> payload(className, className + strlen(className) + 1);
		FByteReader reader(payload.data(), payload.size());
		PrintCapture capture;
		Net_DoCommand(NETCMD_MORPH, reader, player);
		EXPECT_FALSE(reader.Failed());
		return capture.Take();
	};
	EXPECT_EQ(run("PigPlayer", 0), "Oink\n");
	EXPECT_EQ(run("PigPlayer", 1), "") << "only the morphed player's node reports";
	EXPECT_EQ(run("NoSuchClass", 0), "Morph failed.\n");
	EXPECT_EQ(run("Thinker", 0), "Morph failed.\n") << "not an actor class";
	EXPECT_EQ(CheatScriptCalls,
		(std::vector<std::string> { "DoomPlayer.CheatMorph PigPlayer 0", "DoomPlayer.CheatMorph PigPlayer 0" }));
}

TEST_F(CheatEffects, ItemCheatsWithoutPawnSlotOrFunctionDoNothing)
{
	MorphAnswer = "Oink";
	PClassActor* pig = Derive("PigPlayer", playerPawn);
	auto everything = [&](player_t* player) {
		cht_Give(player, "backpack", 1);
		cht_Take(player, "backpack", 1);
		cht_SetInv(player, "backpack", 1, false);
		cht_Takeweaps(player);
		return cht_Morph(player, pig, true);
	};

	players[0].mo = nullptr;
	EXPECT_STREQ(everything(&players[0]).GetChars(), "");

	PClassActor* shortTable = Derive("ShortTablePawn", playerPawn);
	shortTable->Virtuals.Clear();
	SpawnPawn(0, shortTable);
	EXPECT_STREQ(everything(&players[0]).GetChars(), "") << "the slots lie beyond the class's table";

	PClassActor* emptySlots = Derive("EmptySlotPawn", playerPawn);
	for (const char* name : { "CheatGive", "CheatTake", "CheatTakeInv", "CheatTakeWeaps", "CheatMorph" })
	{
		pawnHooks->Remove(emptySlots, name);
	}
	AActor* pawn = SpawnPawn(0, emptySlots);
	PrintCapture capture;
	EXPECT_STREQ(everything(&players[0]).GetChars(), "");
	EXPECT_EQ(Cheat(CHT_MORPH), "") << "a pawn class lacking the morph virtual";
	EXPECT_EQ(players[0].mo, pawn);
	EXPECT_EQ(capture.Take(), "");
	EXPECT_TRUE(CheatScriptCalls.empty());
}

TEST_F(CheatEffects, ChainsawPowersAndWeaponLevelNeedHealth)
{
	PClassActor* chainsaw = Item("Chainsaw");
	PClassActor* sphere = Item("InvulnerabilitySphere");
	PClassActor* invulnerable = Item("PowerInvulnerable");
	PClassActor* strength = Item("PowerStrength");
	PClassActor* lightAmp = Item("PowerLightAmp");
	PClassActor* level2 = Item("PowerWeaponLevel2");
	PClassActor* strongerLevel2 = Item("BetterWeaponLevel2", level2);
	AActor* pawn = players[0].mo;

	players[0].health = -1;
	EXPECT_EQ(Cheat(CHT_CHAINSAW), "");
	EXPECT_EQ(Cheat(CHT_WEAPONLEVEL2), "");
	EXPECT_EQ(Cheat(CHT_POWERSTRENGTH), "STSTR_BEHOLDX\n") << "the power message shows all the same";
	EXPECT_EQ(pawn->Inv, nullptr);
	EXPECT_EQ(players[0].health, -1) << "the dead are not healed";
	EXPECT_EQ(Cheat(CHT_POWERALLMAP), "STSTR_BEHOLDX\n");
	EXPECT_TRUE(level->flags2 & LEVEL2_ALLMAP) << "the map needs no health";
	Cheat(CHT_POWERALLMAP);
	EXPECT_FALSE(level->flags2 & LEVEL2_ALLMAP);

	players[0].health = 0;
	EXPECT_EQ(Cheat(CHT_CHAINSAW), "STSTR_CHOPPERS\n");
	EXPECT_EQ(Cheat(CHT_CHAINSAW), "STSTR_CHOPPERS\n");
	EXPECT_EQ(Held(pawn, chainsaw), 1) << "a held chainsaw is not given twice";

	EXPECT_EQ(Cheat(CHT_POWERINVULNERABLE), "STSTR_BEHOLDX\n");
	EXPECT_EQ(Held(pawn, sphere), 1) << "invulnerability comes as its sphere";
	EXPECT_EQ(Held(pawn, invulnerable), 0);
	EXPECT_EQ(Cheat(CHT_POWERSTRENGTH), "STSTR_BEHOLDX\n");
	EXPECT_EQ(Held(pawn, strength), 1);
	EXPECT_GT(P_GetRealMaxHealth(pawn, 0), 0);
	EXPECT_EQ(players[0].health, P_GetRealMaxHealth(pawn, 0)) << "strength fills health to the full maximum";
	EXPECT_EQ(pawn->health, players[0].health);
	players[0].health = pawn->health = 1;
	Cheat(CHT_POWERSTRENGTH);
	EXPECT_EQ(Held(pawn, strength), 0) << "a held power is taken away";
	EXPECT_EQ(players[0].health, 1) << "and heals nothing";
	Cheat(CHT_POWERLIGHTAMP);
	EXPECT_EQ(Held(pawn, lightAmp), 1);

	EXPECT_EQ(Cheat(CHT_WEAPONLEVEL2), "TXT_CHEATPOWERON\n");
	EXPECT_EQ(Held(pawn, level2), 1);
	EXPECT_EQ(Cheat(CHT_WEAPONLEVEL2), "TXT_CHEATPOWEROFF\n");
	EXPECT_EQ(Held(pawn, level2), 0);
	AActor* better = pawn->GiveInventoryType(strongerLevel2);
	ASSERT_NE(better, nullptr);
	EXPECT_EQ(Cheat(CHT_WEAPONLEVEL2), "TXT_CHEATPOWEROFF\n") << "a subclass counts";
	EXPECT_TRUE(better->Flags & FlagDestroyed);
}

TEST_F(CheatEffects, SigilPieceNeedsHealthAndIsLookedUpOnce)
{
	PClassActor* inventoryClass = Item("SigilBase");
	SigilClass = Derive("Sigil", inventoryClass);
	SigilCalls = 0;
	players[0].health = -1;
	EXPECT_EQ(Cheat(CHT_SIGIL), "");
	EXPECT_EQ(SigilCalls, 0);
	EXPECT_EQ(players[0].health, -1);

	players[0].health = 100;
	EXPECT_EQ(Cheat(CHT_SIGIL), "") << "without the script function nothing happens";
	AddScriptFunction(SigilClass, "GiveSigilPiece", FakeGiveSigilPiece);
	EXPECT_EQ(Cheat(CHT_SIGIL), "") << "looked up once per class registry";
	EXPECT_EQ(SigilCalls, 0);
	SigilClass = nullptr;
}

TEST_F(CheatEffects, SigilPieceCountDecidesTheWeapon)
{
	SigilClass = Derive("Sigil", Item("SigilBase"));
	AddScriptFunction(SigilClass, "GiveSigilPiece", FakeGiveSigilPiece);
	SigilCalls = 0;
	SigilPieces = 3;
	AActor* pawn = players[0].mo;
	EXPECT_EQ(Cheat(CHT_SIGIL), "");
	EXPECT_EQ(SigilCalls, 1);
	AActor* sigil = pawn->FindInventory(SigilClass, false);
	ASSERT_NE(sigil, nullptr);
	EXPECT_EQ(players[0].PendingWeapon, sigil);

	SigilPieces = 5;
	players[0].PendingWeapon = nullptr;
	Cheat(CHT_SIGIL);
	EXPECT_TRUE(sigil->Flags & FlagDestroyed) << "the fifth part completes the Sigil, whose item goes";
	EXPECT_EQ(players[0].PendingWeapon, nullptr);
	SigilClass = nullptr;
}

TEST_F(CheatEffects, ResurrectionOnlyForTheDead)
{
	Defaults(doomPlayer)->health = 100;
	AActor* pawn = players[0].mo;
	pawn->health = 30;
	EXPECT_EQ(Cheat(CHT_RESURRECT), "");
	EXPECT_EQ(pawn->health, 30) << "the living are left alone";

	players[0].playerstate = PST_DEAD;
	pawn->health = players[0].health = -5;
	EXPECT_EQ(Cheat(CHT_RESURRECT), "");
	EXPECT_EQ(players[0].playerstate, PST_LIVE);
	EXPECT_EQ(pawn->health, 100);

	AActor* chunk = SpawnPawn(1, Derive("PlayerChunk", playerPawn));
	players[1].playerstate = PST_DEAD;
	chunk->health = -5;
	EXPECT_EQ(Cheat(CHT_RESURRECT, 1), "TXT_NO_RESURRECT\n");
	EXPECT_EQ(players[1].playerstate, PST_DEAD);
	EXPECT_EQ(chunk->health, -5);
}

TEST_F(CheatEffects, SuiciderKillsOnItsFirstTick)
{
	struct Case
	{
		const char* name;
		int healthAfter;
		bool destroyPawnFirst;
		bool destroyedByHit;
	};
	const Case cases[] = {
		{ "killed", -100, false, false },
		{ "survives", 1, false, false },
		{ "pawn gone before the tick", 0, true, false },
		{ "pawn gone in the hit", -100, false, true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		CheatDamages.clear();
		AActor* pawn = SpawnPawn(0, doomPlayer);
		pawn->flags &= ~MF_SHOOTABLE;
		pawn->flags2 |= MF2_INVULNERABLE;
		pawn->DamageFactor = 0.25;
		HealthAfterHit = c.healthAfter;
		DestroyOnHit = c.destroyedByHit;

		EXPECT_EQ(Cheat(CHT_SUICIDE), "TXT_CHEATIDDQD\n");
		const std::vector<DSuicider*> suiciders = Suiciders();
		ASSERT_EQ(suiciders.size(), 1u);
		DSuicider* suicider = suiciders[0];
		EXPECT_EQ(suicider->pawn.Get(), pawn);
		EXPECT_EQ(suicider->Level, level);
		EXPECT_TRUE(CheatDamages.empty()) << "nothing happens before the tick";

		if (c.destroyPawnFirst)
		{
			pawn->Destroy();
		}
		suicider->Tick();
		EXPECT_TRUE(suicider->Flags & FlagDestroyed);
		EXPECT_TRUE(Suiciders().empty());
		if (c.destroyPawnFirst)
		{
			EXPECT_TRUE(CheatDamages.empty());
			EXPECT_EQ(pawn->DamageFactor, 0.25) << "a destroyed pawn is not touched";
			continue;
		}
		ASSERT_EQ(CheatDamages.size(), 1u);
		const CheatDamage& hit = CheatDamages[0];
		EXPECT_EQ(hit.target, pawn);
		EXPECT_EQ(hit.inflictor, pawn);
		EXPECT_EQ(hit.source, pawn);
		EXPECT_EQ(hit.damage, 1000000);
		EXPECT_EQ(hit.type, "Suicide");
		EXPECT_EQ(hit.factorDuringHit, 1.0);
		EXPECT_TRUE(hit.shootable);
		EXPECT_FALSE(hit.invulnerable);
		if (c.destroyedByHit)
		{
			EXPECT_EQ(pawn->DamageFactor, 1.0) << "a pawn destroyed by its death is left as it is";
			continue;
		}
		EXPECT_EQ(pawn->DamageFactor, 0.25);
		EXPECT_EQ((pawn->flags & MF_SHOOTABLE) != 0, c.healthAfter > 0);
	}

	players[0].mo = nullptr;
	cht_Suicide(&players[0]);
	EXPECT_TRUE(Suiciders().empty());
}

TEST_F(CheatEffects, CheatSuicideNativeNeedsItsPawn)
{
	const NativeFunctionRecord* record = actortest::FindNativeRecord("APlayerPawn", "CheatSuicide");
	ASSERT_NE(record, nullptr);
	VMValue self(static_cast<DObject*>(players[1].mo));
	record->Entry(&self, 1, nullptr, 0);
	const std::vector<DSuicider*> suiciders = Suiciders();
	ASSERT_EQ(suiciders.size(), 1u);
	EXPECT_EQ(suiciders[0]->pawn.Get(), players[1].mo);

	VMValue none(static_cast<DObject*>(nullptr));
	EXPECT_ANY_THROW(record->Entry(&none, 1, nullptr, 0));
	EXPECT_EQ(Suiciders().size(), 1u);
}

TEST_F(CheatEffects, PendingSuiciderIsSavedWithItsPawn)
{
	AActor* pawn = players[0].mo;
	cht_Suicide(&players[0]);
	FDoomSerializer writer(level);
	writer.OpenWriter();
	level->Thinkers.SerializeThinkers(writer, false);
	const std::string json = writer.GetOutput();
	writer.Close();
	EXPECT_NE(json.find("\"classtype\":\"Suicider\""), std::string::npos) << json.substr(0, 400);
	EXPECT_NE(json.find("\"pawn\""), std::string::npos);

	FLevelLocals other;
	FDoomSerializer reader(&other);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	other.Thinkers.SerializeThinkers(reader, false);
	reader.Close();
	TThinkerIterator<DSuicider> iterator(&other, DSuicider::SuiciderStatnum);
	DSuicider* restored = iterator.Next();
	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(iterator.Next(), nullptr);
	AActor* restoredPawn = restored->pawn.Get();
	ASSERT_NE(restoredPawn, nullptr);
	EXPECT_NE(restoredPawn, pawn);
	EXPECT_EQ(restoredPawn->GetClass(), doomPlayer);
	EXPECT_EQ(restoredPawn->Level, &other);
	other.Thinkers.DestroyAllThinkers(true);

	// A document that names something else than an actor as the pawn.
	std::string hostile = json;
	const size_t reference = hostile.find("\"pawn\":");
	ASSERT_NE(reference, std::string::npos);
	const size_t number = reference + strlen("\"pawn\":");
	hostile.replace(number, hostile.find_first_of(",}", number) - number, "0");
	FLevelLocals third;
	FDoomSerializer hostileReader(&third);
	ASSERT_TRUE(hostileReader.OpenReader(hostile.data(), hostile.size()));
	hostileReader.ReadObjects(false);
	third.Thinkers.SerializeThinkers(hostileReader, false);
	hostileReader.Close();
	TThinkerIterator<DSuicider> thirdIterator(&third, DSuicider::SuiciderStatnum);
	DSuicider* misled = thirdIterator.Next();
	ASSERT_NE(misled, nullptr);
	EXPECT_EQ(misled->pawn.Get(), nullptr);
	misled->Tick();
	EXPECT_TRUE(misled->Flags & FlagDestroyed);
	EXPECT_TRUE(CheatDamages.empty());
	third.Thinkers.DestroyAllThinkers(true);
}

TEST_F(CheatEffects, HitscanKillsAlongTheFacingOutsideDeathmatch)
{
	Derive("BulletPuff");
	PClassActor* victimClass = Derive("CheatVictim");
	Defaults(victimClass)->flags |= MF_SHOOTABLE | MF_SOLID;
	Defaults(victimClass)->radius = 20;
	Defaults(victimClass)->Height = 56;
	// The pawn faces up the map; the victim stands in the line of fire, a
	// bystander beside it.
	AActor* victim = AActor::StaticSpawn(level, victimClass, TVector3<double>(0, 400, 0), NO_REPLACE);
	AActor::StaticSpawn(level, victimClass, TVector3<double>(300, 400, 0), NO_REPLACE);
	AActor* pawn = players[0].mo;
	cht_DoMDK(&players[0], "Fire");
	EXPECT_EQ(Cheat(CHT_MDK), "");
	ASSERT_EQ(CheatDamages.size(), 2u);
	for (const CheatDamage& hit : CheatDamages)
	{
		EXPECT_EQ(hit.target, victim);
		EXPECT_EQ(hit.source, pawn);
		EXPECT_EQ(hit.damage, 1000000);
		ASSERT_NE(hit.inflictor, nullptr) << "the shot's puff carries it";
	}
	EXPECT_EQ(CheatDamages[0].type, "Fire");
	EXPECT_EQ(CheatDamages[1].type, "MDK");

	CheatDamages.clear();
	deathmatch = 1;
	cht_DoMDK(&players[0], "Fire");
	EXPECT_EQ(Cheat(CHT_MDK), "");
	EXPECT_TRUE(CheatDamages.empty());

	players[0].mo = nullptr;
	PrintCapture capture;
	cht_DoMDK(&players[0], "");
	EXPECT_EQ(capture.Take(), "TXT_WHAT_KILL\n");
	EXPECT_TRUE(CheatDamages.empty());
}

TEST_F(CheatEffects, MdkCommandNeedsTheServersConsentInANetworkGame)
{
	struct Case
	{
		bool netgame;
		bool cheatsAllowed;
		const char* command;
		std::vector<uint8_t> written;
		const char* printed;
	};
	const Case cases[] = {
		{ false, false, "mdk", { NETCMD_MDK, 0 }, "" },
		{ false, false, "mdk Fire", { NETCMD_MDK, 'F', 'i', 'r', 'e', 0 }, "" },
		{ true, false, "mdk Fire", {}, "Cheats are not allowed in this game.\n" },
		{ true, true, "mdk", { NETCMD_MDK, 0 }, "" },
	};
	maketic = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.command);
		CheatNetGame = c.netgame;
		::netgame = c.netgame;
		sv_cheats = c.cheatsAllowed;
		Net_NewMakeTic();
		PrintCapture capture;
		testsupport::RunCommand(c.command);
		const uint8_t* data = TicCommandStream.CurrentData();
		EXPECT_EQ(std::vector<uint8_t>(data, data + TicCommandStream.Used()), c.written);
		EXPECT_EQ(capture.Take(), c.printed);
	}
	::netgame = false;
	Net_NewMakeTic();
}

} // namespace
