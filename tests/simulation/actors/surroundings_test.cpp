// Handing items to the actors around one, earthquakes and floor effects.

#include "support/actor_fixtures.h"

#include <memory>

#include "level/level_locals.h"
#include "objects/thinker_iterator.h"
#include "native_call.h"
#include "scripting/vm/types.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/natives/surroundings.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/specials/effects/earthquakes.h"
#include "support/level_builder.h"

namespace
{

using nativetest::RecordingServices;

std::vector<std::pair<AActor*, int>> Pickups;

// The items' "CallTryPickup": the toucher takes every item, recorded with
// the amount, and the item is gone.
int RecordPickup(VMValue* params, int, VMReturn* ret, int numret)
{
	auto* item = static_cast<AActor*>(params[0].a);
	Pickups.push_back({ static_cast<AActor*>(params[1].a), *static_cast<int*>(item->ScriptVar("Amount", nullptr)) });
	item->Destroy();
	return testsupport::AnswerHook(ret, numret, 1);
}

class SurroundingsTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		ActorNativeServices = DefaultActorNativeServices();
		Pickups.clear();
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 256);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		monster = Derive("GiveMonster");
		Defaults(monster)->health = 50;
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 16;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		inventory = Derive("Inventory", nullptr, 16);
		AddVar(inventory, "Amount", BuiltinInt32);
		AddScriptFunction(inventory, "CallTryPickup", RecordPickup);
		Defaults(inventory)->health = 0;
		item = Derive("GiveItem", inventory);
		self = Make(0, 0);
	}

	void TearDown() override
	{
		ActorNativeServices = DefaultActorNativeServices();
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	AActor* Make(double x, double y)
	{
		return AActor::StaticSpawn(level, monster, TVector3<double>(x, y, 0), NO_REPLACE);
	}

	FRadiusGive Give(int flags, double distance = 200)
	{
		FRadiusGive give;
		give.item = item;
		give.distance = distance;
		give.flags = flags | RGF_NOSIGHT;
		give.amount = 5;
		return give;
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
	PClassActor* inventory = nullptr;
	PClassActor* item = nullptr;
	AActor* self = nullptr;
};

TEST_F(SurroundingsTest, RadiusGiveKindsLimitsAndDistances)
{
	Make(50, 0);
	Make(0, 60);
	Make(-70, 0);
	EXPECT_EQ(A_RadiusGive(self, Give(RGF_GIVESELF)), 1);
	ASSERT_EQ(Pickups.size(), 1u);
	EXPECT_EQ(Pickups[0].first, self) << "the caller alone";
	EXPECT_EQ(Pickups[0].second, 5);

	Pickups.clear();
	FRadiusGive limited = Give(RGF_MONSTERS);
	limited.limit = 2;
	EXPECT_EQ(A_RadiusGive(self, limited), 2);
	EXPECT_EQ(A_RadiusGive(self, Give(RGF_MONSTERS)), 3) << "every other monster";

	FRadiusGive ring = Give(RGF_MONSTERS, 100);
	ring.mindist = 100;
	EXPECT_EQ(A_RadiusGive(self, ring), 0) << "the minimum distance equals the distance";
	EXPECT_EQ(A_RadiusGive(self, Give(0)), 0) << "nobody may receive";

	// A monster beyond the sphere but inside the cube's corner.
	AActor* corner = Make(500, 500);
	AActor* far = Make(580, 500);
	self->SetOrigin(420, 420, 0, false);
	Pickups.clear();
	EXPECT_EQ(A_RadiusGive(self, Give(RGF_MONSTERS, 100)), 0);
	EXPECT_EQ(A_RadiusGive(self, Give(RGF_MONSTERS | RGF_CUBE, 100)), 1);
	ASSERT_EQ(Pickups.size(), 1u);
	EXPECT_EQ(Pickups[0].first, corner);
	(void)far;

	// Exclusions by pointer.
	self->target = corner;
	EXPECT_EQ(A_RadiusGive(self, Give(RGF_MONSTERS | RGF_CUBE | RGF_NOTARGET, 100)), 0);
	EXPECT_EQ(A_RadiusGive(self, Give(RGF_MONSTERS | RGF_CUBE | RGF_NOTARGET | RGF_NOMASTER | RGF_INCLUSIVE, 100)), 1)
		<< "inclusive needs every set pointer";
}

TEST_F(SurroundingsTest, TerrainDeathAndCurrents)
{
	sector_t& sector = level->sectors[0];
	sector.damageamount = 1000000;
	RecordingServices::Install(*hooks, { actor, monster });
	self->SetOrigin(0, 0, 1, false);
	A_CheckTerrain(self);
	EXPECT_TRUE(RecordingServices::Calls.empty()) << "one unit above the floor";
	self->SetOrigin(0, 0, 0, false);
	A_CheckTerrain(self);
	ASSERT_EQ(RecordingServices::Calls.size(), 1u);
	EXPECT_EQ(RecordingServices::Calls[0].amount, 999);
	EXPECT_EQ(RecordingServices::Calls[0].type, FName("InstantDeath"));

	sector.damageamount = 0;
	sector.special = 118;
	level->tagManager.AddSectorTag(0, 137);
	level->tagManager.HashTags();
	self->Vel.Zero();
	A_CheckTerrain(self);
	EXPECT_NEAR(self->Vel.X, 7 / 16. * DAngle::fromDeg(135).Cos(), 1e-9);
	EXPECT_NEAR(self->Vel.Y, 7 / 16. * DAngle::fromDeg(135).Sin(), 1e-9);
	RecordingServices::Remove();

	nativetest::CallActorNative("A_QuakeEx", { VMValue(self), VMValue(1.0), VMValue(2.0), VMValue(3.0), VMValue(40) });
	TThinkerIterator<DEarthquake> quakes(level, STAT_EARTHQUAKE);
	DEarthquake* quake = quakes.Next();
	ASSERT_NE(quake, nullptr);
	EXPECT_EQ(quake->m_Spot, self);
	EXPECT_EQ(quake->m_Intensity[2], 3.0);
	EXPECT_EQ(quake->m_Countdown, 40);
	EXPECT_EQ(quake->m_ThrustMultiplier, 0.5) << "unpassed arguments keep their defaults";
	EXPECT_EQ(quakes.Next(), nullptr);
}

}
