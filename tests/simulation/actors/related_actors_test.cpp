// Damage, kill, removal and revival of an actor's relatives.

#include "support/actor_fixtures.h"

#include <memory>

#include "level/level_locals.h"
#include "native_call.h"
#include "world/actor_flag_bits.h"
#include "world/label_lists.h"
#include "simulation/actors/natives/related_actors.h"
#include "simulation/actors/states/state_definitions.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"

using nativetest::CallActorNative;
using nativetest::RecordingServices;
using nativetest::ServiceCall;

namespace
{

class RelatedActorsTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		// Monsters heal up to their skill's spawn health.
		SkillList.Push(FSkillInfo());
		RecordingServices::Install(*hooks, { actor });
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		imp = Derive("DoomImp");
		fireball = Derive("DoomImpBall");
		Defaults(imp)->health = 60;
		Defaults(imp)->flags3 |= MF3_ISMONSTER;
		Defaults(fireball)->flags |= MF_MISSILE;
		imp2 = Derive("DarkImp", imp);
	}

	void TearDown() override
	{
		RecordingServices::Remove();
		ReleaseStateLabelLists();
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(PClassActor* cls, double x = 0)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, 0, Z_ON_FLOOR), NO_REPLACE);
	}

	static std::vector<ServiceCall>& Calls() { return RecordingServices::Calls; }

	// A dead imp lying still, of a class with a raise state.
	AActor* Corpse(double x)
	{
		if (raisable == nullptr)
		{
			raisable = Derive("RaisableImp", imp);
			FStateDefinitions defs;
			defs.MakeStateDefines(nullptr);
			for (const char* label : { "Spawn", "Raise" })
			{
				defs.AddStateLabel(label);
				FState model {};
				model.UseFlags = SUF_ACTOR;
				model.Tics = 8;
				EXPECT_GT(defs.AddStates(&model, "A", FScriptPosition()), 0) << label;
				defs.SetStop();
			}
			defs.FinishStates(raisable);
			defs.InstallStates(raisable, Defaults(raisable));
		}
		AActor* corpse = Make(raisable, x);
		corpse->health = 0;
		corpse->flags = (corpse->flags | MF_CORPSE) & ~MF_SOLID;
		corpse->tics = -1;
		return corpse;
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* imp = nullptr;
	PClassActor* imp2 = nullptr;
	PClassActor* fireball = nullptr;
	PClassActor* raisable = nullptr;
};

TEST_F(RelatedActorsTest, DamageHealsKillsAndPassesItsFlags)
{
	AActor* self = Make(imp);
	AActor* target = Make(imp, 100);
	self->target = target;
	target->health = 30;
	CallActorNative("A_DamageTarget", { VMValue(self), VMValue(-10), VMValue(int(NAME_None)), VMValue(0) });
	EXPECT_EQ(target->health, 40) << "-10 heals by 10";
	CallActorNative("A_DamageTarget", { VMValue(self), VMValue(0), VMValue(int(NAME_None)), VMValue(0) });
	EXPECT_EQ(target->health, 40) << "0 does nothing";
	EXPECT_TRUE(Calls().empty()) << "neither hurts";

	Calls().clear();
	self->health = 60;
	CallActorNative("A_DamageSelf", { VMValue(self), VMValue(0), VMValue(int(NAME_None)), VMValue(DMSS_KILL) });
	ASSERT_EQ(Calls().size(), 1u);
	EXPECT_EQ(Calls()[0].what, "damage");
	EXPECT_EQ(Calls()[0].amount, 60) << "amount 0 plus the health";
	EXPECT_EQ(Calls()[0].flags, 0x1 | 0x10);

	struct Case
	{
		int flags;
		int damageFlags;
	};
	for (const Case& c : { Case{ 0, 0x1 }, Case{ DMSS_AFFECTARMOR, 0 }, Case{ DMSS_AFFECTARMOR | DMSS_KILL, 0x11 },
			 Case{ DMSS_FOILINVUL | DMSS_FOILBUDDHA | DMSS_NOPROTECT | DMSS_NOFACTOR, 0x1 | 0x40 | 0x80 | 0x100 | 0x10 } })
	{
		Calls().clear();
		FRelativeDamage damage;
		damage.amount = 5;
		damage.flags = c.flags;
		DamageRelatives(self, EActorRelation::Target, damage);
		ASSERT_EQ(Calls().size(), 1u);
		EXPECT_EQ(Calls()[0].flags, c.damageFlags) << "flags " << c.flags;
	}

	// Source and inflictor come from the caller's selectors; 0x200 takes
	// the inflictor's damage type.
	Calls().clear();
	AActor* tracer = Make(fireball, 200);
	tracer->DamageType = FName("Fire");
	self->tracer = tracer;
	FRelativeDamage damage;
	damage.amount = 3;
	damage.damageType = FName("Ice");
	damage.flags = DMSS_INFLICTORDMGTYPE;
	damage.sourceSelector = AAPTR_TARGET;
	damage.inflictorSelector = AAPTR_TRACER;
	DamageRelatives(self, EActorRelation::Self, damage);
	ASSERT_EQ(Calls().size(), 1u);
	EXPECT_EQ(Calls()[0].other, tracer);
	EXPECT_EQ(Calls()[0].source, target);
	EXPECT_EQ(Calls()[0].type, FName("Fire"));
}

TEST_F(RelatedActorsTest, FilterNeedsBothTestsUnlessEither)
{
	AActor* exactImp = Make(imp);
	AActor* subclassImp = Make(imp2);
	AActor* ball = Make(fireball);
	subclassImp->Species = FName("DoomImp");
	EXPECT_EQ(ActorSpecies(exactImp), FName("DoomImp"));
	EXPECT_EQ(ActorSpecies(Make(imp2)), FName("DoomImp")) << "the topmost class below Actor";
	ball->Species = FName("Imps");
	exactImp->Species = FName("Imps");

	EXPECT_TRUE(FilterRelative(exactImp, imp, FName("Imps"), false, false, false));
	EXPECT_FALSE(FilterRelative(subclassImp, imp, FName("Imps"), false, false, false)) << "not a subclass";
	EXPECT_FALSE(FilterRelative(ball, imp, FName("Imps"), false, false, false));
	EXPECT_TRUE(FilterRelative(ball, imp, FName("Imps"), false, false, true));
	EXPECT_FALSE(FilterRelative(subclassImp, imp, FName("Imps"), false, false, true));
	EXPECT_TRUE(FilterRelative(subclassImp, imp, FName("Imps"), true, true, false));
	EXPECT_TRUE(FilterRelative(ball, nullptr, NAME_None, false, false, false));
}

TEST_F(RelatedActorsTest, KillExplodesMissilesAndSkipsProtectedOnes)
{
	// The missiles have no death state: an exploding one is gone.
	AActor* self = Make(imp);
	const auto aimAt = [&](uint32_t flags2, uint32_t flags5) {
		AActor* missile = Make(fireball, 50);
		missile->health = 1000;
		missile->flags2 |= flags2;
		missile->flags5 |= flags5;
		self->target = missile;
		return missile;
	};
	AActor* missile = aimAt(0, 0);
	CallActorNative("A_KillTarget", { VMValue(self), VMValue(int(NAME_None)), VMValue(KILS_KILLMISSILES | KILS_NOMONSTERS) });
	EXPECT_TRUE(missile->Flags & FlagDestroyed) << "exploded";
	EXPECT_TRUE(Calls().empty());

	missile = aimAt(MF2_INVULNERABLE, 0);
	KillRelatives(self, EActorRelation::Target, FRelativeKill{ NAME_None, KILS_KILLMISSILES | KILS_NOMONSTERS });
	EXPECT_FALSE(missile->Flags & FlagDestroyed);
	EXPECT_TRUE(Calls().empty());
	KillRelatives(self, EActorRelation::Target, FRelativeKill{ NAME_None, KILS_KILLMISSILES | KILS_NOMONSTERS | KILS_FOILINVUL });
	EXPECT_TRUE(missile->Flags & FlagDestroyed);
	EXPECT_TRUE(Calls().empty());
	missile = aimAt(MF2_INVULNERABLE, MF5_NODAMAGE);
	KillRelatives(self, EActorRelation::Target, FRelativeKill{ NAME_None, KILS_KILLMISSILES | KILS_FOILINVUL | KILS_FOILBUDDHA });
	EXPECT_FALSE(missile->Flags & FlagDestroyed) << "NODAMAGE never explodes; the damage still comes";
	ASSERT_EQ(Calls().size(), 1u);
	EXPECT_EQ(Calls()[0].what, "damage");
	EXPECT_EQ(Calls()[0].amount, 1000);
	EXPECT_EQ(Calls()[0].flags, 0x11 | 0x40 | 0x80);
}

TEST_F(RelatedActorsTest, ChildrenAndSiblingsAreFoundThroughTheMaster)
{
	AActor* boss = Make(imp);
	AActor* living = Make(imp, 10);
	AActor* dead = Make(imp, 20);
	AActor* stranger = Make(imp, 30);
	living->master = boss;
	dead->master = boss;
	dead->health = 0;

	CallActorNative("A_KillSiblings", { VMValue(stranger), VMValue(int(NAME_None)), VMValue(0) });
	EXPECT_TRUE(Calls().empty()) << "no master, no siblings";

	CallActorNative("A_KillSiblings", { VMValue(living), VMValue(int(NAME_None)), VMValue(0) });
	ASSERT_EQ(Calls().size(), 1u);
	EXPECT_EQ(Calls()[0].actor, dead) << "never the caller itself";

	// Every child is asked; the corpse with a raise state rises and, with
	// 0x1, takes the raiser's friendliness.
	AActor* corpse = Corpse(40);
	corpse->master = boss;
	boss->flags |= MF_FRIENDLY;
	RaiseRelatives(boss, EActorRelation::Children, 3);
	EXPECT_EQ(corpse->health, 60) << "raised";
	EXPECT_EQ(corpse->curstate, FindState(raisable, NAME_Raise));
	EXPECT_TRUE(corpse->flags & MF_FRIENDLY);
	EXPECT_EQ(dead->health, 0) << "no raise state";
	boss->flags &= ~MF_FRIENDLY;

	// 0x8 removes the dead child; the living one stays without 0x1.
	CallActorNative("A_RemoveChildren", { VMValue(boss), VMValue(0), VMValue(RMVF_EVERYTHING) });
	EXPECT_FALSE(living->Flags & FlagDestroyed);
	EXPECT_TRUE(dead->Flags & FlagDestroyed);

	CallActorNative("A_RemoveChildren", { VMValue(boss), VMValue(1), VMValue(0) });
	EXPECT_TRUE(living->Flags & FlagDestroyed) << "a monster goes without 0x2";
	EXPECT_FALSE(boss->Flags & FlagDestroyed);
}

TEST_F(RelatedActorsTest, RemovalConditionsAndRaiseResults)
{
	AActor* self = Make(imp);
	AActor* missile = Make(fireball, 40);
	self->tracer = missile;
	A_Remove(self, AAPTR_TRACER, RMVF_NOMONSTERS, nullptr, NAME_None);
	EXPECT_FALSE(missile->Flags & FlagDestroyed) << "a missile needs 0x1 or 0x4";
	A_Remove(self, AAPTR_TRACER, RMVF_NOMONSTERS | RMVF_MISSILES, nullptr, NAME_None);
	EXPECT_TRUE(missile->Flags & FlagDestroyed);

	EXPECT_EQ(CallActorNative("RaiseActor", { VMValue(self), VMValue(static_cast<void*>(nullptr)), VMValue(0) }), 0);
	AActor* corpse = Corpse(-300);
	EXPECT_EQ(CallActorNative("A_RaiseSelf", { VMValue(corpse), VMValue(0) }), 1);
	EXPECT_EQ(corpse->health, 60) << "raised by itself";
	EXPECT_EQ(CallActorNative("A_RaiseSelf", { VMValue(self), VMValue(0) }), 0) << "the living do not rise";
}

}
