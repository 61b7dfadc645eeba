// What a sector does to the actors inside it: damage by the interval,
// radiation suits and their leaks, healing floors, secrets, deadly exits;
// scripted sector damage; the deathmatch time limit.

#include "damage_world.h"

#include <climits>
#include <optional>

#include "simulation/actors/sector_damage.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/sector_actions.h"
#include "support/level_change_watch.h"
#include "support/watched_status_bar.h"
#include "world/world_state.h"

using damagetest::DamageWorld;

namespace
{

class SectorDamageTest : public DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		savedShowSector = *showsecretsector;
		savedShowMessage = *cl_showsecretmessage;
		savedTimeLimit = *timelimit;
		statusBar.emplace();
		sector = &level->sectors[0];
		ironFeet = Power("PowerIronFeet", { { "Mode", BuiltinName } });
	}

	void TearDown() override
	{
		statusBar.reset();
		showsecretsector = savedShowSector;
		cl_showsecretmessage = savedShowMessage;
		timelimit = savedTimeLimit;
		DamageWorld::TearDown();
	}

	// The exit the level took since the last call: "exit", "secret" or
	// empty.
	std::string TakenExit() { return levelChanges.Take(level).kind; }

	// The sector's effects on actor for each tic of [first, last).
	void RunTics(AActor* actor, int first, int last)
	{
		for (int tic = first; tic < last; tic++)
		{
			level->time = tic;
			ActorInSpecialSector(actor, nullptr, nullptr);
		}
	}

	AActor* Suit(AActor* owner, const char* mode)
	{
		AActor* suit = SpawnAt(ironFeet);
		*static_cast<FName*>(suit->ScriptVar(FName("Mode"), nullptr)) = FName(mode);
		Carry(owner, suit);
		return suit;
	}

	sector_t* sector = nullptr;
	PClassActor* ironFeet = nullptr;
	testsupport::LevelChangeWatch levelChanges;
	std::optional<testsupport::WatchedStatusBar> statusBar;
	bool savedShowSector = false, savedShowMessage = true;
	float savedTimeLimit = 0;
};

TEST_F(SectorDamageTest, DamageComesEveryIntervalAndHealingStopsAtAHundred)
{
	AActor* pawn = Player(0, "Marine");
	sector->damageamount = 5;
	sector->damageinterval = 0;
	RunTics(pawn, 1, 65);
	// An interval of 0 becomes 32: tics 32 and 64 hurt.
	EXPECT_EQ(sector->damageinterval, 32);
	EXPECT_EQ(pawn->health, 90);

	sector->damageamount = -5;
	sector->damageinterval = 1;
	RunTics(pawn, 100, 102);
	EXPECT_EQ(pawn->health, 100);
	RunTics(pawn, 102, 103);
	EXPECT_EQ(pawn->health, 100);

	// Off the floor, nothing happens; in a harming-in-the-air sector it does.
	sector->damageamount = 5;
	pawn->pos.Z = 40;
	RunTics(pawn, 200, 201);
	EXPECT_EQ(pawn->health, 100);
	sector->MoreFlags |= 0x2000;
	RunTics(pawn, 201, 202);
	EXPECT_EQ(pawn->health, 95);
}

TEST_F(SectorDamageTest, RadiationSuitsGuardByTheirModeAndTheLeak)
{
	struct Case
	{
		const char* mode;
		int leak;
		int expectedHealth;
	};
	const Case cases[] = {
		{ "Normal", 0, 100 },
		{ "Normal", 256, 80 },
		{ "Full", 256, 100 },
		{ "None", 0, 80 },
	};
	for (const Case& test : cases)
	{
		AActor* pawn = Player(0, "Marine");
		Suit(pawn, test.mode);
		sector->damageamount = 5;
		sector->damageinterval = 1;
		sector->leakydamage = int16_t(test.leak);
		RunTics(pawn, 0, 4);
		EXPECT_EQ(pawn->health, test.expectedHealth) << test.mode << " leak " << test.leak;
		pawn->Inv = nullptr;
	}
}

TEST_F(SectorDamageTest, GodModeKeepsDamageOffAndAGodModeEndingSectorTakesItAway)
{
	AActor* pawn = Player(0, "Marine");
	sector->damageamount = 10;
	sector->damageinterval = 1;
	pawn->player->cheats |= CF_GODMODE2;
	RunTics(pawn, 0, 1);
	EXPECT_EQ(pawn->health, 100);

	pawn->player->cheats = CF_GODMODE;
	sector->Flags |= SECF_ENDGODMODE;
	RunTics(pawn, 1, 2);
	EXPECT_EQ(pawn->player->cheats & CF_GODMODE, 0);
	EXPECT_EQ(pawn->health, 90);
}

TEST_F(SectorDamageTest, AHazardSectorFillsThePlayersCounterInsteadOfHurting)
{
	AActor* pawn = Player(0, "Marine");
	sector->damageamount = 4;
	sector->damageinterval = 16;
	sector->damagetype = FName("Slime");
	sector->Flags |= SECF_HAZARD;
	RunTics(pawn, 0, 3);
	EXPECT_EQ(pawn->health, 100);
	EXPECT_EQ(pawn->player->hazardcount, 12);
	EXPECT_EQ(pawn->player->hazardtype, FName("Slime"));
	EXPECT_EQ(pawn->player->hazardinterval, 16);
}

TEST_F(SectorDamageTest, ASecretIsFoundOnceAndAnnounced)
{
	AActor* pawn = Player(0, "Marine");
	SetString("SECRETMESSAGE", "A secret!");
	showsecretsector = true;
	cl_showsecretmessage = true;
	sector->Flags |= SECF_SECRET;
	const int foundBefore = level->found_secrets;
	PrintCapture printed;
	RunTics(pawn, 0, 3);
	EXPECT_EQ(sector->Flags & SECF_SECRET, 0u);
	EXPECT_EQ(pawn->player->secretcount, 1);
	EXPECT_EQ(level->found_secrets, foundBefore + 1);
	const auto announced = statusBar->TakeCentredPrint();
	ASSERT_TRUE(announced.has_value());
	EXPECT_EQ(announced->text, "A secret!");
	EXPECT_FALSE(announced->Bold());
	EXPECT_EQ(printed.Take(), testsupport::WatchedStatusBar::CentredPrintEcho("A secret!", false) +
								  "Secret found in sector 0\n");

	// A monster stepping on a secret finds nothing; a script's secret is
	// counted for the level only and names no sector.
	sector->Flags |= SECF_SECRET;
	AActor* monster = SpawnAt(Monster("Imp"));
	RunTics(monster, 3, 4);
	EXPECT_NE(sector->Flags & SECF_SECRET, 0u);
	P_GiveSecret(level, nullptr, true, true, -1);
	EXPECT_EQ(level->found_secrets, foundBefore + 2);
	EXPECT_FALSE(statusBar->TakeCentredPrint().has_value());
	EXPECT_EQ(printed.Take(), "");
}

TEST_F(SectorDamageTest, ADeadlyExitKillsEveryPlayerAndEndsTheLevel)
{
	AActor* first = Player(0, "One");
	AActor* second = Player(1, "Two");
	sector->Flags |= SECF_EXIT1;
	RunTics(first, 0, 1);
	EXPECT_LE(first->health, 0);
	EXPECT_LE(second->health, 0);
	EXPECT_EQ(TakenExit(), "exit");

	AActor* third = Player(2, "Three");
	sector->Flags |= SECF_EXIT2;
	RunTics(third, 1, 2);
	EXPECT_EQ(TakenExit(), "secret");
}

TEST_F(SectorDamageTest, ScriptedSectorDamageChoosesItsVictims)
{
	AActor* pawn = Player(0, "Marine");
	AActor* monster = SpawnAt(Monster("Zombie"), 128);
	AActor* flying = SpawnAt(Monster("Flyer"), -128, 64);
	PClassActor* charm = Derive("Charm");

	P_SectorDamage(level, 0, 10, FName("Fire"), nullptr, DAMAGE_PLAYERS);
	EXPECT_EQ(pawn->health, 90);
	EXPECT_EQ(monster->health, 100);

	P_SectorDamage(level, 0, 10, FName("Fire"), nullptr, DAMAGE_NONPLAYERS);
	EXPECT_EQ(monster->health, 90);
	EXPECT_EQ(flying->health, 100);

	P_SectorDamage(level, 0, 10, FName("Fire"), nullptr, DAMAGE_NONPLAYERS | DAMAGE_IN_AIR);
	EXPECT_EQ(flying->health, 90);
	EXPECT_EQ(monster->health, 80);

	AActor* held = SpawnAt(charm);
	Carry(monster, held);
	P_SectorDamage(level, 0, 10, FName("Fire"), charm, DAMAGE_NONPLAYERS);
	EXPECT_EQ(monster->health, 80);
	EXPECT_EQ(held->health, Defaults(charm)->health);
}

TEST_F(SectorDamageTest, TheTimeLimitEndsADeathmatchLevel)
{
	deathmatch = 1;
	timelimit = 1.f;
	SetString("TXT_TIMELIMIT", "Time's up.");
	PrintCapture printed;
	level->maptime = 35 * 60 - 1;
	P_UpdateSpecials(level);
	EXPECT_EQ(TakenExit(), "");
	level->maptime = 35 * 60;
	P_UpdateSpecials(level);
	EXPECT_EQ(TakenExit(), "exit");
	EXPECT_EQ(printed.Take(), "Time's up.\n");

	// A limit too large for a tic count never ends the level.
	timelimit = 1e30f;
	level->maptime = INT_MAX - 1;
	P_UpdateSpecials(level);
	EXPECT_EQ(TakenExit(), "");

	deathmatch = 0;
	timelimit = 1.f;
	P_UpdateSpecials(level);
	EXPECT_EQ(TakenExit(), "");
}

}
