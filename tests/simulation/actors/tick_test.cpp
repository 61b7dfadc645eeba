// The actor tick: freezing, the short path of actors that do not interact,
// smoke trails, poison, slope sliding and the plane-portal crossing.

#include "tick_world.h"

#include <gtest/gtest.h>

#include "simulation/movement/effects.h"
#include "simulation/specials/sector_actions.h"
#include "support/print_capture.h"

namespace
{

using ticktest::DamageLog;

class ActorTickTest : public ticktest::TickWorld
{
protected:
	// One room, 1024 wide, floor 0, ceiling 256.
	void Room()
	{
		auto& m = NewMap();
		m.AddSector(0, 256);
		m.Box(-512, -512, 512, 512, 0);
		m.Finish();
		Use();
	}
};

TEST_F(ActorTickTest, FreezeTicsSkipWholeTicsCountdownIncluded)
{
	Room();
	AActor* mo = SpawnAt(0, 0);
	ASSERT_EQ(mo->tics, 10);
	mo->freezetics = 3;
	mo->Vel.Z = 5;
	for (int i = 0; i < 3; i++) mo->Tick();
	EXPECT_EQ(mo->freezetics, 0u);
	EXPECT_EQ(mo->tics, 10);
	EXPECT_EQ(mo->pos.Z, 0);
	mo->Tick();
	EXPECT_EQ(mo->tics, 9);
	EXPECT_GT(mo->pos.Z, 0);
}

TEST_F(ActorTickTest, FrozenLevelHoldsMonstersAndBotsButNotATimeFreezer)
{
	Room();
	AActor* monster = SpawnAt(0, 0);
	AActor* pawn = SpawnAt(100, 0);
	pawn->player = &players[0];
	players[0].mo = pawn;
	level->frozenstate = 1;
	monster->Tick();
	pawn->Tick();
	EXPECT_EQ(monster->tics, 10);
	EXPECT_EQ(pawn->tics, 10);
	players[0].timefreezer = 100;
	monster->Tick();
	pawn->Tick();
	EXPECT_EQ(monster->tics, 10);
	EXPECT_EQ(pawn->tics, 9);
	// A freeze without bit 0 holds everything but the players.
	level->frozenstate = 2;
	players[0].timefreezer = 0;
	pawn->Tick();
	EXPECT_EQ(pawn->tics, 8);
	monster->flags5 |= MF5_NOTIMEFREEZE;
	monster->Tick();
	EXPECT_EQ(monster->tics, 9);
}

TEST_F(ActorTickTest, NoInteractionActorFliesThroughWallsAndCountsDown)
{
	Room();
	AActor* mo = SpawnAt(480, 0, 100);
	mo->flags5 |= MF5_NOINTERACTION;
	mo->Vel = { 20, 0, 1 };
	for (int i = 0; i < 3; i++) mo->Tick();
	EXPECT_EQ(mo->pos.X, 540);
	EXPECT_EQ(mo->pos.Z, 103);
	EXPECT_EQ(mo->Vel.X, 20);
	EXPECT_EQ(mo->Vel.Z, 1);
	EXPECT_EQ(mo->tics, 7);
	EXPECT_TRUE(mo->flags & MF_NOBLOCKMAP);
}

TEST_F(ActorTickTest, RocketTrailsEveryFourthTicGrenadeTrailsEveryEighth)
{
	Room();
	PClassActor* rocketTrail = Derive("RocketSmokeTrail");
	PClassActor* grenadeTrail = Derive("GrenadeSmokeTrail");
	FState smoke;
	smoke.UseFlags = 1;
	smoke.Tics = 4;
	smoke.NextState = &smoke;
	Defaults(rocketTrail)->SpawnState = &smoke;
	Defaults(grenadeTrail)->SpawnState = &smoke;
	Defaults(rocketTrail)->flags |= MF_NOBLOCKMAP | MF_NOGRAVITY;
	Defaults(grenadeTrail)->flags |= MF_NOBLOCKMAP | MF_NOGRAVITY;
	AActor* rocket = SpawnAt(-300, 0, 100);
	AActor* grenade = SpawnAt(-300, 200, 100);
	for (AActor* mo : { rocket, grenade })
	{
		mo->flags |= MF_NOGRAVITY | MF_NOBLOCKMAP;
		mo->flags8 |= MF8_NOFRICTION;
		mo->Vel = { 8, 0, 0 };
	}
	rocket->effects = FX_ROCKET;
	grenade->effects = FX_GRENADE;
	std::vector<int> rocketCounts, grenadeCounts;
	for (int i = 0; i < 16; i++)
	{
		rocket->Tick();
		grenade->Tick();
		rocketCounts.push_back(Count(rocketTrail));
		grenadeCounts.push_back(Count(grenadeTrail));
	}
	EXPECT_EQ(rocketCounts, (std::vector<int> { 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4 }));
	EXPECT_EQ(grenadeCounts, (std::vector<int> { 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2 }));
	// Trails are invisible unless drawn as sprites, and lose up to three
	// tics but keep one.
	TThinkerIterator<AActor> it(level);
	while (AActor* mo = it.Next())
	{
		if (mo->GetClass() != rocketTrail) continue;
		EXPECT_TRUE(mo->renderflags & RF_INVISIBLE);
		EXPECT_GE(mo->tics, 1);
		EXPECT_LE(mo->tics, 4);
	}
}

TEST_F(ActorTickTest, MissingTrailClassLeavesTheActorTickingWithOneMessage)
{
	Room();
	developer = 1;
	AActor* rocket = SpawnAt(0, 0, 100);
	rocket->flags |= MF_NOGRAVITY;
	rocket->effects = FX_ROCKET;
	PrintCapture capture;
	for (int i = 0; i < 12; i++) rocket->Tick();
	EXPECT_FALSE(rocket->Flags & FlagDestroyed);
	EXPECT_EQ(rocket->tics, 10 - 12 + 10);
	const std::string text = capture.Take();
	EXPECT_NE(text.find("RocketSmokeTrail"), std::string::npos) << text;
	EXPECT_EQ(text.find("RocketSmokeTrail"), text.rfind("RocketSmokeTrail")) << text;
}

TEST_F(ActorTickTest, PoisonWithoutPeriodHitsEvery35Tics)
{
	Room();
	AActor* victim = SpawnAt(0, 0);
	AActor* poisoner = SpawnAt(100, 0);
	victim->PoisonDurationReceived = 2;
	victim->PoisonDamageReceived = 3;
	victim->PoisonPeriodReceived = 0;
	victim->Poisoner = poisoner;
	std::vector<int> hitTimes;
	for (int t = 1; t <= 105; t++)
	{
		level->time = t;
		const size_t before = DamageLog.size();
		victim->Tick();
		if (DamageLog.size() > before) hitTimes.push_back(t);
	}
	EXPECT_EQ(hitTimes, (std::vector<int> { 35, 70 }));
	ASSERT_EQ(DamageLog.size(), 2u);
	EXPECT_EQ(DamageLog[0].source, poisoner);
	EXPECT_EQ(DamageLog[0].damage, 3);
	EXPECT_EQ(DamageLog[0].type, FName(NAME_Poison));
	EXPECT_EQ(victim->PoisonDurationReceived, 0);
	EXPECT_EQ(victim->PoisonDamageReceived, 0);
}

TEST_F(ActorTickTest, ActorWithoutStateIsReportedAndDestroyed)
{
	Room();
	AActor* mo = SpawnAt(0, 0);
	mo->curstate = nullptr;
	PrintCapture capture;
	mo->Tick();
	EXPECT_TRUE(mo->Flags & FlagDestroyed);
	EXPECT_NE(capture.Take().find("Actor of type Walker at (0.000000,0.000000) left without a state"), std::string::npos);
}

TEST_F(ActorTickTest, IsSentientNeedsHealthAndASeeState)
{
	Room();
	AActor* mo = SpawnAt(0, 0);
	EXPECT_FALSE(mo->IsSentient());
	mo->SeeState = &loop;
	EXPECT_TRUE(mo->IsSentient());
	mo->health = 0;
	EXPECT_FALSE(mo->IsSentient());
}

// Sector 0 west of x = 0 sloping down toward +x (normal x positive), sector
// 1 east of it, flat at the slope's height at the line.
class SlopeSlideTest : public ActorTickTest
{
protected:
	void Slopes(double normalZ, double eastFloor)
	{
		auto& m = NewMap();
		m.AddSector(0, 512);
		m.AddSector(eastFloor, 512);
		m.AddLine(0, -512, 0, 512, 1, 0);
		m.AddLine(-512, 512, 0, 512, 0);
		m.AddLine(0, -512, -512, -512, 0);
		m.AddLine(-512, -512, -512, 512, 0);
		m.AddLine(0, 512, 512, 512, 1);
		m.AddLine(512, 512, 512, -512, 1);
		m.AddLine(512, -512, 0, -512, 1);
		m.SplitAtX(0, 0, 1);
		m.Finish();
		// Height 0 at x = 0, rising westward.
		secplane_t& floor = m.Sector(0)->floorplane;
		const double nx = std::sqrt(1 - normalZ * normalZ);
		floor.normal = { nx, 0, normalZ };
		floor.D = 0;
		floor.negiC = -1 / normalZ;
		Use();
	}

	AActor* Slider(double x)
	{
		AActor* mo = SpawnAt(x, 0);
		mo->flags |= MF_SOLID;
		mo->flags8 |= MF8_NOFRICTION;
		mo->Vel = {};
		return mo;
	}
};

TEST_F(SlopeSlideTest, SteepFloorPushesAlongItsNormal)
{
	Slopes(0.6, 0);
	AActor* mo = Slider(-200);
	ASSERT_EQ(mo->pos.Z, mo->floorz);
	const double startx = mo->pos.X;
	mo->Tick();
	EXPECT_DOUBLE_EQ(mo->Vel.X, 0.8);
	EXPECT_EQ(mo->Vel.Y, 0);
	EXPECT_GT(mo->pos.X, startx);
	// A floor the actor can walk does not push.
	Slopes(0.9, 0);
	AActor* walker2 = Slider(-200);
	walker2->Tick();
	EXPECT_EQ(walker2->Vel.X, 0);
}

TEST_F(SlopeSlideTest, WalkableNeighbourWithinAStepHoldsAGentleSlope)
{
	// Two thirds of the steepness limit is about 0.471: 0.6 lies above it.
	for (auto [eastFloor, slides] : { std::pair { 0.0, false }, std::pair { -100.0, false } })
	{
		Slopes(0.6, eastFloor);
		// Straddling the line: both sectors are touched.
		AActor* mo = Slider(-10);
		ASSERT_NE(mo->SectorNodes, nullptr);
		mo->Tick();
		// The plane under the actor is measured, not the neighbour's floor:
		// even a neighbour far below holds it.
		EXPECT_EQ(mo->Vel.X != 0, slides) << eastFloor;
	}
	// Below two thirds of the limit no neighbour helps.
	Slopes(0.4, 0);
	AActor* mo = Slider(-10);
	// A walker may not cross onto the steep slope's edge; this one may.
	mo->flags |= MF_DROPOFF;
	mo->Tick();
	EXPECT_GT(mo->Vel.X, 0);
	EXPECT_GT(mo->pos.X, -10);
}

// Two sectors whose ceiling portals lead into each other at the same height.
TEST_F(ActorTickTest, PlanePortalsLeadingIntoEachOtherEndTheWalk)
{
	auto& m = NewMap();
	m.AddSector(0, 128);
	m.AddSector(0, 128);
	m.Box(-1024, -256, -512, 256, 0);
	m.Box(512, -256, 1024, 256, 1);
	m.SplitAtX(0, 0, 1);
	m.Finish();
	m.LinkedPortal(0, sector_t::ceiling, 128, 1536, 0);
	m.LinkedPortal(1, sector_t::ceiling, 128, -1536, 0);
	Use();
	AActor* mo = SpawnAt(-768, 0, 0);
	mo->flags |= MF_NOGRAVITY;
	mo->pos.Z = 200;
	mo->Prev = mo->pos;
	sector_t* reached = nullptr;
	const TVector3<double> at = mo->GetPortalTransition(0, &reached);
	EXPECT_EQ(at.X, 768);
	EXPECT_EQ(reached, m.Sector(1));
	mo->CheckPortalTransition(true);
	EXPECT_EQ(mo->pos.X, 768);
	EXPECT_EQ(mo->Sector, m.Sector(1));
	EXPECT_EQ(mo->Prev.X, 768);
	EXPECT_EQ(mo->Prev.Z, 200);
	// Linked again where it arrived.
	EXPECT_EQ(mo->subsector->sector, m.Sector(1));
}

TEST_F(ActorTickTest, SectorTransitionTriggersExitAndEnterActions)
{
	auto& m = NewMap();
	m.AddSector(0, 128);
	m.AddSector(0, 128);
	m.Box(-512, -256, -1, 256, 0);
	m.Box(1, -256, 512, 256, 1);
	m.SplitAtX(0, 0, 1);
	m.Finish();
	Use();
	AActor* mo = SpawnAt(100, 0);
	static std::vector<std::pair<int, int>> fired;
	fired.clear();
	SectorActionRunner previous = RunSectorActions;
	RunSectorActions = [](sector_t* sector, AActor*, int activation) {
		fired.push_back({ sector->sectornum, activation });
		return true;
	};
	AActor* marker = SpawnAt(-100, 0);
	m.Sector(0)->SecActTarget = marker;
	m.Sector(1)->SecActTarget = marker;
	mo->CheckSectorTransition(m.Sector(1));
	EXPECT_TRUE(fired.empty());
	mo->CheckSectorTransition(m.Sector(0));
	// Leaving, then entering on the floor.
	EXPECT_EQ(fired, (std::vector<std::pair<int, int>> { { 0, 2 }, { 1, 1 | 4 } }));
	RunSectorActions = previous;
	m.Sector(0)->SecActTarget = nullptr;
	m.Sector(1)->SecActTarget = nullptr;
}

} // namespace
