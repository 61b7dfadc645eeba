// Sector changes: actors carried by lifts, pushed against each other by a
// closing ceiling, crushed when they no longer fit, and bridges that hold a
// floor.

#include "movement_actors.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/sector_changes.h"
#include "simulation/movement/touching_lists.h"
#include "support/sound_table.h"

namespace
{

using movementtest::MovementTest;
using testsupport::LevelBuilder;

struct CrushHit
{
	AActor* target;
	int damage;
	FName type;
};
std::vector<CrushHit> CrushHits;
int PainSounds = 0;

// The crushed things' "DamageMobj": the hit is recorded and dealt in full,
// health untouched.
int RecordCrush(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	CrushHits.push_back({ hit.target, hit.damage, hit.type });
	return testsupport::AnswerHook(ret, numret, hit.damage);
}

class SectorChangeTest : public MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		CrushHits.clear();
		PainSounds = 0;
		OverrideThingDamage(RecordCrush);
		map.AddSector(0, 128);
		map.Box(-512, -512, 512, 512, 0);
		map.Finish();
		sector = map.Sector(0);
		::Level = &map.level;
	}

	void TearDown() override
	{
		SoundStarted = nullptr;
		map.level.Thinkers.DestroyAllThinkers(false);
		::Level = nullptr;
		MovementTest::TearDown();
	}

	// A solid monster that any push may move, standing at z.
	AActor* Monster(double x, double z = 0, double height = 56)
	{
		AActor* mo = Place(map, x, 0, 16, z, height);
		mo->flags |= MF_SOLID | MF_SHOOTABLE;
		mo->flags &= ~MF_NOGRAVITY;
		mo->flags2 |= MF2_CANPASS;
		mo->flags3 |= MF3_ISMONSTER;
		mo->Mass = 100;
		mo->health = 100;
		mo->floorz = sector->floorplane.ZatPoint(x, 0.);
		mo->ceilingz = sector->ceilingplane.ZatPoint(x, 0.);
		return mo;
	}

	// Moves a plane by amount and refits the sector as a mover does.
	bool Move(int plane, double amount, int crush = -1)
	{
		secplane_t& moved = plane == 0 ? sector->floorplane : sector->ceilingplane;
		moved.D += plane == 0 ? -amount : amount;
		return P_ChangeSector(sector, crush, amount, plane, false);
	}

	LevelBuilder map;
	sector_t* sector = nullptr;
};

} // namespace

TEST_F(SectorChangeTest, ClosingCeilingPushesAStackAndCrushesWhatCannotMove)
{
	// The upper monster floats 8 above the lower one's head.
	AActor* lower = Monster(0, 0);
	AActor* upper = Monster(0, 64);
	map.level.maptime = 4;
	EXPECT_FALSE(Move(1, -12, 10)) << "the upper one has room to give way";
	EXPECT_EQ(upper->pos.Z, 116 - 56) << "pushed down by the ceiling";
	EXPECT_EQ(lower->pos.Z, 0);
	EXPECT_TRUE(CrushHits.empty());

	// Now it presses on the lower one, which cannot go down through the
	// floor: the lower one is crunched and put back where it stood, and the
	// upper one, held, is crunched too.
	EXPECT_TRUE(Move(1, -8, 10)) << "blocked";
	EXPECT_EQ(upper->pos.Z, 108 - 56) << "against the ceiling";
	EXPECT_EQ(lower->pos.Z, 0);
	ASSERT_EQ(CrushHits.size(), 2u);
	EXPECT_EQ(CrushHits[0].target, lower);
	EXPECT_EQ(CrushHits[1].target, upper);
	EXPECT_EQ(CrushHits[1].damage, 10);
	EXPECT_EQ(CrushHits[1].type, NAME_Crush);
	// Crush damage only on tics whose maptime is a multiple of 4; blocked
	// on every tic.
	map.level.maptime = 5;
	CrushHits.clear();
	EXPECT_TRUE(Move(1, -1, 10));
	EXPECT_TRUE(CrushHits.empty());
}

TEST_F(SectorChangeTest, LiftsCarryWhatStandsOnThem)
{
	struct Case
	{
		const char* what;
		double z;
		double speed;
		int sectorFlags;
		bool carried;
	};
	const Case cases[] = {
		{ "standing, slow lift", 0, 8, 0, true },
		{ "20 above it", 20, 8, 0, false },
		{ "standing, fast lift", 0, 16, 0, false },
		{ "standing, fast lift that holds its riders", 0, 16, SECF_FLOORDROP, true },
	};
	for (const Case& c : cases)
	{
		sector->floorplane.SetAtHeight(64, 0);
		sector->Flags = c.sectorFlags;
		AActor* rider = Monster(100, 64 + c.z);
		rider->floorz = 64;
		Move(0, -c.speed);
		EXPECT_EQ(rider->pos.Z, c.carried ? 64 - c.speed : 64 + c.z) << c.what;
		rider->Destroy();
	}
	sector->Flags = 0;
}

TEST_F(SectorChangeTest, BridgesHoldRisingFloorsAndEveryActorIsHandledOnce)
{
	AActor* bridge = Monster(0);
	bridge->flags4 |= MF4_ACTLIKEBRIDGE;
	EXPECT_TRUE(Move(0, 8)) << "the bridge does not rise";
	EXPECT_EQ(bridge->pos.Z, 0);
	bridge->Destroy();
	sector->floorplane.SetAtHeight(0, 0);

	// A crowd is crushed once each per call, however the refits relink it.
	std::vector<AActor*> crowd;
	for (int i = 0; i < 6; i++)
	{
		crowd.push_back(Monster(-300 + 100 * i, 0, 120));
	}
	map.level.maptime = 0;
	CrushHits.clear();
	EXPECT_TRUE(Move(1, -16, 5));
	EXPECT_EQ(CrushHits.size(), crowd.size());
	for (AActor* mo : crowd)
	{
		EXPECT_EQ(std::count_if(CrushHits.begin(), CrushHits.end(), [mo](const CrushHit& hit) { return hit.target == mo; }), 1);
	}
}

TEST_F(SectorChangeTest, CrushPainSoundIsNotRestartedWhilePlaying)
{
	const FSoundID pain(testsupport::DefineSound("test/crushpain"));
	SoundStarted = [](AActor*, const TVector3<double>*, int, FSoundID, float, float) { PainSounds++; };
	AActor* victim = Monster(0, 0, 120);
	victim->CrushPainSound = pain;
	victim->flags |= MF_NOBLOOD;
	map.level.maptime = 0;
	EXPECT_TRUE(Move(1, -16, 5));
	EXPECT_EQ(PainSounds, 1);
}

TEST_F(SectorChangeTest, AControlSectorMovesTheActorsOnItsSlabInEverySectorThatShowsIt)
{
	// Two rooms split at x = 0 both show the slab of a control sector whose
	// floor and ceiling (64 and 128) are the slab's bottom and top.
	LevelBuilder slabs;
	slabs.AddSector(0, 256);
	slabs.AddSector(0, 256);
	const int control = slabs.AddSector(64, 128);
	slabs.Box(-512, -512, 0, 512, 0);
	slabs.Box(0, -512, 512, 512, 1);
	slabs.Box(2000, 0, 2064, 64, control);
	slabs.SplitAtX(0, 0, 1);
	slabs.Finish();
	::Level = &slabs.level;
	sector_t* model = slabs.Sector(control);
	for (int room : { 0, 1 })
	{
		P_Add3DFloor(slabs.Sector(room), model, slabs.Line(8), FF_EXISTS | FF_SOLID | FF_RENDERSIDES | FF_RENDERPLANES, 255);
	}
	std::vector<AActor*> riders;
	for (double x : { -100.0, 100.0 })
	{
		AActor* rider = Place(slabs, x, 0, 16, 128);
		rider->flags &= ~MF_NOGRAVITY;
		rider->floorz = 128;
		rider->ceilingz = 256;
		riders.push_back(rider);
	}
	ASSERT_NE(riders[0]->Sector, riders[1]->Sector);

	model->ceilingplane.D += 8;
	EXPECT_FALSE(P_ChangeSector(model, -1, 8, 1, false));
	for (AActor* rider : riders)
	{
		EXPECT_EQ(rider->pos.Z, 136) << "carried up with the slab's top in sector " << rider->Sector->sectornum;
		EXPECT_EQ(rider->floorz, 136);
	}
	slabs.level.Thinkers.DestroyAllThinkers(false);
	::Level = &map.level;
}
