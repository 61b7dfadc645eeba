// Pushers and thrusters: point sources that push or pull by distance, wind
// and current by where a thing stands, the switches that hold them, the
// wind and current specials, thrust by thing kind, and damaged savegames.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/effects/pushers.h"
#include "simulation/specials/movers/sector_effect.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "console/cvar_definitions.h"

using namespace testsupport;

namespace
{

// The sector flag that lets pushers work there.
constexpr uint32_t PushingSector = 0x20;

class PusherTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		var_pushers = true;
		kit.reset();
		ActorWorld::TearDown();
	}

	// One big room (sector 0, tag 1) and a second one (sector 1, tag 1).
	FLevelLocals* Rooms()
	{
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(2, 1024, 0, {}, true);
		kit->map.sectors[0].tag = 1;
		kit->map.sectors[1].tag = 1;
		level = kit->Build();
		if (level == nullptr) return nullptr;
		ChainNodes(*kit, 2, 1024);
		for (sector_t& sector : level->sectors) sector.Flags |= PushingSector;
		return level;
	}

	// A thing of a fixture class, kept out of the ticking lists (it has no
	// states to run) and still.
	AActor* Thing(const char* className, int sector, double x, double y, double z = Z_ON_FLOOR,
		uint32_t flags2 = MF2_WINDTHRUST)
	{
		PClassActor*& cls = classes[className];
		if (cls == nullptr) cls = static_cast<PClassActor*>(PClass::FindClass(className));
		if (cls == nullptr) cls = Derive(className);
		AActor* thing = kit->Place(cls, sector, x, y, z);
		if (thing == nullptr) return nullptr;
		thing->ChangeStatNum(1);
		thing->flags &= ~MF_NOGRAVITY;
		thing->flags2 |= flags2;
		thing->Vel = { 0, 0, 0 };
		return thing;
	}

	DPusher* Pusher(DPusher::EPusher type, int magnitude, int angle, AActor* source, int sector)
	{
		return SpawnLevelThinker<DPusher>(level, STAT_PUSHER, type, nullptr, magnitude, angle, source, sector);
	}

	std::vector<DPusher*> Pushers()
	{
		std::vector<DPusher*> found;
		TThinkerIterator<DPusher> it(level);
		for (DPusher* pusher; (pusher = it.Next()) != nullptr;) found.push_back(pusher);
		return found;
	}

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	std::map<std::string, PClassActor*> classes;
};

}

TEST_F(PusherTest, PointSourcesPushOrPullByDistance)
{
	ASSERT_NE(Rooms(), nullptr);
	AActor* pusher = Thing("PointPusher", 0, 200, 512, Z_ON_FLOOR, 0);
	AActor* atSource = Thing("PushedCrate", 0, 200, 512);
	AActor* atTheEdge = Thing("PushedCrate", 0, 200 + 2 * 64, 512);
	AActor* near = Thing("PushedCrate", 0, 200, 512 + 32);
	AActor* heavy = Thing("PushedCrate", 0, 200 + 16, 512, Z_ON_FLOOR, 0);
	DPusher* push = Pusher(DPusher::p_push, 64, 0, pusher, 0);
	ASSERT_NE(push, nullptr);
	EXPECT_EQ(push->radius, 128);
	push->Tick();
	EXPECT_DOUBLE_EQ(atSource->Vel.X, 64 / 256.) << "at distance 0 the full magnitude, along angle 0";
	EXPECT_EQ(atTheEdge->Vel.X, 0) << "at twice the magnitude nothing";
	EXPECT_NEAR(near->Vel.Y, (64 - 16) / 256., 1e-6) << "away from the source";
	EXPECT_NEAR(near->Vel.X, 0, 1e-6);
	EXPECT_EQ(heavy->Vel.X, 0) << "without WINDTHRUST nothing moves it";

	AActor* puller = Thing("PointPuller", 1, 1500, 512, Z_ON_FLOOR, 0);
	AActor* pulled = Thing("PushedCrate", 1, 1500, 512 + 32);
	DPusher* pull = Pusher(DPusher::p_push, 64, 0, puller, 1);
	pull->Tick();
	EXPECT_NEAR(pulled->Vel.Y, -(64 - 16) / 256., 1e-6) << "toward a puller";

	// With the variable off nothing moves and a pusher without its source
	// waits; the sector's flag holds it as well.
	near->Vel = { 0, 0, 0 };
	var_pushers = false;
	push->Tick();
	EXPECT_EQ(near->Vel.Y, 0);
	pusher->Destroy();
	push->Tick();
	EXPECT_FALSE(push->Flags & FlagDestroyed);
	var_pushers = true;
	level->sectors[0].Flags &= ~PushingSector;
	push->Tick();
	EXPECT_FALSE(push->Flags & FlagDestroyed);
	level->sectors[0].Flags |= PushingSector;
	push->Tick();
	EXPECT_TRUE(push->Flags & FlagDestroyed) << "a pusher without its source ends";
}

TEST_F(PusherTest, WindAndCurrentByWhereAThingIs)
{
	ASSERT_NE(Rooms(), nullptr);
	AActor* standing = Thing("PushedCrate", 0, 300, 300);
	AActor* flying = Thing("PushedCrate", 0, 400, 400, 32);
	DPusher* wind = Pusher(DPusher::p_wind, 128, 64, nullptr, 0);
	ASSERT_NE(wind, nullptr);
	EXPECT_NEAR(wind->pushvec.X, 0, 1e-9);
	EXPECT_NEAR(wind->pushvec.Y, 128, 1e-9) << "a quarter turn is north";
	wind->Tick();
	EXPECT_NEAR(standing->Vel.Y, 0.5, 1e-9) << "half force on the floor";
	EXPECT_NEAR(flying->Vel.Y, 1, 1e-9);

	standing->Vel = { 0, 0, 0 };
	flying->Vel = { 0, 0, 0 };
	DPusher* current = Pusher(DPusher::p_current, 128, 0, nullptr, 0);
	current->Tick();
	EXPECT_NEAR(standing->Vel.X, 1, 1e-9) << "full force on the floor";
	EXPECT_EQ(flying->Vel.X, 0) << "nothing above it";
}

TEST_F(PusherTest, WindAndCurrentSpecialsAdjustOrMakeTheirPushers)
{
	ASSERT_NE(Rooms(), nullptr);
	DPusher* wind = Pusher(DPusher::p_wind, 10, 0, nullptr, 0);
	DPusher* current = Pusher(DPusher::p_current, 10, 0, nullptr, 0);
	EXPECT_EQ(P_ExecuteSpecial(level, 218, nullptr, nullptr, false, 1, 40, 128, 1, 0), 0) << "from a line: refused";
	EXPECT_EQ(P_ExecuteSpecial(level, 218, nullptr, nullptr, false, 1, 40, 128, 0, 0), 1);
	EXPECT_EQ(wind->magnitude, 40);
	EXPECT_NEAR(wind->pushvec.X, -40, 1e-9);
	EXPECT_EQ(current->magnitude, 10) << "the current stays";
	// Sector 1 had no wind: it gets one.
	std::vector<DPusher*> winds;
	for (DPusher* pusher : Pushers())
	{
		if (pusher->type == DPusher::p_wind) winds.push_back(pusher);
	}
	ASSERT_EQ(winds.size(), 2u);
	EXPECT_EQ(P_ExecuteSpecial(level, 218, nullptr, nullptr, false, 1, 20, 0, 0, 0), 1);
	EXPECT_EQ(Pushers().size(), 3u) << "a second call makes none";
	EXPECT_EQ(P_ExecuteSpecial(level, 220, nullptr, nullptr, false, 1, 20, 0, 0, 0), 1);
	EXPECT_EQ(current->magnitude, 20);
	EXPECT_EQ(Pushers().size(), 4u);
}

TEST_F(PusherTest, ThrustersPickThingsByKindAndPlace)
{
	ASSERT_NE(Rooms(), nullptr);
	PClassActor* monsterClass = Derive("ThrustMonster");
	Defaults(monsterClass)->flags3 |= MF3_ISMONSTER;
	AActor* monster = Thing("ThrustMonster", 0, 300, 300, Z_ON_FLOOR, MF2_WINDTHRUST);
	AActor* crate = Thing("ThrustCrate", 0, 500, 300, Z_ON_FLOOR, 0);
	AActor* floating = Thing("ThrustCrate", 0, 700, 300, 40, 0);
	floating->flags |= MF_NOGRAVITY;
	const struct
	{
		int type, location;
		bool monsterMoves, crateMoves, floatingMoves;
	} cases[] = {
		{ 16, 1, true, false, false },
		{ 4, 1, true, false, false },
		{ 1, 1, false, true, false },
		{ 1, 2, false, false, true },
		{ 2 | 8, 7, false, false, false },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.type * 100 + c.location);
		for (AActor* thing : { monster, crate, floating }) thing->Vel = { 0, 0, 0 };
		DThruster* thruster = SpawnLevelThinker<DThruster>(level, STAT_PUSHER, kit->Sector(0), 2., 0., c.type, c.location);
		thruster->Tick();
		EXPECT_EQ(monster->Vel.X, c.monsterMoves ? 2 : 0);
		EXPECT_EQ(crate->Vel.X, c.crateMoves ? 2 : 0);
		EXPECT_EQ(floating->Vel.X, c.floatingMoves ? 2 : 0);
		thruster->Destroy();
	}
}

TEST_F(PusherTest, SavedPushersReadBackAndStrayOnesEnd)
{
	ASSERT_NE(Rooms(), nullptr);
	DPusher* wind = Pusher(DPusher::p_wind, 50, 32, nullptr, 1);
	FSerializer writer;
	writer.OpenWriter();
	wind->Serialize(writer);
	std::string json = writer.GetOutput();
	size_t at = 0;
	for (const char* key : { "type", "pushvec", "magnitude", "radius", "affectee" })
	{
		const size_t found = json.find(std::string("\"") + key + "\"", at);
		ASSERT_NE(found, std::string::npos) << key << " " << json;
		at = found;
	}
	// A damaged savegame names a sector the level does not have.
	const size_t affectee = json.find("\"affectee\":1");
	ASSERT_NE(affectee, std::string::npos) << json;
	json.replace(affectee, std::string("\"affectee\":1").size(), "\"affectee\":99");
	auto* copy = Create<DPusher>();
	copy->Level = level;
	level->Thinkers.Link(copy, STAT_PUSHER);
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	copy->Serialize(reader);
	copy->Level = level;
	EXPECT_EQ(copy->type, DPusher::p_wind);
	EXPECT_EQ(copy->pushvec.X, wind->pushvec.X);
	EXPECT_EQ(copy->pushvec.Y, wind->pushvec.Y);
	EXPECT_EQ(copy->magnitude, 50);
	copy->Tick();
	EXPECT_TRUE(copy->Flags & FlagDestroyed) << "a pusher of no sector ends at its next tic";
}
