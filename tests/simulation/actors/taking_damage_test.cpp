// The damage core: scaling and telefrags, the player rules, the reactions to
// a hit, reflection, the pick-up reach, and the kill and remove commands.

#include "damage_world.h"

#include "console/dispatch.h"

#include "console/game_state.h"
#include "native_call.h"
#include "scripting/vm/types.h"

using damagetest::DamageWorld;

namespace
{

std::vector<AActor*> Touched;

// What the script overrides of "DamageMobj" and "Die" saw.
std::vector<int> HookedDamage;
std::vector<AActor*> HookedDeaths;

int HalfDamageHook(VMValue* params, int, VMReturn* ret, int)
{
	HookedDamage.push_back(params[3].i);
	ret[0].SetInt(params[3].i / 2);
	return 1;
}

int RecordDieHook(VMValue* params, int, VMReturn*, int)
{
	HookedDeaths.push_back(static_cast<AActor*>(params[0].a));
	return 0;
}

int RecordTouch(VMValue* params, int, VMReturn*, int)
{
	Touched.push_back(static_cast<AActor*>(params[0].a));
	return 0;
}

class DamageTest : public DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		imp = Monster("DamageImp", { "Spawn", "See", "Pain", "Death" });
		Touched.clear();
	}

	int Hit(AActor* target, int damage, AActor* source = nullptr, AActor* inflictor = nullptr, FName mod = NAME_None,
		int flags = 0)
	{
		return P_DamageMobj(target, inflictor, source, damage, mod, flags);
	}

	PClassActor* imp = nullptr;
};

TEST_F(DamageTest, GlobalFactorsSpareChipDamageAndScaleMonstersInSinglePrecision)
{
	sv_damagefactormobj = 0.5f;
	sv_damagefactorplayer = 0.5f;
	struct Case
	{
		int damage, dealt;
	};
	for (const Case& c : { Case { 1, 1 }, Case { 2, 1 }, Case { 3, 1 }, Case { 10, 5 } })
	{
		AActor* monster = SpawnAt(imp);
		EXPECT_EQ(Hit(monster, c.damage), c.dealt) << c.damage;
		EXPECT_EQ(monster->health, 100 - c.dealt) << c.damage;
		monster->Destroy();
	}
	AActor* pawn = Player(0, "One");
	EXPECT_EQ(Hit(pawn, 1), 1);
	EXPECT_EQ(Hit(pawn, 9), 4);
	EXPECT_EQ(players[0].health, 95);

	// 10 × 0.7f is 6.99999988 in double but rounds to 7 in single precision.
	sv_damagefactormobj = 0.7f;
	AActor* monster = SpawnAt(imp);
	EXPECT_EQ(Hit(monster, 10), 7);
	// Friendly monsters have a factor of their own.
	sv_damagefactorfriendly = 0.f;
	monster->flags |= MF_FRIENDLY;
	EXPECT_EQ(Hit(monster, 10), 0);
}

TEST_F(DamageTest, TelefragsPassGodModeButNotGod2OrBuddha2)
{
	struct Case
	{
		uint32_t cheats;
		bool survives;
	};
	const Case cases[] = { { CF_GODMODE, false }, { CF_GODMODE2, true }, { CF_BUDDHA2, true }, { CF_BUDDHA, false } };
	for (const Case& c : cases)
	{
		AActor* pawn = Player(0, "One");
		players[0].cheats = c.cheats;
		Hit(pawn, TELEFRAG_DAMAGE, nullptr, nullptr, NAME_Telefrag);
		EXPECT_EQ(pawn->health > 0, c.survives) << std::hex << c.cheats;
		EXPECT_EQ(players[0].playerstate == PST_DEAD, !c.survives) << std::hex << c.cheats;
		players[0] = player_t();
		pawn->Destroy();
	}
	// God mode alone keeps off everything short of a telefrag.
	AActor* pawn = Player(0, "One");
	players[0].cheats = CF_GODMODE;
	EXPECT_EQ(Hit(pawn, 500), 0);
	EXPECT_EQ(pawn->health, 100);
	players[0].cheats = CF_BUDDHA;
	Hit(pawn, 500);
	EXPECT_EQ(pawn->health, 1);
}

TEST_F(DamageTest, LaxTelefragDamageIsScaledLikeAnyOther)
{
	sv_damagefactormobj = 0.5f;
	AActor* plain = SpawnAt(imp);
	plain->health = 2000000;
	EXPECT_EQ(Hit(plain, TELEFRAG_DAMAGE), TELEFRAG_DAMAGE);
	AActor* lax = SpawnAt(imp, 100);
	lax->health = 2000000;
	lax->flags7 |= MF7_LAXTELEFRAGDMG;
	EXPECT_EQ(Hit(lax, TELEFRAG_DAMAGE), TELEFRAG_DAMAGE / 2);
}

TEST_F(DamageTest, NothingHappenedAnswersZero)
{
	AActor* wall = SpawnAt(imp);
	wall->flags &= ~MF_SHOOTABLE;
	EXPECT_EQ(Hit(wall, 10), 0);
	EXPECT_EQ(Hit(nullptr, 10), 0);
	AActor* dormant = SpawnAt(imp, 100);
	dormant->flags2 |= MF2_DORMANT;
	EXPECT_EQ(Hit(dormant, 10), 0);
	EXPECT_EQ(dormant->health, 100);
	AActor* invulnerable = SpawnAt(imp, 200);
	invulnerable->flags2 |= MF2_INVULNERABLE;
	EXPECT_EQ(Hit(invulnerable, 10), 0);
	EXPECT_EQ(Hit(invulnerable, -5), 0);
	// The immunity is foiled by a flag of the hit.
	EXPECT_EQ(Hit(invulnerable, 10, nullptr, wall, NAME_None, DAMF_FOILINVUL), 10);
}

TEST_F(DamageTest, ExitSectorsLeavePlayersAtOneHealthAndStillReact)
{
	pawnClass = WithStates("WoundedPlayer", { "Spawn", "Wound", "Death" }, pawnBase);
	Defaults(pawnClass)->health = 100;
	Defaults(pawnClass)->flags |= MF_SHOOTABLE;
	Defaults(pawnClass)->WoundHealth = 5;
	level->sectors[0].Flags |= SECF_ENDLEVEL;
	AActor* pawn = Player(0, "One");
	pawn->health = players[0].health = 10;
	EXPECT_EQ(Hit(pawn, 50), 9);
	EXPECT_EQ(pawn->health, 1);
	EXPECT_EQ(players[0].health, 1);
	EXPECT_EQ(pawn->curstate, FindStateByString(pawnClass, "Wound", true));

	pawn->SetState(pawn->SpawnState);
	EXPECT_EQ(Hit(pawn, 50), 0);
	EXPECT_EQ(pawn->health, 1);
	EXPECT_EQ(pawn->curstate, FindStateByString(pawnClass, "Wound", true)) << "the reaction ran";
}

TEST_F(DamageTest, VoodooDollsHurtTheRealBodyUnlessZombiesAreAsked)
{
	AActor* pawn = Player(0, "One");
	AActor* doll = SpawnAt(pawnClass, 500);
	doll->player = &players[0];
	doll->health = 100;
	Hit(doll, 10);
	EXPECT_EQ(pawn->health, 90);
	EXPECT_EQ(doll->health, 90);
	EXPECT_EQ(players[0].health, 90);

	level->i_compatflags2 |= 0x8000;
	Hit(doll, 10);
	EXPECT_EQ(pawn->health, 90);
	EXPECT_EQ(doll->health, 80);
	EXPECT_EQ(players[0].health, 80);
}

TEST_F(DamageTest, PainWithoutDamageAndRetaliation)
{
	// No damage after the class's factor, but ALLOWPAIN still hurts.
	AActor* monster = SpawnAt(imp);
	monster->DamageFactor = 0;
	monster->PainChance = 256;
	monster->flags7 |= MF7_ALLOWPAIN;
	EXPECT_EQ(Hit(monster, 10), 0);
	EXPECT_EQ(monster->health, 100);
	EXPECT_EQ(monster->curstate, FindStateByString(imp, "Pain", true));
	EXPECT_TRUE(monster->flags & MF_JUSTHIT);

	// Without ALLOWPAIN nothing moves.
	AActor* still = SpawnAt(imp, 100);
	still->DamageFactor = 0;
	still->PainChance = 256;
	Hit(still, 10);
	EXPECT_EQ(still->curstate, still->SpawnState);

	// Hit by its own target: a fresh threshold and off to chase.
	AActor* shooter = SpawnAt(imp, 300);
	AActor* victim = SpawnAt(imp, 400);
	victim->target = shooter;
	victim->DefThreshold = 100;
	victim->threshold = 0;
	Hit(victim, 5, shooter, shooter);
	EXPECT_EQ(victim->threshold, 100);
	EXPECT_EQ(victim->curstate, victim->SeeState);

	// A new attacker becomes the target; the old one is remembered.
	AActor* other = SpawnAt(imp, 500);
	victim->threshold = 0;
	Hit(victim, 5, other, other);
	EXPECT_EQ(victim->target.Get(), other);
	EXPECT_EQ(victim->lastenemy.Get(), shooter);
}

TEST_F(DamageTest, FrozenCorpsesShatterUnlessFrostHitsThemAgain)
{
	AActor* shatterer = SpawnAt(imp, 600);
	AActor* frost = SpawnAt(imp, 700);
	struct Case
	{
		AActor* inflictor;
		FName mod;
		bool shatters;
	};
	shatterer->flags7 |= MF7_ICESHATTER;
	const Case cases[] = { { frost, NAME_Ice, false }, { shatterer, NAME_Ice, true }, { frost, NAME_Fire, true },
		{ nullptr, NAME_Ice, true } };
	for (const Case& c : cases)
	{
		AActor* corpse = SpawnAt(imp);
		corpse->health = 0;
		corpse->flags |= MF_ICECORPSE;
		corpse->tics = 20;
		EXPECT_EQ(Hit(corpse, 10, nullptr, c.inflictor, c.mod), 0);
		EXPECT_EQ((corpse->flags6 & MF6_SHATTERING) != 0, c.shatters) << c.mod.GetChars();
		EXPECT_EQ(corpse->tics, c.shatters ? 1 : 20);
		corpse->Destroy();
	}
}

TEST_F(DamageTest, PickupsAreReachedFrom32UnitsAbove)
{
	PClassActor* pickup = Derive("ShortPickup");
	Defaults(pickup)->Height = 10;
	Defaults(pickup)->flags |= MF_SPECIAL;
	hooks->Install(pickup, "Touch", RecordTouch);
	AActor* toucher = Player(0, "One");
	toucher->pos.Z = 100;
	toucher->Height = 56;
	struct Case
	{
		double z;
		bool reached;
	};
	for (const Case& c : { Case { 68, true }, Case { 67, false }, Case { 156, true }, Case { 157, false } })
	{
		Touched.clear();
		AActor* item = SpawnAt(pickup, 0, c.z);
		item->pos.Z = c.z;
		P_TouchSpecialThing(item, toucher);
		EXPECT_EQ(Touched.size(), c.reached ? 1u : 0u) << c.z;
		item->Destroy();
	}
	toucher->health = 0;
	AActor* item = SpawnAt(pickup, 0, 100);
	P_TouchSpecialThing(item, toucher);
	EXPECT_TRUE(Touched.empty()) << "the dead pick up nothing";
}

TEST_F(DamageTest, ReflectionsAreNeverReflectedBack)
{
	// In cooperative play players do not hurt each other by default.
	deathmatch = 1;
	PClassActor* reflection = Power("PowerReflection", { { "Strength", BuiltinFloat64 }, { "ReflectType", BuiltinInt32 } });
	AActor* one = Player(0, "One");
	AActor* two = Player(1, "Two");
	for (AActor* owner : { one, two })
	{
		AActor* power = SpawnAt(reflection, 1000);
		*static_cast<double*>(power->ScriptVar(FName("Strength"), nullptr)) = 1.0;
		// Bit 1: the hit goes back with its own type, not as Reflection.
		*static_cast<int*>(power->ScriptVar(FName("ReflectType"), nullptr)) = 1;
		Carry(owner, power);
	}
	EXPECT_EQ(Hit(one, 10, two, two, NAME_Fire), 10);
	EXPECT_EQ(one->health, 90);
	EXPECT_EQ(two->health, 90) << "reflected once, and not back again";
}

TEST_F(DamageTest, BuddhaMonstersSurviveUnlessFoiled)
{
	AActor* buddha = SpawnAt(imp);
	buddha->flags7 |= MF7_BUDDHA;
	EXPECT_EQ(Hit(buddha, 500), 500);
	EXPECT_EQ(buddha->health, 1);
	EXPECT_FALSE(buddha->flags6 & MF6_KILLED);
	Hit(buddha, 500, nullptr, nullptr, NAME_None, DAMF_FOILBUDDHA);
	EXPECT_TRUE(buddha->flags6 & MF6_KILLED);
	EXPECT_EQ(buddha->curstate, FindStateByString(imp, "Death", true));
	// Cooperative players do not hurt each other while team damage is 0.
	AActor* one = Player(0, "One");
	AActor* two = Player(1, "Two");
	EXPECT_EQ(Hit(one, 30, two, two), 0);
	EXPECT_EQ(one->health, 100);
}

TEST_F(DamageTest, PoisonIsRecordedAddedAndCapped)
{
	PClassActor* dart = Derive("PoisonDart");
	AActor* plain = SpawnAt(dart, 900);
	AActor* additive = SpawnAt(dart, 950);
	additive->flags6 |= MF6_ADDITIVEPOISONDAMAGE;
	AActor* shooter = SpawnAt(imp, 800);
	AActor* target = SpawnAt(imp);
	P_PoisonMobj(target, plain, shooter, 5, 10, 2, NAME_PoisonCloud);
	P_PoisonMobj(target, additive, shooter, 5, 10, 2, NAME_PoisonCloud);
	EXPECT_EQ(target->PoisonDamageReceived, 10);
	EXPECT_EQ(target->PoisonDurationReceived, 10);
	EXPECT_EQ(target->PoisonPeriodReceived, 2);
	EXPECT_EQ(target->Poisoner.Get(), shooter);
	EXPECT_EQ(target->PoisonDamageTypeReceived, NAME_PoisonCloud);
	target->flags2 |= MF2_INVULNERABLE;
	P_PoisonMobj(target, plain, shooter, 50, 10, 2, NAME_PoisonCloud);
	EXPECT_EQ(target->PoisonDamageReceived, 10) << "invulnerable";
	plain->flags6 |= MF6_POISONALWAYS;
	P_PoisonMobj(target, plain, shooter, 50, 10, 2, NAME_PoisonCloud);
	EXPECT_EQ(target->PoisonDamageReceived, 50);

	Player(0, "One");
	plain->DamageType = NAME_PoisonCloud;
	for (int i = 0; i < 4; i++)
	{
		EXPECT_TRUE(P_PoisonPlayer(&players[0], plain, shooter, 30));
	}
	EXPECT_EQ(players[0].poisoncount, 100);
	EXPECT_EQ(players[0].poisontype, NAME_PoisonCloud);
	EXPECT_EQ(players[0].poisonpaintype, NAME_PoisonCloud) << "the damage type stands in for a missing pain type";
	players[0].cheats = CF_GODMODE;
	EXPECT_FALSE(P_PoisonPlayer(&players[0], plain, shooter, 30));
}

TEST_F(DamageTest, PoisonDamageKillsUnlessBuddha)
{
	AActor* pawn = Player(0, "One");
	AActor* shooter = SpawnAt(imp, 800);
	players[0].poisontype = NAME_PoisonCloud;
	P_PoisonDamage(&players[0], shooter, 30, false);
	EXPECT_EQ(players[0].health, 70);
	EXPECT_EQ(pawn->health, 70);
	EXPECT_EQ(players[0].attacker.Get(), shooter);
	players[0].cheats = CF_BUDDHA;
	P_PoisonDamage(&players[0], shooter, 200, false);
	EXPECT_EQ(pawn->health, 1);
	EXPECT_EQ(players[0].health, 1);
	players[0].cheats = 0;
	P_PoisonDamage(&players[0], shooter, 5, false);
	EXPECT_EQ(players[0].playerstate, PST_DEAD);
	EXPECT_EQ(pawn->DamageType, NAME_None) << "no Death.PoisonCloud state: the plain death";
	EXPECT_EQ(pawn->curstate, FindStateByString(pawnClass, "Death", true));
}

TEST_F(DamageTest, PainChancesByType)
{
	SetPainChance(imp, NAME_Fire, 256);
	AActor* monster = SpawnAt(imp);
	Hit(monster, 5, nullptr, nullptr, NAME_None);
	EXPECT_EQ(monster->curstate, monster->SpawnState) << "pain chance 0";
	Hit(monster, 5, nullptr, nullptr, NAME_Fire);
	EXPECT_EQ(monster->curstate, FindStateByString(imp, "Pain", true));
	// A script asking finds out whether a pain state was entered.
	PClassActor* stoic = Monster("Stoic");
	AActor* calm = SpawnAt(stoic, 100);
	EXPECT_FALSE(TriggerPainChanceCore(calm, NAME_None, true, true));
	EXPECT_TRUE(TriggerPainChanceCore(calm, NAME_None, true, false));
	calm->flags5 |= MF5_NOPAIN;
	EXPECT_FALSE(TriggerPainChanceCore(calm, NAME_None, true, false));
}

TEST_F(DamageTest, LightningHurtsOnSomeDrawsAndLightsUpOnOthers)
{
	PClassActor* shocked = Monster("Shocked", { "Spawn", "Pain", "Pain.Electric", "Death" });
	int hurt = 0, lit = 0;
	for (int i = 0; i < 12; i++)
	{
		AActor* monster = SpawnAt(shocked, 40.0 * i);
		monster->PainChance = 256;
		testsupport::DrawRecorder draws({ "LightningDamage" });
		const bool result = TriggerPainChanceCore(monster, NAME_Electric, false, false);
		const std::vector<uint32_t> drawn = draws.Draws("LightningDamage");
		ASSERT_FALSE(drawn.empty());
		if ((drawn[0] & 255) < 96)
		{
			hurt++;
			EXPECT_TRUE(result);
			EXPECT_EQ(monster->curstate, FindStateByString(shocked, "Pain.Electric", true));
		}
		else
		{
			lit++;
			EXPECT_FALSE(result);
			EXPECT_EQ(monster->curstate, monster->SpawnState);
			EXPECT_TRUE(monster->renderflags & RF_FULLBRIGHT);
		}
	}
	EXPECT_GT(hurt, 0);
	EXPECT_GT(lit, 0);
}

TEST_F(DamageTest, TargetSwitchingRules)
{
	PClassActor* other = Monster("OtherMonster");
	AActor* self = SpawnAt(imp);
	AActor* attacker = SpawnAt(other, 100);
	EXPECT_TRUE(self->OkayToSwitchTarget(attacker));
	EXPECT_FALSE(self->OkayToSwitchTarget(nullptr));
	EXPECT_FALSE(self->OkayToSwitchTarget(self));

	self->threshold = 10;
	EXPECT_FALSE(self->OkayToSwitchTarget(attacker)) << "still busy with its target";
	self->flags4 |= MF4_QUICKTORETALIATE;
	EXPECT_TRUE(self->OkayToSwitchTarget(attacker));
	self->threshold = 0;

	ActorInfo(imp)->InfightingGroup = 3;
	ActorInfo(other)->InfightingGroup = 3;
	EXPECT_FALSE(self->OkayToSwitchTarget(attacker)) << "one infighting group";
	ActorInfo(other)->InfightingGroup = 4;
	EXPECT_TRUE(self->OkayToSwitchTarget(attacker));

	SkillList[0].Infighting = 0x4000; // the skill's NoInfighting
	EXPECT_FALSE(self->OkayToSwitchTarget(attacker)) << "no infighting";
	AActor* pawn = Player(0, "One");
	EXPECT_TRUE(self->OkayToSwitchTarget(pawn)) << "players are always fair game";
	self->flags4 |= MF4_NOHATEPLAYERS;
	EXPECT_FALSE(self->OkayToSwitchTarget(pawn));
	self->flags7 |= MF7_FORCEINFIGHTING;
	EXPECT_TRUE(self->OkayToSwitchTarget(attacker));

	attacker->flags7 |= MF7_NEVERTARGET;
	EXPECT_FALSE(self->OkayToSwitchTarget(attacker));
}

TEST_F(DamageTest, DrainHealsTheAttacker)
{
	deathmatch = 1;
	PClassActor* drain = Power("PowerDrain", { { "Strength", BuiltinFloat64 } });
	AActor* pawn = Player(0, "One");
	AActor* power = SpawnAt(drain, 1000);
	*static_cast<double*>(power->ScriptVar(FName("Strength"), nullptr)) = 0.5;
	Carry(pawn, power);
	pawn->health = players[0].health = 50;
	AActor* monster = SpawnAt(imp);
	Hit(monster, 40, pawn, pawn);
	EXPECT_EQ(monster->health, 60);
	EXPECT_EQ(pawn->health, 70);
	EXPECT_EQ(players[0].health, 70);
	monster->flags5 |= MF5_DONTDRAIN;
	Hit(monster, 40, pawn, pawn);
	EXPECT_EQ(pawn->health, 70);
}

TEST_F(DamageTest, ScriptOverridesAndNatives)
{
	HookedDamage.clear();
	HookedDeaths.clear();
	PClassActor* scripted = Monster("ScriptedImp");
	hooks->Install(scripted, "DamageMobj", HalfDamageHook);
	hooks->Install(scripted, "Die", RecordDieHook);
	AActor* monster = SpawnAt(scripted);
	EXPECT_EQ(Hit(monster, 40), 20) << "the override answers";
	EXPECT_EQ(HookedDamage, std::vector<int> { 40 });
	EXPECT_EQ(monster->health, 100);

	// The native of the same name runs the core itself.
	using nativetest::CallActorNative;
	EXPECT_EQ(CallActorNative("DamageMobj", { VMValue(monster), VMValue(), VMValue(), VMValue(150),
		VMValue(int(NAME_None)), VMValue(0), VMValue(0.0) }), 150);
	EXPECT_EQ(HookedDeaths, std::vector<AActor*> { monster }) << "the class's Die runs";
	EXPECT_FALSE(monster->flags6 & MF6_KILLED);

	AActor* other = SpawnAt(imp, 100);
	EXPECT_THROW(CallActorNative("PoisonMobj", { VMValue(other), VMValue(), VMValue(), VMValue(5), VMValue(10),
		VMValue(2), VMValue(int(NAME_None)) }), CVMAbortException);
	EXPECT_THROW(CallActorNative("DamageMobj", { VMValue(), VMValue(), VMValue(), VMValue(5), VMValue(0), VMValue(0),
		VMValue(0.0) }), CVMAbortException);
}

}
