// Destructible geometry: damage to lines and sector parts with their
// activations, health groups, splash and hitscan damage to geometry,
// missiles against lines and planes, the script side and the savegame.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "objects/serializer.h"
#include "simulation/movement/trace.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/actors/missile_geometry.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "simulation/specials/sector_actions.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "world/actor_flag_bits.h"
#include "simulation/specials/effects/splash_factor.h"

using namespace testsupport;

namespace
{

// Light_RaiseByValue: each run of a line's special raises the tagged room's
// light by one, so the light counts the runs.
constexpr int CountingSpecial = 110;
constexpr int CountingTag = 9;

std::vector<int> TriggeredActivations;

bool RecordSectorAction(sector_t*, AActor*, int activation)
{
	TriggeredActivations.push_back(activation);
	return true;
}

class DestructibleTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		savedRunner = RunSectorActions;
		RunSectorActions = RecordSectorAction;
		TriggeredActivations.clear();
		spotClass = Derive("DestructibleSpot");
	}

	void TearDown() override
	{
		kit.reset();
		RunSectorActions = savedRunner;
		splashfactor = 1.f;
		ActorWorld::TearDown();
	}

	// Three rooms of 128 in a row along x, floors 0 and ceilings 128; the
	// last room carries the counting tag.
	FLevelLocals* Rooms(std::function<void(FLevelLocals&)> before = nullptr)
	{
		kit = std::make_unique<LevelKit>();
		kit->map.chain(3, 128);
		kit->map.sectors[2].tag = CountingTag;
		if (before) kit->BeforeHash(std::move(before));
		level = kit->Build();
		if (level != nullptr) ChainNodes(*kit, 3, 128);
		return level;
	}

	// The two-sided line at x.
	line_t* JoinAt(double x)
	{
		for (line_t& line : level->lines)
		{
			if (line.backsector != nullptr && line.v1->fX() == x) return &line;
		}
		return nullptr;
	}

	void Counting(line_t* line, uint32_t activation, int health)
	{
		line->special = CountingSpecial;
		line->args[0] = CountingTag;
		line->args[1] = 1;
		line->flags |= ML_REPEAT_SPECIAL;
		line->activation = activation;
		line->health = health;
	}

	int Runs() const { return level->sectors[2].lightlevel - 160; }

	AActor* Spot(int sector, double x, double y, double z) { return kit->Place(spotClass, sector, x, y, z); }

	SectorActionRunner savedRunner = nullptr;
	PClassActor* spotClass = nullptr;
	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
};

const TVector3<double> Origin(0, 0, 0);

}

TEST_F(DestructibleTest, LineDamageRunsItsSpecialByItsBits)
{
	const struct
	{
		uint32_t activation;
		int health, firstHit, secondHit;
		int finalHealth, runsAfterFirst, runsAfterSecond;
	} cases[] = {
		{ SPAC_Damage, 10, 25, 5, 0, 1, 2 },
		{ SPAC_Death, 10, 25, 5, 0, 1, 2 },
		{ SPAC_Damage | SPAC_Death, 10, 25, 5, 0, 1, 2 },
		// Damaged, not destroyed: only the damage bit runs it.
		{ SPAC_Death, 100, 25, 5, 70, 0, 0 },
		{ SPAC_Damage, 100, 25, 5, 70, 1, 2 },
		// A hit of nothing changes nothing and runs nothing.
		{ SPAC_Damage, 100, 0, -4, 100, 0, 0 },
		// Health far below zero from a script: the subtraction must not wrap
		// into a healthy line.
		{ SPAC_Death, INT_MIN, INT_MAX, 1, 0, 1, 2 },
	};
	for (const auto& c : cases)
	{
		ASSERT_NE(Rooms(), nullptr);
		line_t* line = JoinAt(128);
		ASSERT_NE(line, nullptr);
		Counting(line, c.activation, c.health);
		P_DamageLinedef(line, nullptr, c.firstHit, NAME_None, 0, Origin, false, true);
		EXPECT_EQ(Runs(), c.runsAfterFirst) << c.activation << " " << c.health;
		P_DamageLinedef(line, nullptr, c.secondHit, NAME_None, 0, Origin, false, true);
		EXPECT_EQ(Runs(), c.runsAfterSecond) << c.activation << " " << c.health;
		EXPECT_EQ(line->health, c.finalHealth) << c.activation << " " << c.health;
	}
}

TEST_F(DestructibleTest, GroupMembersShareTheDamage)
{
	ASSERT_NE(Rooms(), nullptr);
	std::vector<line_t*> members;
	for (line_t& line : level->lines)
	{
		if (line.frontsector == &level->sectors[1] && line.backsector == nullptr) members.push_back(&line);
	}
	members.push_back(JoinAt(128));
	ASSERT_EQ(members.size(), 3u);
	for (line_t* line : members)
	{
		Counting(line, SPAC_Damage, 20);
		line->healthgroup = 3;
	}
	P_InitHealthGroups(level);
	P_DamageLinedef(members[1], nullptr, 5, NAME_None, 0, Origin, false, true);
	for (line_t* line : members) EXPECT_EQ(line->health, 15);
	EXPECT_EQ(Runs(), 3) << "each member's special once";
	EXPECT_EQ(P_GetHealthGroup(level, 3)->health, 15);
	// Without the groups flag the other members are left alone.
	P_DamageLinedef(members[0], nullptr, 5, NAME_None, 0, Origin, false, false);
	EXPECT_EQ(members[0]->health, 10);
	EXPECT_EQ(members[2]->health, 15);
}

TEST_F(DestructibleTest, SectorPartsOfOneGroup)
{
	ASSERT_NE(Rooms(), nullptr);
	sector_t* room = &level->sectors[1];
	room->healthfloor = room->healthceiling = 50;
	room->healthfloorgroup = room->healthceilinggroup = 4;
	AActor* action = Spot(1, 192, 64, 0);
	room->SecActTarget = action;
	P_InitHealthGroups(level);
	ASSERT_EQ(P_GetHealthGroup(level, 4)->sectors.Size(), 1u) << "listed once";

	P_DamageSector(room, nullptr, 20, NAME_None, SECPART_Floor, Origin, false, true);
	EXPECT_EQ(room->healthfloor, 30);
	EXPECT_EQ(room->healthceiling, 30);
	EXPECT_EQ(TriggeredActivations, (std::vector<int>{ SECSPAC_DamageFloor, SECSPAC_DamageCeiling }));

	TriggeredActivations.clear();
	P_DamageSector(room, nullptr, 40, NAME_None, SECPART_Ceiling, Origin, false, true);
	EXPECT_EQ(room->healthfloor, 0);
	EXPECT_EQ(TriggeredActivations, (std::vector<int>{ SECSPAC_DamageCeiling, SECSPAC_DeathCeiling,
										SECSPAC_DamageFloor, SECSPAC_DeathFloor }));

	// A destroyed first action counts as none and is dropped.
	TriggeredActivations.clear();
	action->Destroy();
	P_DamageSector(room, nullptr, 5, NAME_None, SECPART_Floor, Origin, false, true);
	EXPECT_TRUE(TriggeredActivations.empty());
	EXPECT_EQ(room->SecActTarget, nullptr);
	// Parts beyond the 3D floor take nothing.
	P_DamageSector(room, nullptr, 5, NAME_None, 3, Origin, false, true);
	EXPECT_EQ(room->healthfloor, 0);
}

TEST_F(DestructibleTest, StartingHealthOfAGroupIsTheHighest)
{
	ASSERT_NE(Rooms(), nullptr);
	level->lines[0].health = 10;
	level->lines[0].healthgroup = 3;
	level->lines[1].health = 20;
	level->lines[1].healthgroup = 3;
	PrintCapture capture;
	P_InitHealthGroups(level);
	EXPECT_EQ(capture.Take(),
		"\034GWarning: line 1 in health group 3 has different starting health (line health = 20, group health = 10)\n"
		"\034FHealth group 3 is using the highest found health value of 20");
	EXPECT_EQ(P_GetHealthGroup(level, 3)->health, 20);
	EXPECT_EQ(P_GetHealthGroup(level, 3)->lines.Size(), 2u);
	// Building again starts from no groups.
	level->lines[1].healthgroup = 0;
	P_InitHealthGroups(level);
	EXPECT_EQ(P_GetHealthGroup(level, 3)->health, 10);
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(DestructibleTest, SplashDamageFallsOffFromTheFullDistance)
{
	const struct
	{
		float factor;
		double distance, full;
		int damage, expectedLoss;
	} cases[] = {
		// The spot 32 above the floor: the floor is 32 away.
		{ 0.5f, 200, 32, 100, 50 },
		{ 1.f, 200, 32, 100, 100 },
		{ 1.f, 64, 0, 100, 50 },
		{ 1.f, 32, 0, 100, 0 },
		// A full-damage distance reaching the radius: full damage inside.
		{ 1.f, 64, 64, 100, 100 },
		{ 1.f, 64, 80, 100, 100 },
	};
	for (const auto& c : cases)
	{
		ASSERT_NE(Rooms(), nullptr);
		sector_t* room = &level->sectors[0];
		room->healthfloor = 1000;
		splashfactor = c.factor;
		AActor* spot = Spot(0, 64, 64, 32);
		P_GeometryRadiusAttack(spot, nullptr, c.damage, c.distance, NAME_None, c.full);
		EXPECT_EQ(1000 - room->healthfloor, c.expectedLoss) << c.factor << " " << c.distance << " " << c.full;
	}
}

TEST_F(DestructibleTest, SplashRayStopsAtBlockingLines)
{
	for (const bool blocking : { false, true })
	{
		for (const int group : { 0, 6 })
		{
			ASSERT_NE(Rooms([&](FLevelLocals& l) {
				for (line_t& line : l.lines)
				{
					if (blocking && line.backsector != nullptr && line.v1->fX() == 128) line.flags |= 0x8000;
				}
			}),
				nullptr);
			line_t* target = JoinAt(256);
			target->health = 100;
			target->healthgroup = group;
			P_InitHealthGroups(level);
			AActor* spot = Spot(0, 64, 64, 32);
			P_GeometryRadiusAttack(spot, spot, 100, 300, NAME_None, 0);
			if (blocking)
			{
				EXPECT_EQ(target->health, 100) << group;
			}
			else
				EXPECT_LT(target->health, 100) << group;
		}
	}
}

TEST_F(DestructibleTest, SplashReachesAGroupOnceAtItsNearestMember)
{
	// A group number with the bits of the plane keys set still names lines.
	for (const int group : { 2, 0x40000002 })
	{
		ASSERT_NE(Rooms(), nullptr);
		line_t* near = JoinAt(128);
		line_t* far = JoinAt(256);
		for (line_t* line : { near, far })
		{
			Counting(line, SPAC_Damage, 1000);
			line->healthgroup = group;
		}
		P_InitHealthGroups(level);
		// An exploding missile: actors that are not may not run line specials.
		AActor* spot = Spot(0, 64, 64, 0);
		spot->flags |= MF_MISSILE;
		P_GeometryRadiusAttack(spot, spot, 300, 300, NAME_None, 0);
		// The near line is 64 away: (1 - 64 / 300) × 300 = 236, once.
		EXPECT_EQ(near->health, 1000 - 236) << group;
		EXPECT_EQ(far->health, 1000 - 236) << group;
		EXPECT_EQ(Runs(), 2) << "each member's special once";
	}
}

TEST_F(DestructibleTest, HitscanDamagesWhatTheTraceHit)
{
	ASSERT_NE(Rooms(), nullptr);
	line_t* join = JoinAt(128);
	sector_t* behind = join->backsector;
	behind->healthfloor = behind->healthceiling = 50;
	join->health = 40;

	FTraceResults trace;
	trace.HitType = TRACE_HitWall;
	trace.HitLine = join;
	trace.Side = 0;
	trace.Tier = TIER_Lower;
	P_GeometryLineAttack(trace, nullptr, 10, NAME_None);
	EXPECT_EQ(behind->healthfloor, 40);
	EXPECT_EQ(behind->healthceiling, 50);
	EXPECT_EQ(join->health, 30) << "the wall itself too";

	trace.Tier = TIER_Middle;
	join->special = 9;
	P_GeometryLineAttack(trace, nullptr, 10, NAME_None);
	EXPECT_EQ(join->health, 30) << "a horizon line is never damaged";

	sector_t* room = &level->sectors[0];
	room->healthceiling = 20;
	trace = FTraceResults();
	trace.HitType = TRACE_HitCeiling;
	trace.HitSector = room;
	P_GeometryLineAttack(trace, nullptr, 5, NAME_None);
	EXPECT_EQ(room->healthceiling, 15);
	room->SetTexture(sector_t::ceiling, skyflatnum);
	P_GeometryLineAttack(trace, nullptr, 5, NAME_None);
	EXPECT_EQ(room->healthceiling, 15) << "a sky ceiling is not hit";
	EXPECT_FALSE(P_CheckSectorVulnerable(room, SECPART_Ceiling));
	EXPECT_TRUE(P_CheckSectorVulnerable(room, SECPART_3D));
}

TEST_F(DestructibleTest, MissilesDamageLinesAndPlanes)
{
	ASSERT_NE(Rooms(), nullptr);
	line_t* join = JoinAt(128);
	join->health = 1000;
	AActor* missile = Spot(0, 120, 64, 32);
	missile->Damage = 2;
	EXPECT_TRUE(P_ProjectileHitLinedef(missile, join));
	EXPECT_GE(1000 - join->health, 2);
	EXPECT_LE(1000 - join->health, 16);
	EXPECT_FALSE(P_ProjectileHitLinedef(missile, &level->lines[0])) << "no health";

	sector_t* room = &level->sectors[0];
	room->healthfloor = 100;
	EXPECT_TRUE(P_ProjectileHitPlane(missile, SECPART_Floor));
	EXPECT_LT(room->healthfloor, 100);
	EXPECT_FALSE(P_ProjectileHitPlane(missile, SECPART_Ceiling)) << "the ceiling has no health";
	EXPECT_FALSE(P_ProjectileHitPlane(missile, -1)) << "nothing blocked it";
}

TEST_F(DestructibleTest, HealthSpecialsAndScriptMethods)
{
	ASSERT_NE(Rooms(), nullptr);
	line_t* join = JoinAt(128);
	join->healthgroup = 8;
	join->health = 30;
	sector_t* room = &level->sectors[2];
	room->healthceilinggroup = 8;
	room->healthceiling = 30;
	P_InitHealthGroups(level);
	level->tagManager.AddLineID(join->Index(), 5);

	EXPECT_EQ(P_ExecuteSpecial(level, 150, nullptr, nullptr, false, 5, -7, 0, 0, 0), 1);
	EXPECT_EQ(join->health, 0) << "clamped";
	EXPECT_EQ(room->healthceiling, 0) << "the group follows";
	EXPECT_EQ(P_ExecuteSpecial(level, 151, nullptr, nullptr, false, CountingTag, SECPART_Ceiling, 44, 0, 0), 1);
	EXPECT_EQ(join->health, 44);
	EXPECT_EQ(P_ExecuteSpecial(level, 151, nullptr, nullptr, false, CountingTag, 5, 99, 0, 0), 1);
	EXPECT_EQ(room->healthceiling, 44);

	const auto call = [](const char* cls, const char* name, std::vector<VMValue> params) {
		VMNativeFunction* native = NativeEntry(cls, name);
		EXPECT_NE(native, nullptr) << name;
		int result = -1;
		VMReturn ret(&result);
		VMCall(native, params.data(), int(params.size()), &ret, 1);
		return result;
	};
	P_GetHealthGroup(level, 8)->health = 70;
	EXPECT_EQ(call("_Line", "GetHealth", { VMValue(join) }), 70) << "the group's";
	EXPECT_EQ(call("_Sector", "GetHealth", { VMValue(room), VMValue(int(SECPART_Ceiling)) }), 70);
	EXPECT_EQ(call("_Sector", "GetHealth", { VMValue(room), VMValue(3) }), 0);
	call("_Sector", "SetHealth", { VMValue(room), VMValue(int(SECPART_Ceiling)), VMValue(-3) });
	EXPECT_EQ(join->health, 0);
	call("FHealthGroup", "SetHealth", { VMValue(P_GetHealthGroup(level, 8)), VMValue(-3) });
	EXPECT_EQ(join->health, -3) << "a group's health is not clamped";
	EXPECT_EQ(call("FDestructible", "CheckLinedefVulnerable", { VMValue(&level->lines[0]), VMValue(1), VMValue(0) }), 0)
		<< "a one-sided line has no back";
	try
	{
		call("_Line", "GetHealth", { VMValue(static_cast<void*>(nullptr)) });
		ADD_FAILURE() << "a null line answered";
	}
	catch (const CVMAbortException& error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("In function parameter \"self\""), std::string::npos);
	}
}

TEST_F(DestructibleTest, SavedGroupHealthReadsBack)
{
	ASSERT_NE(Rooms(), nullptr);
	level->lines[0].healthgroup = 3;
	level->lines[0].health = 10;
	P_InitHealthGroups(level);
	P_GetHealthGroup(level, 3)->health = 4;

	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	P_SerializeHealthGroups(level, writer);
	std::string text = writer.GetOutput();
	writer.Close();
	EXPECT_NE(text.find("\"healthgroups\""), std::string::npos);

	P_GetHealthGroup(level, 3)->health = 99;
	// A group the level no longer has is passed over.
	const size_t at = text.find("\"id\":3");
	ASSERT_NE(at, std::string::npos) << text;
	text.insert(text.find('[') + 1, "{\"id\":12,\"health\":1},");
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(text.data(), text.size()));
	P_SerializeHealthGroups(level, reader);
	reader.Close();
	EXPECT_EQ(P_GetHealthGroup(level, 3)->health, 4);
	EXPECT_EQ(P_GetHealthGroup(level, 12), nullptr);
}
