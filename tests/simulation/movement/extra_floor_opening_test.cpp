// Line openings narrowed by the solid 3D floors on either side, and the hits and specials of slabs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "simulation/actors/sector_damage.h"
#include "simulation/movement/extra_floors.h"
#include "world/player.h"
#include "simulation/movement/movement_actors.h"
#include "level/terrain.h"
#include "simulation/specials/sector_actions.h"

using movementtest::MovementTest;
using testsupport::LevelBuilder;

namespace
{

class ExtraFloorOpeningTest : public MovementTest
{
protected:
	// Sector 0 (floor 0, ceiling 256) holds a solid slab from 64 to 128
	// (model sector 2); sector 1 (floor 0, ceiling 256) has none. The line
	// between them runs along x = 0.
	void Build()
	{
		map.AddSector(0, 256);
		map.AddSector(0, 256);
		map.AddSector(64, 128);
		map.AddLine(0, 0, 0, 128, 0, 1);
		map.Finish();
		P_Add3DFloor(&map.level.sectors[0], &map.level.sectors[2], map.Line(0), FF_EXISTS | FF_SOLID | FF_RENDERSIDES, 255);
		P_Recalculate3DFloors(&map.level.sectors[0]);
		slab = map.level.sectors[0].e->extraFloors[0];
	}

	FLineOpening Opening(double z, int flags = 0)
	{
		AActor* actor = Make(map, -16, 64, 16, z, 56);
		actor->MaxStepHeight = 24;
		FLineOpening open {};
		P_LineOpening(open, actor, map.Line(0), { 0, 64 }, nullptr, flags);
		actor->Destroy();
		return open;
	}

	LevelBuilder map;
	F3DFloor* slab = nullptr;
};

TEST_F(ExtraFloorOpeningTest, AnActorBelowMeetsTheSlabBottomAsCeiling)
{
	Build();
	const FLineOpening open = Opening(0);
	EXPECT_EQ(open.top, 64);
	EXPECT_EQ(open.top3dfloor, slab);
	EXPECT_EQ(open.ceilingsector, &map.level.sectors[0]);
	EXPECT_EQ(open.bottom, 0);
	EXPECT_EQ(open.bottom3dfloor, nullptr);
}

TEST_F(ExtraFloorOpeningTest, AnActorAboveStandsOnTheSlabTop)
{
	Build();
	FLineOpening open = Opening(120);
	EXPECT_EQ(open.bottom, 128);
	EXPECT_EQ(open.bottom3dfloor, slab);
	EXPECT_EQ(open.floorsector, &map.level.sectors[0]);
	EXPECT_EQ(open.top, 256);
	// The front floor plane becomes the slab's top, turned to face up.
	EXPECT_EQ(PlaneZAt(open.frontfloor, 5, 5), 128);
	EXPECT_GT(open.frontfloor.normal.Z, 0);
	// The slab top lies within step height of z 120: the drop-off is the
	// back sector's floor.
	EXPECT_EQ(open.lowerfloor, 0);

	// Restricted, an actor below the slab's top is not lifted onto it.
	open = Opening(120, FFCF_3DRESTRICT);
	EXPECT_EQ(open.bottom, 0);
	EXPECT_EQ(open.bottom3dfloor, nullptr);
}

TEST_F(ExtraFloorOpeningTest, SlabsThatDoNotExistAreIgnored)
{
	Build();
	slab->flags &= ~FF_EXISTS;
	const FLineOpening open = Opening(0);
	EXPECT_EQ(open.top, 256);
	EXPECT_EQ(open.top3dfloor, nullptr);
}

} // namespace

namespace
{

struct Recorded
{
	sector_t* sector = nullptr;
	int activation = 0;
	int calls = 0;
};
Recorded recorded;

class ExtraFloorHitTest : public ExtraFloorOpeningTest
{
protected:
	void SetUp() override
	{
		ExtraFloorOpeningTest::SetUp();
		recorded = Recorded();
		saved = RunSectorActions;
		RunSectorActions = [](sector_t* sector, AActor*, int activation) {
			recorded = { sector, activation, recorded.calls + 1 };
			return true;
		};
	}
	void TearDown() override
	{
		RunSectorActions = saved;
		ExtraFloorOpeningTest::TearDown();
	}
	SectorActionRunner saved = nullptr;
};

TEST_F(ExtraFloorHitTest, HittingASlabWithASectorActionTriggersIt)
{
	Build();
	AActor* actor = Make(map, -16, 64, 16, 128, 56);
	actor->Sector = &map.level.sectors[0];
	sector_t* model = &map.level.sectors[2];

	// No sector action on the model: no hit, even standing on it.
	EXPECT_FALSE(P_CheckFor3DFloorHit(actor, 128, true));
	EXPECT_EQ(recorded.calls, 0);

	AActor* action = Make(map, 0, 0, 1);
	model->SecActTarget = action;
	EXPECT_TRUE(P_CheckFor3DFloorHit(actor, 128, true));
	EXPECT_EQ(actor->BlockingFloor, model);
	EXPECT_EQ(actor->Blocking3DFloor, model);
	EXPECT_EQ(recorded.sector, model);
	EXPECT_EQ(recorded.activation, SECSPAC_HitFloor);
	EXPECT_FALSE(P_CheckFor3DFloorHit(actor, 127, true));

	EXPECT_TRUE(P_CheckFor3DCeilingHit(actor, 64, false));
	EXPECT_EQ(actor->BlockingCeiling, model);
	EXPECT_EQ(recorded.calls, 1);
	EXPECT_TRUE(P_CheckFor3DCeilingHit(actor, 64, true));
	EXPECT_EQ(recorded.activation, SECSPAC_HitCeiling);

	// A destroyed action is forgotten.
	action->Destroy();
	EXPECT_FALSE(P_CheckFor3DFloorHit(actor, 128, true));
	EXPECT_EQ(model->SecActTarget, nullptr);
	actor->Destroy();
}

TEST_F(ExtraFloorHitTest, APredictedPlayerHitsNothing)
{
	Build();
	AActor* actor = Make(map, -16, 64, 16, 128, 56);
	actor->Sector = &map.level.sectors[0];
	AActor* action = Make(map, 0, 0, 1);
	map.level.sectors[2].SecActTarget = action;
	player_t player;
	player.cheats = 0x2000;
	actor->player = &player;
	EXPECT_FALSE(P_CheckFor3DFloorHit(actor, 128, true));
	EXPECT_EQ(recorded.calls, 0);
	player.cheats = 0;
	EXPECT_TRUE(P_CheckFor3DFloorHit(actor, 128, true));
	actor->player = nullptr;
	actor->Destroy();
	action->Destroy();
}

// The hits the things took: amount and kind.
std::vector<std::pair<int, std::string>> slabHits;

int RecordSlabHit(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	slabHits.emplace_back(hit.damage, hit.type.GetChars());
	return testsupport::AnswerHook(ret, numret, hit.damage);
}

// The model sector hurts by 7 "Slime" every tic; terrain 5, the one of its
// ceiling (the slab's top), by 3 "Lava".
class ExtraFloorSpecialTest : public ExtraFloorOpeningTest
{
protected:
	void SetUp() override
	{
		ExtraFloorOpeningTest::SetUp();
		slabHits.clear();
		OverrideThingDamage(RecordSlabHit);
		savedTerrains = Terrains;
		Terrains.Clear();
		Terrains.Resize(6);
		Terrains[5].DamageAmount = 3;
		Terrains[5].DamageMOD = FName("Lava");
		Terrains[5].DamageTimeMask = 0;
	}
	void TearDown() override
	{
		Terrains = savedTerrains;
		ExtraFloorOpeningTest::TearDown();
	}

	void Build()
	{
		ExtraFloorOpeningTest::Build();
		sector_t* model = &map.level.sectors[2];
		model->damageamount = 7;
		model->damagetype = FName("Slime");
		model->damageinterval = 1;
	}

	// Whether the slab's special reached an actor at z with the flags9 bits.
	bool Reaches(double z, uint32_t flags9 = 0)
	{
		AActor* actor = Make(map, -16, 64, 16, z, 56);
		actor->Sector = &map.level.sectors[0];
		actor->flags9 |= flags9;
		slabHits.clear();
		P_ActorOnSpecial3DFloor(actor);
		actor->Destroy();
		return !slabHits.empty();
	}

	TArray<FTerrainDef> savedTerrains;
};

TEST_F(ExtraFloorSpecialTest, TheSlabAnActorStandsOnOrIsInAppliesItsModelsSpecial)
{
	Build();
	sector_t* model = &map.level.sectors[2];
	model->terrainnum[sector_t::ceiling] = 5;
	// Monsters only feel slabs whose model hurts monsters too.
	EXPECT_FALSE(Reaches(128));
	EXPECT_TRUE(Reaches(128, MF9_FORCESECTORDAMAGE));
	model->MoreFlags |= 0x1000;
	EXPECT_TRUE(Reaches(128));
	EXPECT_EQ(slabHits, (std::vector<std::pair<int, std::string>>{ { 7, "Slime" }, { 3, "Lava" } }))
		<< "the model's own damage, then its ceiling's terrain";
	// A solid slab only when standing exactly on it.
	EXPECT_FALSE(Reaches(127));
	EXPECT_FALSE(Reaches(128.5));
	EXPECT_FALSE(Reaches(128, MF9_NOSECTORDAMAGE));
	EXPECT_TRUE(Reaches(128, MF9_NOSECTORDAMAGE | MF9_FORCESECTORDAMAGE));

	// Inside a liquid slab, unless its inside does no harm.
	slab->flags &= ~FF_SOLID;
	EXPECT_TRUE(Reaches(100));
	EXPECT_TRUE(Reaches(10));
	EXPECT_FALSE(Reaches(5));
	EXPECT_FALSE(Reaches(129));
	slab->flags |= FF_NODAMAGE;
	EXPECT_FALSE(Reaches(100));
}

} // namespace
