// Earthquakes: the starters' limits, the scaled intensity, the shake a viewer
// gets by distance and flags, damage and thrust on the floor, the end of a
// quake, its savegame record, and the quake special.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/effects/earthquakes.h"
#include "world/actor.h"
#include "world/player.h"
#include "specials_support.h"
#include "support/actor_fixtures.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

std::vector<int> QuakeHits;

// The things' "DamageMobj": a quake's hit is recorded, health untouched.
int RecordQuakeHit(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	if (hit.type == NAME_Quake) QuakeHits.push_back(hit.damage);
	return testsupport::AnswerHook(ret, numret, hit.damage);
}

class EarthquakeTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		QuakeHits.clear();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(1, 1024, 0, {}, true);
		level = kit->Build();
		ASSERT_NE(level, nullptr);
		ChainNodes(*kit, 1, 1024);
		thingClass = Derive("QuakeThing");
		hooks = std::make_unique<HookRegistry>(actor);
		hooks->Install(thingClass, "DamageMobj", RecordQuakeHit);
	}

	void TearDown() override
	{
		hooks.reset();
		kit.reset();
		ActorWorld::TearDown();
	}

	// A thing kept out of the ticking lists: it has no states to run.
	AActor* Thing(double x, double y, double z = Z_ON_FLOOR)
	{
		AActor* thing = kit->Place(thingClass, 0, x, y, z);
		if (thing != nullptr) thing->ChangeStatNum(1);
		return thing;
	}

	DEarthquake* Quake(AActor* spot, double intensity, int duration, double damageRadius, double tremorRadius,
		int flags = 0, double falloff = 0, int highpoint = 0)
	{
		EXPECT_TRUE(P_StartQuakeXYZ(level, spot, 0, intensity, intensity, intensity, duration, damageRadius,
			tremorRadius, FSoundID(), flags, 1, 1, 1, falloff, highpoint, 0, 0, 1.0, 0.5, 0));
		return Quakes().back();
	}

	std::vector<DEarthquake*> Quakes()
	{
		std::vector<DEarthquake*> found;
		TThinkerIterator<DEarthquake> it(level, STAT_EARTHQUAKE);
		for (DEarthquake* quake; (quake = it.Next()) != nullptr;) found.push_back(quake);
		return found;
	}

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	PClassActor* thingClass = nullptr;
	std::unique_ptr<HookRegistry> hooks;
};

}

TEST_F(EarthquakeTest, StartersKeepTheirLimits)
{
	AActor* spot = Thing(512, 512);
	EXPECT_FALSE(P_StartQuake(level, nullptr, 0, 4, 10, 0, 100, FSoundID())) << "no activator, no quake";
	EXPECT_FALSE(P_StartQuake(level, spot, 77, 4, 10, 0, 100, FSoundID())) << "no thing with the id";
	DEarthquake* strong = Quake(spot, 12, 10, 0, 100);
	EXPECT_EQ(strong->m_Intensity[0], 9);
	DEarthquake* weak = Quake(spot, -1, 10, 0, 100);
	EXPECT_EQ(weak->m_Intensity[2], 0);
	ASSERT_TRUE(P_StartQuake(level, spot, 0, 4, 10, 0, 100, FSoundID()));
	EXPECT_EQ(Quakes().back()->m_ThrustMultiplier, 0.5);
	EXPECT_EQ(Quakes().back()->m_Intensity[2], 0) << "the plain quake has no vertical shake";

	// Durations of 1 and of nothing end in the first tic.
	for (DEarthquake* quake : Quakes()) quake->Destroy();
	DEarthquake* brief = Quake(spot, 2, 1, 0, 100);
	DEarthquake* none = Quake(spot, 2, 0, 0, 100);
	EXPECT_EQ(none->m_CountdownStart, 1);
	kit->RunTics(1);
	EXPECT_TRUE(brief->Flags & FlagDestroyed);
	EXPECT_TRUE(none->Flags & FlagDestroyed);

	// The quake special: radii in 64-unit steps, huge ones included.
	EXPECT_EQ(P_ExecuteSpecial(level, 120, nullptr, spot, false, 3, 20, 2, 40000000, 0), 1);
	EXPECT_EQ(Quakes().back()->m_TremorRadius, 40000000 * 64.);
	EXPECT_EQ(Quakes().back()->m_DamageRadius, 128);
}

TEST_F(EarthquakeTest, ScaledIntensity)
{
	AActor* spot = Thing(512, 512);
	DEarthquake* quake = Quake(spot, 3, 40, 0, 100, QF_SCALEDOWN);
	EXPECT_EQ(quake->GetModIntensity(3), 6);
	quake->m_Countdown = 10;
	EXPECT_DOUBLE_EQ(quake->GetModIntensity(3), 2 * 3 * 10 / 40.);
	quake->m_Flags = 0;
	EXPECT_EQ(quake->GetModIntensity(3), 6) << "without scaling, twice the intensity";
	quake->m_Flags = QF_SCALEUP;
	EXPECT_DOUBLE_EQ(quake->GetModIntensity(3), 2 * 3 * 30 / 40.);
	quake->m_Flags = QF_SCALEUP | QF_SCALEDOWN;
	EXPECT_DOUBLE_EQ(quake->GetModIntensity(3), 2 * 3 * 10 / 40.) << "the smaller of run and rest";
	quake->m_Flags |= QF_MAX;
	EXPECT_DOUBLE_EQ(quake->GetModIntensity(3), 2 * 3 * 30 / 40.);
}

TEST_F(EarthquakeTest, ViewersGetTheShakeOfTheirDistance)
{
	AActor* spot = Thing(512, 512);
	AActor* atTheEdge = Thing(512 + 100, 512);
	AActor* inside = Thing(512 + 99.5, 512);
	Quake(spot, 3, 40, 0, 100);
	FQuakeJiggers edge, near;
	EXPECT_EQ(DEarthquake::StaticGetQuakeIntensities(0, atTheEdge, edge), 0);
	EXPECT_EQ(edge.Intensity[0], 0);
	EXPECT_EQ(DEarthquake::StaticGetQuakeIntensities(0, inside, near), 1);
	EXPECT_EQ(near.Intensity[0], 6) << "full strength without falloff: twice the intensity";

	// Falloff weakens the shake beyond its distance; ground-only quakes
	// leave a viewer in the air alone; a no-clipping player feels nothing.
	Quake(spot, 4, 40, 0, 100, QF_RELATIVE | QF_GROUNDONLY, 50);
	FQuakeJiggers falling;
	EXPECT_EQ(DEarthquake::StaticGetQuakeIntensities(0, inside, falling), 2);
	EXPECT_NEAR(falling.RelIntensity[0], 8 * (1 - (99.5 - 50) / 50), 1e-9);
	AActor* flying = Thing(512 + 10, 512, 64);
	FQuakeJiggers air;
	EXPECT_EQ(DEarthquake::StaticGetQuakeIntensities(0, flying, air), 1);
	player_t& player = players[0];
	const int cheats = player.cheats;
	inside->player = &player;
	player.cheats |= CF_NOCLIP;
	FQuakeJiggers ghost;
	EXPECT_EQ(DEarthquake::StaticGetQuakeIntensities(0, inside, ghost), 0);
	player.cheats = cheats;
	inside->player = nullptr;
}

TEST_F(EarthquakeTest, DamageAndThrustOnTheFloor)
{
	AActor* spot = Thing(512, 512);
	AActor* victim = Thing(540, 512);
	AActor* flying = Thing(560, 512, 40);
	ASSERT_TRUE(P_StartQuakeXYZ(level, spot, 0, 2, 2, 0, 200, 100, 200, FSoundID(), QF_AFFECTACTORS, 0, 0, 0, 0, 0, 0,
		0, 2.0, 0.5, 7));
	kit->RunTics(100);
	ASSERT_FALSE(QuakeHits.empty()) << "about one tic in five hurts";
	for (int hit : QuakeHits) EXPECT_EQ(hit, 14) << "the fixed damage times its multiplier";
	EXPECT_NE(victim->Vel.X, 0);
	EXPECT_EQ(flying->Vel.X, 0) << "nothing above the floor";
	EXPECT_EQ(flying->Vel.Y, 0);

	// Shake-only quakes still thrust, at half the intensity here.
	for (DEarthquake* quake : Quakes()) quake->Destroy();
	QuakeHits.clear();
	victim->Vel = { 0, 0, 0 };
	DEarthquake* shake = Quake(spot, 4, 200, 100, 200, QF_SHAKEONLY);
	shake->DoQuakeDamage(shake, victim, false);
	EXPECT_TRUE(QuakeHits.empty());
	EXPECT_NEAR(std::hypot(victim->Vel.X, victim->Vel.Y), 4 * 0.5, 1e-6);
}

TEST_F(EarthquakeTest, SavegamesKeepTheMultipliers)
{
	AActor* spot = Thing(512, 512);
	ASSERT_TRUE(P_StartQuakeXYZ(level, spot, 0, 2, 2, 0, 30, 100, 200, FSoundID(), 0, 0, 0, 0, 0, 0, 0, 0, 2.0, 0.0, 7));
	DEarthquake* quake = Quakes().back();
	// The spot is the serializer's own object reference: left out here.
	quake->m_Spot = nullptr;
	FSerializer writer;
	writer.OpenWriter();
	quake->Serialize(writer);
	const std::string json = writer.GetOutput();
	size_t at = 0;
	for (const char* key : { "intensity", "countdown", "tremorradius", "damageradius", "quakeflags", "countdownstart",
			 "wavespeed", "falloff", "highpoint", "minicount", "rollintensity", "rollwave", "damagemultiplier",
			 "thrustmultiplier", "damage" })
	{
		const size_t found = json.find(std::string("\"") + key + "\"", at);
		ASSERT_NE(found, std::string::npos) << key << " " << json;
		at = found;
	}
	const auto readBack = [&](const std::string& text) {
		auto* copy = Create<DEarthquake>();
		copy->Level = level;
		level->Thinkers.Link(copy, STAT_EARTHQUAKE);
		FSerializer reader;
		EXPECT_TRUE(reader.OpenReader(text.data(), text.size()));
		reader.ReadObjects(false);
		copy->Serialize(reader);
		return copy;
	};
	DEarthquake* copy = readBack(json);
	EXPECT_EQ(copy->m_DamageMultiplier, 2.0);
	EXPECT_EQ(copy->m_ThrustMultiplier, 0.0);
	EXPECT_EQ(copy->m_Damage, 7);
	EXPECT_EQ(copy->m_CountdownStart, 30);

	// An older savegame without them, and with a start of no length.
	std::string older = json.substr(0, json.find(",\"damagemultiplier\"")) + "}";
	const size_t start = older.find("\"countdownstart\":30");
	ASSERT_NE(start, std::string::npos) << older;
	older.replace(start, std::string("\"countdownstart\":30").size(), "\"countdownstart\":0");
	DEarthquake* old = readBack(older);
	EXPECT_EQ(old->m_DamageMultiplier, 1.0);
	EXPECT_EQ(old->m_ThrustMultiplier, 0.5);
	EXPECT_EQ(old->m_Damage, 0);
	EXPECT_EQ(old->m_CountdownStart, 1);
}
