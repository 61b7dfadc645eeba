// Teams, hostility, special damage and damage factors of actors.

#include "support/actor_fixtures.h"

#include <climits>
#include <vector>

#include "console/cvars.h"
#include "native_call.h"
#include "world/actor_info.h"
#include "scripting/frontend/dehacked.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/interactions.h"
#include "world/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "support/player_settings.h"
#include "world/world_state.h"

namespace
{

class TeamsTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		SkillList.Push(FSkillInfo());
		monster = Derive("TeamMonster");
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		Defaults(monster)->health = 60;
		Defaults(monster)->DesignatedTeam = TEAM_NONE;
		Defaults(monster)->DamageFactor = 1;
		pawnClass = Derive("TeamPawn");
		Defaults(pawnClass)->health = 100;
		Defaults(pawnClass)->DesignatedTeam = TEAM_NONE;
		Defaults(pawnClass)->DamageFactor = 1;
	}

	void TearDown() override
	{
		deathmatch = 0;
		teamplay = false;
		deh.NoAutofreeze = 0;
		DamageTypeDefinition::Clear();
		ReleaseStateLabelLists();
		ActorFixture::TearDown();
	}

	// A player in the game with a pawn of its own.
	AActor* Player(int number, int team = TEAM_NONE)
	{
		AActor* pawn = Spawn(pawnClass);
		players[number].mo = pawn;
		testsupport::SetPlayerTeam(players[number], team);
		players[number].health = pawn->health;
		playeringame[number] = true;
		pawn->player = &players[number];
		return pawn;
	}

	AActor* Friend(int friendPlayer)
	{
		AActor* mobj = Spawn(monster);
		mobj->flags |= MF_FRIENDLY;
		mobj->FriendPlayer = uint8_t(friendPlayer);
		return mobj;
	}

	// A class whose labels are the paths given, each to a one-frame state.
	PClassActor* WithLabels(const char* name, std::initializer_list<const char*> paths)
	{
		PClassActor* cls = Derive(name, monster);
		FStateDefinitions defs;
		defs.MakeStateDefines(nullptr);
		for (const char* path : paths)
		{
			defs.AddStateLabel(path);
			FState model{};
			model.UseFlags = SUF_ACTOR;
			model.Tics = 4;
			EXPECT_GT(defs.AddStates(&model, "A", FScriptPosition()), 0);
			defs.SetStop();
		}
		defs.FinishStates(cls);
		defs.InstallStates(cls, Defaults(cls));
		return cls;
	}

	PClassActor* monster = nullptr;
	PClassActor* pawnClass = nullptr;
};

TEST_F(TeamsTest, FriendsOfDifferentPlayersAreEnemiesInDeathmatchUnlessTeammates)
{
	Player(0);
	Player(1);
	AActor* first = Friend(1);
	AActor* second = Friend(2);
	AActor* sameOwner = Friend(1);
	AActor* ownerless = Friend(0);
	AActor* enemy = Spawn(monster);

	struct Case
	{
		int deathmatch;
		bool teamplay;
		int team0, team1;
		AActor* other;
		bool hostile, isFriend;
	};
	const Case cases[] = {
		{ 0, false, TEAM_NONE, TEAM_NONE, second, false, true },
		{ 1, false, TEAM_NONE, TEAM_NONE, second, true, false },
		{ 1, false, TEAM_NONE, TEAM_NONE, sameOwner, false, true },
		{ 1, false, TEAM_NONE, TEAM_NONE, ownerless, false, true },
		{ 1, true, 3, 3, second, false, true },
		{ 1, true, 3, 4, second, true, false },
		{ 1, true, 3, 4, ownerless, true, false },
		{ 0, false, TEAM_NONE, TEAM_NONE, enemy, true, false },
		{ 1, true, 3, 3, enemy, true, false },
	};
	for (const Case& c : cases)
	{
		deathmatch = c.deathmatch;
		teamplay = c.teamplay;
		testsupport::SetPlayerTeam(players[0], c.team0);
		testsupport::SetPlayerTeam(players[1], c.team1);
		const int index = int(&c - cases);
		EXPECT_EQ(first->IsHostile(c.other), c.hostile) << "case " << index;
		EXPECT_EQ(first->IsFriend(c.other), c.isFriend) << "case " << index;
		EXPECT_EQ(IsHostile(first, c.other), c.hostile) << "the interaction table, case " << index;
		EXPECT_EQ(IsFriend(first, c.other), c.isFriend) << "the interaction table, case " << index;
	}
	EXPECT_FALSE(enemy->IsHostile(Spawn(monster))) << "two unfriendly monsters";
}

TEST_F(TeamsTest, TeamsComeFromThePlayerTheDesignationOrTheOwner)
{
	AActor* pawn = Player(1, 4);
	AActor* summoned = Friend(2);
	EXPECT_EQ(pawn->GetTeam(), 4);
	EXPECT_EQ(summoned->GetTeam(), 4) << "a monster summoned by player 2 plays for player 2's team";
	summoned->DesignatedTeam = 6;
	EXPECT_EQ(summoned->GetTeam(), 6);
	EXPECT_EQ(Spawn(monster)->GetTeam(), TEAM_NONE);

	// Cooperative players are teammates while both are (or are not) friendly.
	AActor* other = Player(2);
	EXPECT_TRUE(pawn->IsTeammate(other));
	other->flags |= MF_FRIENDLY;
	EXPECT_FALSE(pawn->IsTeammate(other));
	EXPECT_FALSE(pawn->IsTeammate(nullptr));

	deathmatch = 1;
	EXPECT_FALSE(pawn->IsTeammate(other)) << "no teams without teamplay";
	teamplay = true;
	testsupport::SetPlayerTeam(players[2], 4);
	EXPECT_TRUE(pawn->IsTeammate(other));
	EXPECT_TRUE(pawn->IsTeammate(Friend(3))) << "player 3's monster plays for team 4";
	EXPECT_FALSE(pawn->IsTeammate(summoned)) << "a designated team overrides the owner's";
}

TEST_F(TeamsTest, SpeciesIsTheTopmostMonsterAncestor)
{
	PClassActor* imp = Derive("SpeciesImp", monster);
	PClassActor* darkImp = Derive("SpeciesDarkImp", imp);
	PClassActor* lamp = Derive("SpeciesLamp");
	Defaults(lamp)->Species = NAME_None;
	EXPECT_EQ(Spawn(darkImp)->GetSpecies(), FName("TeamMonster"));
	EXPECT_EQ(Spawn(lamp)->GetSpecies(), FName("SpeciesLamp"));

	Defaults(imp)->flags3 &= ~MF3_ISMONSTER;
	AActor* cut = Spawn(darkImp);
	EXPECT_EQ(cut->GetSpecies(), FName("SpeciesDarkImp")) << "the chain stops at a class that is no monster";
	cut->Species = FName("Named");
	EXPECT_EQ(GetSpecies(cut), FName("Named"));
}

TEST_F(TeamsTest, OnlyDeathsOfEveryTypeLeaveAnActorOpenToEveryType)
{
	PClassActor* burner = WithLabels("OnlyBurns", { "Death.Fire" });
	PClassActor* plain = WithLabels("DiesPlainly", { "Death", "Death.Fire" });
	PClassActor* freezer = WithLabels("Freezes", { "Death.Fire", "GenericFreezeDeath" });
	AActor* fireball = Spawn(monster);
	fireball->DeathType = FName("Fire");

	struct Case
	{
		PClassActor* cls;
		const char* type;
		AActor* inflictor;
		int result;
	};
	const Case cases[] = {
		{ burner, "None", nullptr, -1 },
		{ burner, "Fire", nullptr, 10 },
		{ burner, "Massacre", nullptr, 10 },
		{ burner, "Ice", nullptr, -1 },
		{ burner, "None", fireball, 10 },
		{ plain, "Ice", nullptr, 10 },
		{ freezer, "Ice", nullptr, 10 },
		{ freezer, "Electric", nullptr, -1 },
		{ monster, "Electric", nullptr, 10 },
	};
	for (const Case& c : cases)
	{
		AActor* mobj = Spawn(c.cls);
		EXPECT_EQ(mobj->TakeSpecialDamage(c.inflictor, nullptr, 10, FName(c.type)), c.result)
			<< c.cls->TypeName() << " " << c.type;
	}

	AActor* frozen = Spawn(freezer);
	frozen->flags4 |= MF4_NOICEDEATH;
	EXPECT_EQ(frozen->TakeSpecialDamage(nullptr, nullptr, 10, NAME_Ice), -1);
	frozen->flags4 &= ~MF4_NOICEDEATH;
	deh.NoAutofreeze = 1;
	EXPECT_EQ(frozen->TakeSpecialDamage(nullptr, nullptr, 10, NAME_Ice), -1);
	deh.NoAutofreeze = 0;
	frozen->flags3 &= ~MF3_ISMONSTER;
	EXPECT_EQ(frozen->TakeSpecialDamage(nullptr, nullptr, 10, NAME_Ice), -1) << "only monsters and players freeze";
}

TEST_F(TeamsTest, GodModeAndOldStylePoisonChangeTheDamageDealtToPlayers)
{
	AActor* pawn = Player(0);
	AActor* shooter = Spawn(monster);
	AActor* missile = Spawn(monster);
	missile->target = shooter;
	missile->PoisonDamage = 0;
	players[0].cheats = 0x2;
	EXPECT_EQ(missile->DoSpecialDamage(pawn, 999, NAME_None), -1);
	EXPECT_EQ(missile->DoSpecialDamage(pawn, 1000, NAME_None), 1000);
	players[0].cheats = 0x2000000;
	EXPECT_EQ(missile->DoSpecialDamage(pawn, 10, NAME_None), -1);
	players[0].cheats = 0;

	missile->PoisonDamage = 7;
	missile->PoisonDuration = INT_MIN;
	missile->DamageType = FName("Poison");
	players[0].poisoncount = 0;
	EXPECT_EQ(missile->DoSpecialDamage(pawn, 11, NAME_None), 5);
	EXPECT_EQ(players[0].poisoncount, 7) << "the player takes the poison";
	EXPECT_EQ(players[0].poisoner.Get(), shooter);
	EXPECT_EQ(players[0].poisontype, FName("Poison")) << "of the missile's damage type";

	EXPECT_EQ(missile->DoSpecialDamage(Spawn(monster), 11, NAME_None), 11) << "monsters take the full hit";
	shooter->Destroy();
	EXPECT_EQ(missile->DoSpecialDamage(pawn, -3, NAME_None), -2) << "an arithmetic shift";
	EXPECT_EQ(players[0].poisoncount, 14);
	EXPECT_EQ(players[0].poisoner.Get(), nullptr) << "a destroyed shooter is no source";
	missile->PoisonDuration = 30;
	EXPECT_EQ(missile->DoSpecialDamage(pawn, 11, NAME_None), 11);
	EXPECT_EQ(players[0].poisoncount, 14) << "a poison with a duration poisons the new way";

	EXPECT_EQ(nativetest::CallActorNative("DoSpecialDamage", { VMValue(missile), VMValue(pawn), VMValue(9), VMValue(0) }), 9);
}

int DoubleSpecialDamage(VMValue* param, int, VMReturn* ret, int returnCount)
{
	return NativeReturnInt(ret, returnCount, param[2].i * 2);
}

int TripleTakenDamage(VMValue* param, int, VMReturn* ret, int returnCount)
{
	return NativeReturnInt(ret, returnCount, param[3].i * 3);
}

TEST_F(TeamsTest, ScriptOverridesReplaceTheSpecialDamageRules)
{
	PClassActor* scripted = Derive("ScriptedDamage", monster);
	hooks->Install(scripted, "DoSpecialDamage", DoubleSpecialDamage);
	hooks->Install(scripted, "TakeSpecialDamage", TripleTakenDamage);
	hooks->Declare("GetGibHealth");
	AActor* pawn = Player(0);
	players[0].cheats = 0x2;
	AActor* plainOne = Spawn(monster);
	AActor* scriptedOne = Spawn(scripted);
	EXPECT_EQ(plainOne->CallDoSpecialDamage(pawn, 5, NAME_None), -1);
	EXPECT_EQ(scriptedOne->CallDoSpecialDamage(pawn, 5, NAME_None), 10);
	EXPECT_EQ(plainOne->CallTakeSpecialDamage(nullptr, nullptr, 5, NAME_None), 5);
	EXPECT_EQ(scriptedOne->CallTakeSpecialDamage(nullptr, nullptr, 5, NAME_None), 15);
	EXPECT_EQ(nativetest::CallActorNative("TakeSpecialDamage",
				  { VMValue(scriptedOne), VMValue(), VMValue(), VMValue(5), VMValue(0) }),
		5)
		<< "the native is the engine's rule, never the override";
	EXPECT_EQ(plainOne->GetGibHealth(), -60);
	plainOne->StartHealth = 25;
	EXPECT_EQ(plainOne->GetGibHealth(), -25);
}

TEST_F(TeamsTest, DamageFactorsScaleThenTypeFactorsApply)
{
	PClassActor* armoured = Derive("ArmouredMonster", monster);
	SetDamageFactor(armoured, FName("Fire"), 3.0);
	AActor* mobj = Spawn(armoured);
	mobj->DamageFactor = 0.5;
	EXPECT_EQ(mobj->ApplyDamageFactor(FName("Fire"), 9), 12) << "trunc(4.5) = 4, then times 3";
	EXPECT_EQ(mobj->ApplyDamageFactor(FName("Ice"), 9), 4);
	EXPECT_EQ(mobj->ApplyDamageFactor(FName("Fire"), 1), 0) << "a hit scaled to nothing skips the type factors";
	mobj->DamageFactor = 1;
	EXPECT_EQ(mobj->ApplyDamageFactor(FName("Fire"), -2), -2);
}

int HalveModifiedDamage(VMValue* param, int, VMReturn*, int)
{
	*static_cast<int*>(param[3].a) = param[1].i / 2;
	return 0;
}

int AddPassiveModifiedDamage(VMValue* param, int, VMReturn*, int)
{
	if (param[4].i != 0)
	{
		*static_cast<int*>(param[3].a) = param[1].i + 3;
	}
	return 0;
}

TEST_F(TeamsTest, CarriedItemsModifyDamageInChainOrder)
{
	PClassActor* inventory = Derive("Inventory");
	PClassActor* halver = Derive("DamageHalver", inventory);
	PClassActor* adder = Derive("PassiveAdder", inventory);
	testsupport::HookRegistry itemHooks(inventory);
	itemHooks.Declare("ModifyDamage");
	itemHooks.Install(halver, "ModifyDamage", HalveModifiedDamage);
	itemHooks.Install(adder, "ModifyDamage", AddPassiveModifiedDamage);
	AActor* holder = Spawn(monster);
	AActor* first = Spawn(adder);
	AActor* second = Spawn(halver);
	holder->Inv = first;
	first->Inv = second;
	EXPECT_EQ(holder->GetModifiedDamage(NAME_None, 20, true, nullptr, nullptr), 11) << "(20 + 3) / 2";
	EXPECT_EQ(holder->GetModifiedDamage(NAME_None, 20, false, nullptr, nullptr), 10);
	second->Destroy();
	EXPECT_EQ(holder->GetModifiedDamage(NAME_None, 20, true, nullptr, nullptr), 23) << "the walk ends at a destroyed item";
}

TEST_F(TeamsTest, HealingHasPercentTargetsForPlayersAndSpawnHealthForMonsters)
{
	AActor* pawn = Player(0);
	struct Case
	{
		int health, num, max;
		bool given;
		int after;
	};
	const Case cases[] = {
		{ 30, -50, 0, true, 50 },
		{ 60, -50, 0, false, 60 },
		{ 30, 25, 0, true, 55 },
		{ 95, 25, 0, true, 100 },
		{ 100, 25, 0, false, 100 },
		{ 30, 0, 0, false, 30 },
		{ 100, 25, 150, true, 125 },
		{ 0, 25, 0, false, 0 },
	};
	for (const Case& c : cases)
	{
		pawn->health = players[0].health = c.health;
		EXPECT_EQ(P_GiveBody(pawn, c.num, c.max), c.given) << c.health << " " << c.num;
		EXPECT_EQ(players[0].health, c.after) << c.health << " " << c.num;
		EXPECT_EQ(pawn->health, c.after) << c.health << " " << c.num;
	}
	SkillList[0].HealthFactor = 0.01;
	pawn->health = players[0].health = 30;
	EXPECT_TRUE(P_GiveBody(pawn, 25));
	EXPECT_EQ(pawn->health, 31) << "a skill's health factor never makes a heal worthless";
	players[0].playerstate = PST_DEAD;
	EXPECT_FALSE(P_GiveBody(pawn, 25));

	AActor* mobj = Spawn(monster);
	mobj->health = 50;
	EXPECT_TRUE(P_GiveBody(mobj, 25, 500));
	EXPECT_EQ(mobj->health, 60) << "a monster heals only up to its spawn health";
	EXPECT_FALSE(P_GiveBody(mobj, 25, 500));
	mobj->health = 10;
	EXPECT_TRUE(P_GiveBody(mobj, -50));
	EXPECT_EQ(mobj->health, 30);
	EXPECT_TRUE(P_GiveBody(mobj, -70000)) << "clamped to 65536 percent";
	EXPECT_EQ(mobj->health, 65536 * 60 / 100);
}

TEST_F(TeamsTest, MorphedBodiesHaveTheirOwnMaximum)
{
	AActor* pawn = Player(0);
	pawn->stamina = 5;
	EXPECT_EQ(P_GetRealMaxHealth(pawn, 0), 100);
	EXPECT_EQ(P_GetRealMaxHealth(pawn, 150), 150);
	pawn->alternative = Spawn(pawnClass);
	struct Case
	{
		int style, max, result;
	};
	for (const Case& c : { Case{ 0, 0, 30 }, Case{ MRF_ADDSTAMINA, 0, 35 }, Case{ MRF_FULLHEALTH, 0, 95 },
			 Case{ MRF_FULLHEALTH | MRF_ADDSTAMINA, 0, 100 }, Case{ 0, 150, 150 }, Case{ MRF_ADDSTAMINA, 150, 150 } })
	{
		players[0].MorphStyle = c.style;
		EXPECT_EQ(P_GetRealMaxHealth(pawn, c.max), c.result) << "style " << c.style << " max " << c.max;
	}
}

} // namespace
