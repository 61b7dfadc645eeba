// Radius attacks: the falloff of both formulas, who is spared, the sight
// check, the push, and the bad distances and masses data can give.

#include "damage_world.h"

#include <gtest/gtest.h>

#include <cmath>

#include "simulation/actors/radius_attack.h"
#include "simulation/specials/effects/splash_factor.h"

namespace
{

class RadiusAttackTest : public damagetest::DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		// splashfactor keeps its self-thrust scale in its change callback.
		savedUseCallback = FBaseCVar::m_UseCallback;
		FBaseCVar::m_UseCallback = true;
		target = Monster("BlastTarget", { "Spawn", "Death" });
		Defaults(target)->radius = 20;
		Defaults(target)->Height = 56;
		Defaults(target)->health = 1000;
		Defaults(target)->Mass = 100;
		Defaults(target)->RadiusDamageFactor = 1;
		spotClass = WithStates("BlastSpot", { "Spawn" });
		Defaults(spotClass)->Height = 8;
	}

	void TearDown() override
	{
		splashfactor = 1.f;
		FBaseCVar::m_UseCallback = savedUseCallback;
		DamageWorld::TearDown();
	}

	bool savedUseCallback = false;

	// The spot level with the targets' middles, at the origin.
	AActor* Spot()
	{
		AActor* spot = SpawnAt(spotClass, 0, 20);
		return spot;
	}

	PClassActor* target = nullptr;
	PClassActor* spotClass = nullptr;
};

} // namespace

TEST_F(RadiusAttackTest, DamageFallsOffBeyondTheFullDistance)
{
	struct Case
	{
		double edge;  // distance from the spot to the target's box edge
		int damage;
	};
	const Case cases[] = { { 32, 128 }, { 96, 64 }, { 128, 0 }, { 200, 0 } };
	AActor* spot = Spot();
	std::vector<AActor*> targets;
	for (const Case& c : cases)
	{
		targets.push_back(SpawnAt(target, c.edge + 20));
	}
	const int hurt = P_RadiusAttack(spot, nullptr, 128, 128, NAME_None, RADF_HURTSOURCE, 64);
	EXPECT_EQ(hurt, 2) << "those whose health dropped";
	for (size_t i = 0; i < targets.size(); i++)
	{
		EXPECT_EQ(1000 - targets[i]->health, cases[i].damage) << cases[i].edge;
		if (cases[i].damage > 0)
		{
			EXPECT_GT(targets[i]->Vel.X, 0) << "pushed away from the spot";
		}
	}
	// The scripts' question answers without the sight check and factors.
	EXPECT_EQ(P_GetRadiusDamage(spot, targets[1], 128, 128, 64, false), 64);
	EXPECT_EQ(P_GetRadiusDamage(spot, spot, 77, 128, 64, false), 77) << "itself: the damage";
	EXPECT_EQ(P_GetRadiusDamage(spot, nullptr, 77, 128, 64, false), 0);
	EXPECT_EQ(P_GetRadiusDamage(spot, targets[1], 128, 128, 0, true), 32) << "(128 - 96) * 128 / 128";
}

TEST_F(RadiusAttackTest, FullDistanceIsClampedAndBadValuesStayFinite)
{
	AActor* spot = Spot();
	AActor* victim = SpawnAt(target, 120);  // edge 100
	// A full distance beyond the distance counts as distance - 1.
	EXPECT_EQ(P_GetRadiusDamage(spot, victim, 100, 128, 1000, false), 100);
	// A negative one as 0: 100 * (1 - 100 / 128).
	EXPECT_EQ(P_GetRadiusDamage(spot, victim, 128, 128, -50, false), 28);
	// Distance below 1 and damage 0: no division of 0 by 0.
	EXPECT_EQ(P_GetRadiusDamage(spot, victim, 0, 0, 0, false), 0);
	EXPECT_EQ(P_GetRadiusDamage(spot, victim, 0, 0, 0, true), 0);
	AActor* touching = SpawnAt(target, 20);
	EXPECT_EQ(P_RadiusAttack(spot, nullptr, 10, 0.5, NAME_None, RADF_HURTSOURCE, 0), 1) << "a tiny blast";
	EXPECT_EQ(touching->health, 990);

	// Mass 0 pushes as mass 1, never to infinity.
	AActor* weightless = SpawnAt(target, -60);
	weightless->Mass = 0;
	P_RadiusAttack(spot, nullptr, 64, 128, NAME_None, RADF_NODAMAGE);
	EXPECT_TRUE(std::isfinite(weightless->Vel.X));
	EXPECT_LT(weightless->Vel.X, 0);

	// splashfactor 0 or less stores 1.
	splashfactor = 0.f;
	EXPECT_EQ(*splashfactor, 1.f);
	splashfactor = -3.f;
	EXPECT_EQ(*splashfactor, 1.f);
}

TEST_F(RadiusAttackTest, WhoIsHurtSparedOrOnlyPushed)
{
	AActor* spot = Spot();
	AActor* source = SpawnAt(target, 40);
	AActor* other = SpawnAt(target, -40);

	// Without flag 1 the source is spared.
	P_RadiusAttack(spot, source, 64, 128, NAME_None, 0);
	EXPECT_EQ(source->health, 1000);
	EXPECT_LT(other->health, 1000);

	// The old formula takes splashfactor for every target.
	source->health = other->health = 1000;
	splashfactor = 2.f;
	P_RadiusAttack(spot, source, 64, 128, NAME_None, RADF_HURTSOURCE | RADF_OLDRADIUSDAMAGE);
	EXPECT_EQ(1000 - other->health, 2 * int((128 - 20) * 64 / 128.)) << "(128 - 20) * 64 / 128, doubled";
	EXPECT_EQ(1000 - source->health, 1000 - other->health);
	splashfactor = 1.f;

	// Only pushed: no damage; players and DONTTHRUST actors are not marked.
	source->health = other->health = 1000;
	source->flags2 &= ~MF2_BLASTED;
	other->flags7 |= MF7_DONTTHRUST;
	other->Vel.Zero();
	P_RadiusAttack(spot, nullptr, 64, 128, NAME_None, RADF_NODAMAGE);
	EXPECT_EQ(source->health, 1000);
	EXPECT_TRUE(source->flags2 & MF2_BLASTED);
	EXPECT_FALSE(other->flags2 & MF2_BLASTED);
	EXPECT_EQ(other->Vel.X, 0) << "DONTTHRUST";
	AActor* pawn = Player(0, "Blasted");
	pawn->pos = TVector3<double>(0, 40, 0);
	P_RadiusAttack(spot, nullptr, 64, 128, NAME_None, RADF_NODAMAGE);
	EXPECT_FALSE(pawn->flags2 & MF2_BLASTED);
}

TEST_F(RadiusAttackTest, SelfDamageScalesButSelfThrustDoesNot)
{
	AActor* spot = Spot();
	AActor* self = SpawnAt(target, 40);
	P_RadiusAttack(spot, self, 64, 128, NAME_None, RADF_HURTSOURCE);
	const int once = 1000 - self->health;
	const double pushed = self->Vel.X;
	self->health = 1000;
	self->Vel.Zero();
	splashfactor = 2.f;
	P_RadiusAttack(spot, self, 64, 128, NAME_None, RADF_HURTSOURCE);
	EXPECT_EQ(1000 - self->health, 2 * once);
	EXPECT_NEAR(self->Vel.X, pushed, 0.02) << "the doubled points thrust with half the scale";
}

TEST_F(RadiusAttackTest, WallsShieldEvenPointBlank)
{
	// Two rooms with a solid wall between them at x = 0.
	map = std::make_unique<testsupport::LevelBuilder>();
	map->AddSector(0, 256);
	map->AddSector(0, 256);
	map->AddLine(-512, 512, 0, 512, 0);
	map->AddLine(0, -512, -512, -512, 0);
	map->AddLine(-512, -512, -512, 512, 0);
	map->AddLine(0, 512, 0, -512, 0);
	map->AddLine(0, -512, 0, 512, 1);
	map->AddLine(0, 512, 512, 512, 1);
	map->AddLine(512, 512, 512, -512, 1);
	map->AddLine(512, -512, 0, -512, 1);
	map->SplitAtX(0, 0, 1);
	map->Finish();
	level = &map->level;
	::Level = level;
	AActor* spot = AActor::StaticSpawn(level, spotClass, TVector3<double>(-2, 0, 20), NO_REPLACE);
	AActor* behind = AActor::StaticSpawn(level, target, TVector3<double>(21, 0, 0), NO_REPLACE);
	AActor* before = AActor::StaticSpawn(level, target, TVector3<double>(-40, 0, 0), NO_REPLACE);
	EXPECT_EQ(P_RadiusAttack(spot, nullptr, 128, 128, NAME_None, RADF_HURTSOURCE), 1);
	EXPECT_EQ(behind->health, 1000);
	EXPECT_LT(before->health, 1000);
}
