// Damage, kill, removal and revival of an actor's relatives.

#include "support/actor_fixtures.h"

#include <memory>

#include "level/level_locals.h"
#include "native_call.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/natives/related_actors.h"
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
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(PClassActor* cls, double x = 0)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, 0, Z_ON_FLOOR), NO_REPLACE);
	}

	static std::vector<ServiceCall>& Calls() { return RecordingServices::Calls; }

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* imp = nullptr;
	PClassActor* imp2 = nullptr;
	PClassActor* fireball = nullptr;
};

TEST_F(RelatedActorsTest, DamageHealsKillsAndPassesItsFlags)
{
	AActor* self = Make(imp);
	AActor* target = Make(imp, 100);
	self->target = target;
	CallActorNative("A_DamageTarget", { VMValue(self), VMValue(-10), VMValue(int(NAME_None)), VMValue(0) });
	CallActorNative("A_DamageTarget", { VMValue(self), VMValue(0), VMValue(int(NAME_None)), VMValue(0) });
	ASSERT_EQ(Calls().size(), 1u);
	EXPECT_EQ(Calls()[0].what, "heal");
	EXPECT_EQ(Calls()[0].actor, target);
	EXPECT_EQ(Calls()[0].amount, 10);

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
	AActor* self = Make(imp);
	AActor* missile = Make(fireball, 50);
	missile->health = 1000;
	self->target = missile;
	CallActorNative("A_KillTarget", { VMValue(self), VMValue(int(NAME_None)), VMValue(KILS_KILLMISSILES | KILS_NOMONSTERS) });
	ASSERT_EQ(Calls().size(), 1u);
	EXPECT_EQ(Calls()[0].what, "explode");

	Calls().clear();
	missile->flags2 |= MF2_INVULNERABLE;
	KillRelatives(self, EActorRelation::Target, FRelativeKill{ NAME_None, KILS_KILLMISSILES | KILS_NOMONSTERS });
	EXPECT_TRUE(Calls().empty());
	KillRelatives(self, EActorRelation::Target, FRelativeKill{ NAME_None, KILS_KILLMISSILES | KILS_NOMONSTERS | KILS_FOILINVUL });
	EXPECT_EQ(Calls().size(), 1u);
	missile->flags5 |= MF5_NODAMAGE;
	KillRelatives(self, EActorRelation::Target, FRelativeKill{ NAME_None, KILS_KILLMISSILES | KILS_FOILINVUL | KILS_FOILBUDDHA });
	ASSERT_EQ(Calls().size(), 2u) << "NODAMAGE never explodes; the damage still comes";
	EXPECT_EQ(Calls()[1].what, "damage");
	EXPECT_EQ(Calls()[1].amount, 1000);
	EXPECT_EQ(Calls()[1].flags, 0x11 | 0x40 | 0x80);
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

	Calls().clear();
	RaiseRelatives(boss, EActorRelation::Children, 3);
	ASSERT_EQ(Calls().size(), 2u);
	EXPECT_EQ(Calls()[0].other, boss);
	EXPECT_EQ(Calls()[0].flags, 3);

	Calls().clear();
	// 0x8 removes and, without 0x2, being a monster removes again: every
	// condition that holds asks.
	CallActorNative("A_RemoveChildren", { VMValue(boss), VMValue(0), VMValue(RMVF_EVERYTHING) });
	ASSERT_EQ(Calls().size(), 2u);
	EXPECT_EQ(Calls()[1].actor, dead);
	EXPECT_EQ(Calls()[0].actor, dead);
	EXPECT_FALSE(living->Flags & FlagDestroyed);
	EXPECT_TRUE(dead->Flags & FlagDestroyed);

	Calls().clear();
	CallActorNative("A_RemoveChildren", { VMValue(boss), VMValue(1), VMValue(0) });
	ASSERT_EQ(Calls().size(), 1u) << "a monster goes without 0x2";
	EXPECT_TRUE(living->Flags & FlagDestroyed);
}

TEST_F(RelatedActorsTest, RemovalConditionsAndRaiseResults)
{
	AActor* self = Make(imp);
	AActor* missile = Make(fireball, 40);
	self->tracer = missile;
	A_Remove(self, AAPTR_TRACER, RMVF_NOMONSTERS, nullptr, NAME_None);
	EXPECT_TRUE(Calls().empty()) << "a missile needs 0x1 or 0x4";
	A_Remove(self, AAPTR_TRACER, RMVF_NOMONSTERS | RMVF_MISSILES, nullptr, NAME_None);
	EXPECT_EQ(Calls().size(), 1u);

	EXPECT_EQ(CallActorNative("RaiseActor", { VMValue(self), VMValue(static_cast<void*>(nullptr)), VMValue(0) }), 0);
	EXPECT_EQ(CallActorNative("A_RaiseSelf", { VMValue(self), VMValue(0) }), 1);
	EXPECT_EQ(Calls().back().other, self);
}

}
