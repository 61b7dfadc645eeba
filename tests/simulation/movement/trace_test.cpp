// The ray through the map: walls, planes, actors, the sky, sector and line
// portals, 3D floors, callbacks, activation of impact lines, and the
// hitscan, line-trace and wall-blood rays built on it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/line_tracer.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "simulation/movement/movement_actors.h"
#include "simulation/movement/trace.h"
#include "simulation/movement/wall_blood.h"
#include "textures/palette.h"
#include "utility/random.h"

using movementtest::BuildTwoRooms;
using movementtest::MoverTest;
using testsupport::LevelBuilder;

namespace
{

constexpr uint32_t AllActors = 0xFFFFFFFFu;
constexpr uint32_t TraceBlocksEverything = 0x8000;

class TraceTest : public MoverTest
{
protected:
	void TearDown() override
	{
		EffectRequestObserver = nullptr;
		MoverTest::TearDown();
	}

	// One room, x and y 0..1024, floor 0, ceiling 128.
	void Room()
	{
		map.AddSector(0, 128);
		map.Box(0, 0, 1024, 1024, 0);
		map.Finish();
	}

	bool Shoot(const TVector3<double>& start, const TVector3<double>& direction, double maxDist,
		uint32_t actorMask = AllActors, uint32_t wallMask = 0, AActor* ignore = nullptr, uint32_t flags = 0,
		FTraceCallback callback = nullptr, void* data = nullptr)
	{
		subsector_t* subsector = map.level.PointInSubsector(start.X, start.Y);
		return Trace(start, subsector->sector, direction, maxDist, actorMask, wallMask, ignore, results, flags, callback,
			data);
	}

	LevelBuilder map;
	FTraceResults results;
};

TEST_F(TraceTest, WallsPlanesAndTheEndOfTheRay)
{
	Room();
	const TVector3<double> east(1, 0, 0);
	// A ray that meets nothing ends at its length.
	EXPECT_FALSE(Shoot({ 100, 100, 64 }, east, 200));
	EXPECT_EQ(results.HitType, TRACE_HitNone);
	EXPECT_EQ(results.HitPos.X, 300);
	EXPECT_EQ(results.HitPos.Y, 100);
	EXPECT_EQ(results.HitPos.Z, 64);
	EXPECT_EQ(results.Distance, 200);
	EXPECT_EQ(results.Fraction, 1);
	EXPECT_EQ(results.HitSector, map.Sector(0));

	// The east wall (line 1).
	EXPECT_TRUE(Shoot({ 100, 100, 64 }, east, 2000));
	EXPECT_EQ(results.HitType, TRACE_HitWall);
	EXPECT_EQ(results.HitLine, map.Line(1));
	EXPECT_EQ(results.Tier, TIER_Middle);
	EXPECT_EQ(results.Side, 0);
	EXPECT_NEAR(results.HitPos.X, 1024, 1e-9);
	EXPECT_NEAR(results.Distance, 924, 1e-9);

	// Down at 45 degrees: the floor 64 units on.
	const double d = 1 / std::sqrt(2.);
	EXPECT_TRUE(Shoot({ 100, 100, 64 }, { d, 0, -d }, 2000));
	EXPECT_EQ(results.HitType, TRACE_HitFloor);
	EXPECT_NEAR(results.HitPos.X, 164, 1e-9);
	EXPECT_NEAR(results.HitPos.Z, 0, 1e-9);

	// A callback that skips the wall of a one-sided line leaves no hit.
	auto skip = [](FTraceResults&, void*) { return TRACE_Skip; };
	EXPECT_FALSE(Shoot({ 100, 100, 64 }, east, 2000, AllActors, 0, nullptr, 0, skip));
	EXPECT_EQ(results.HitType, TRACE_HitNone);
}

TEST_F(TraceTest, ActorsMasksAndTheIgnoredOne)
{
	Room();
	AActor* thing = Place(map, 500, 100, 16, 0, 56);
	AActor* shooter = Place(map, 100, 100, 16, 0, 56);
	const TVector3<double> east(1, 0, 0);
	EXPECT_TRUE(Shoot({ 100, 100, 20 }, east, 2000, AllActors, 0, shooter));
	EXPECT_EQ(results.HitType, TRACE_HitActor);
	EXPECT_EQ(results.HitActor, thing);
	EXPECT_NEAR(results.HitPos.X, 484, 1.) << "at the actor's box";

	// Mask 0 collects no actors; a mask the actor's flags miss passes it.
	EXPECT_TRUE(Shoot({ 100, 100, 20 }, east, 2000, 0, 0, shooter));
	EXPECT_EQ(results.HitType, TRACE_HitWall);
	thing->flags &= ~MF_SHOOTABLE;
	EXPECT_TRUE(Shoot({ 100, 100, 20 }, east, 2000, MF_SHOOTABLE, 0, shooter));
	EXPECT_EQ(results.HitType, TRACE_HitWall);
	// Without an ignored actor the shooter around the start is hit first.
	EXPECT_TRUE(Shoot({ 100, 100, 20 }, east, 2000));
	EXPECT_EQ(results.HitActor, shooter);

	// A ray climbing over the actor's top misses it; one coming down onto
	// its top hits the top within its square.
	EXPECT_TRUE(Shoot({ 300, 100, 70 }, east, 2000, AllActors, 0, shooter));
	EXPECT_EQ(results.HitType, TRACE_HitWall);
	const double dz = -0.312, dx = std::sqrt(1 - dz * dz);
	EXPECT_TRUE(Shoot({ 470, 100, 70 }, { dx, 0, dz }, 2000, AllActors, 0, shooter));
	EXPECT_EQ(results.HitType, TRACE_HitActor);
	EXPECT_NEAR(results.HitPos.Z, 56, 1e-9);
	EXPECT_LE(std::fabs(results.HitPos.X - 500), 16);
}

TEST_F(TraceTest, TheSkyEndsOrCountsAsAHit)
{
	Room();
	const FTextureID savedSky = skyflatnum;
	skyflatnum = FTextureID(77);
	map.Sector(0)->SetTexture(sector_t::ceiling, FTextureID(77));
	const TVector3<double> up(0, 0, 1);
	EXPECT_TRUE(Shoot({ 100, 100, 64 }, up, 200));
	EXPECT_EQ(results.HitType, TRACE_HitCeiling);
	EXPECT_FALSE(Shoot({ 100, 100, 64 }, up, 200, AllActors, 0, nullptr, TRACE_NoSky));
	EXPECT_EQ(results.HitType, TRACE_HitNone);
	EXPECT_TRUE(Shoot({ 100, 100, 64 }, up, 200, AllActors, 0, nullptr, TRACE_NoSky | TRACE_HitSky));
	EXPECT_EQ(results.HitType, TRACE_HasHitSky);
	skyflatnum = savedSky;
}

// Sector 0 (x 0..256) opens through its ceiling at 128 into sector 1
// (x 1000..1256), whose ceiling at top opens into sector 2 (x 2000..2256).
void StackThree(LevelBuilder& map, double top, double secondShift)
{
	map.AddSector(0, 128);
	map.AddSector(128, 512);
	map.AddSector(512, 1024);
	map.Box(0, 0, 256, 256, 0);
	map.Box(1000, 0, 1256, 256, 1);
	map.Box(2000, 0, 2256, 256, 2);
	map.Finish();
	// Two partitions: x 1628 (sector 2 to its right), then x 628.
	FLevelLocals& level = map.level;
	level.nodes.Resize(2);
	const auto leaf = [&](int sector) {
		return reinterpret_cast<void*>(uintptr_t(&level.subsectors[unsigned(sector)]) | 1);
	};
	level.nodes[0] = node_t();
	level.nodes[0].x = 628 << 16;
	level.nodes[0].dy = 64 << 16;
	level.nodes[0].children[0] = leaf(1);
	level.nodes[0].children[1] = leaf(0);
	level.nodes[1] = node_t();
	level.nodes[1].x = 1628 << 16;
	level.nodes[1].dy = 64 << 16;
	level.nodes[1].children[0] = leaf(2);
	level.nodes[1].children[1] = &level.nodes[0];
	level.headgamenode = &level.nodes[1];
	level.ClearPortals();
	map.LinkedPortal(0, sector_t::ceiling, 128, 1000, 0);
	map.LinkedPortal(1, sector_t::ceiling, top, secondShift, 0);
}

TEST_F(TraceTest, AStartBeyondStackedCeilingPortalsBeginsAbove)
{
	StackThree(map, 512, 1000);
	// z 600 lies above both portal planes: the ray starts in sector 2.
	EXPECT_FALSE(Trace({ 100, 100, 600 }, map.Sector(0), { 1, 0, 0 }, 50, AllActors, 0, nullptr, results));
	EXPECT_EQ(results.HitSector, map.Sector(2));
	EXPECT_EQ(results.HitPos.X, 2150);
	// z 200 lies above the first only.
	EXPECT_FALSE(Trace({ 100, 100, 200 }, map.Sector(0), { 1, 0, 0 }, 50, AllActors, 0, nullptr, results));
	EXPECT_EQ(results.HitSector, map.Sector(1));
	EXPECT_EQ(results.HitPos.X, 1150);
}

TEST_F(TraceTest, ACycleOfCeilingPortalsEndsAfterTheFirstHop)
{
	// Sector 1's ceiling portal lies below sector 0's and leads back: a
	// malformed cycle that must not hold the tic.
	StackThree(map, 64, -1000);
	EXPECT_FALSE(Trace({ 100, 100, 200 }, map.Sector(0), { 1, 0, 0 }, 50, AllActors, 0, nullptr, results));
	EXPECT_EQ(results.HitSector, map.Sector(1));
}

// Room A (sector 0, x -512..256) and room B (sector 2, x 1000..1256) joined
// by portals on A's east wall (line 0) and B's west wall (line 1); sectors 1
// and 3 are the closets behind them.
class LinePortalTraceTest : public TraceTest
{
protected:
	void LinkedRooms(uint8_t type)
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(256, 256, 256, 0, 0, 1);
		map.AddLine(1000, 0, 1000, 256, 2, 3);
		map.AddLine(-512, 0, -512, 256, 0);
		map.AddLine(-512, 256, 256, 256, 0);
		map.AddLine(256, 0, -512, 0, 0);
		map.AddLine(1256, 256, 1256, 0, 2);
		map.SplitAtX(628, 0, 2);
		map.Finish();
		map.LinePortal(0, 1, type);
		map.LinePortal(1, 0, type);
		map.level.FinalizePortals();
	}
};

TEST_F(LinePortalTraceTest, ALinkedPortalIsEnteredFromItsFrontInsideTheOpening)
{
	LinkedRooms(LinePortalType::Linked);
	EXPECT_TRUE(Shoot({ 0, 128, 64 }, { 1, 0, 0 }, 2000));
	EXPECT_EQ(results.HitLine, map.Line(5)) << "B's east wall";
	EXPECT_NEAR(results.HitPos.X, 1256, 1e-6);
	EXPECT_NEAR(results.Distance, 512, 1e-3);
	EXPECT_FALSE(results.unlinked);

	// From behind the portal line the trace passes into room A.
	EXPECT_TRUE(Trace({ 300, 128, 64 }, map.Sector(1), { -1, 0, 0 }, 2000, AllActors, 0, nullptr, results));
	EXPECT_EQ(results.HitLine, map.Line(2)) << "A's west wall";

	// A line trace counts the portal it crossed, not its start and end.
	AActor* caller = Put(map, 0, 128);
	FLineTraceData data;
	EXPECT_TRUE(P_LineTrace(caller, DAngle::fromDeg(0.), 2000, DAngle::fromDeg(0.), TRF_THRUACTORS, 32, 0, 0, &data));
	EXPECT_EQ(data.HitLine, map.Line(5));
	EXPECT_EQ(data.NumPortals, 1);
	caller->Destroy();

	// Below the closet's floor the portal is a wall.
	map.Sector(1)->floorplane.SetAtHeight(80, 0);
	EXPECT_TRUE(Shoot({ 0, 128, 64 }, { 1, 0, 0 }, 2000));
	EXPECT_EQ(results.HitLine, map.Line(0));
	EXPECT_EQ(results.Tier, TIER_Lower);
}

TEST_F(LinePortalTraceTest, ANonLinkedPortalIsMarkedAndCanBeRefused)
{
	LinkedRooms(LinePortalType::Interactive);
	EXPECT_TRUE(Shoot({ 0, 128, 64 }, { 1, 0, 0 }, 2000));
	EXPECT_EQ(results.HitLine, map.Line(5));
	EXPECT_TRUE(results.unlinked);
	// Restricted to linked portals the line is a plain two-sided one, and
	// the closet has no far wall in the blockmap's reach but A's own.
	map.Line(0)->flags |= TraceBlocksEverything;
	EXPECT_TRUE(Shoot({ 0, 128, 64 }, { 1, 0, 0 }, 2000, AllActors, TraceBlocksEverything, nullptr, TRACE_PortalRestrict));
	EXPECT_EQ(results.HitLine, map.Line(0));
	EXPECT_FALSE(results.unlinked);

	// Crossings are reported with the start and the end.
	map.Line(0)->flags &= ~TraceBlocksEverything;
	static int reports;
	reports = 0;
	auto count = [](FTraceResults& res, void*) {
		reports += res.HitType == TRACE_CrossingPortal;
		return TRACE_Continue;
	};
	EXPECT_TRUE(Shoot({ 0, 128, 64 }, { 1, 0, 0 }, 2000, AllActors, 0, nullptr, TRACE_ReportPortals, count));
	EXPECT_EQ(reports, 3);
}

TEST_F(TraceTest, ASlabBeforeAnActorIsHitInstead)
{
	// Sector 1 (x 256..512) holds a slab from sector 2 at 40..50.
	BuildTwoRooms(map);
	P_Add3DFloor(map.Sector(1), map.Sector(2), nullptr, FF_EXISTS | FF_SOLID | FF_RENDERSIDES | FF_RENDERPLANES, 255);
	map.Sector(2)->floorplane.SetAtHeight(40, 0);
	map.Sector(2)->ceilingplane.SetAtHeight(50, 1);
	AActor* thing = Place(map, 400, 128, 16, 0, 30);
	// Falling from above the slab toward the actor below it.
	const double dz = -0.5, dx = std::sqrt(1 - dz * dz);
	EXPECT_TRUE(Trace({ 300, 128, 60 }, map.Sector(1), { dx, 0, dz }, 2000, AllActors, 0, nullptr, results));
	EXPECT_EQ(results.HitType, TRACE_HitFloor);
	EXPECT_NEAR(results.HitPos.Z, 50, 1e-9);
	EXPECT_EQ(results.ffloor, map.Sector(1)->e->extraFloors[0]);
	// Within the slab's height a ray from the next room hits its side.
	EXPECT_TRUE(Shoot({ 100, 128, 45 }, { 1, 0, 0 }, 2000));
	EXPECT_EQ(results.HitType, TRACE_HitWall);
	EXPECT_EQ(results.Tier, TIER_FFloor);
	EXPECT_NE(results.HitActor, thing);
}

TEST_F(TraceTest, CompatibleTracesPassLinesWithinOneSector)
{
	map.AddSector(0, 128);
	map.Box(0, 0, 1024, 1024, 0);
	const int inner = map.AddLine(500, 0, 500, 1024, 0, 0, TraceBlocksEverything);
	map.Finish();
	EXPECT_TRUE(Shoot({ 100, 100, 64 }, { 1, 0, 0 }, 2000, AllActors, TraceBlocksEverything));
	EXPECT_EQ(results.HitLine, map.Line(inner));
	map.level.i_compatflags |= 0x2000;
	EXPECT_TRUE(Shoot({ 100, 100, 64 }, { 1, 0, 0 }, 2000, AllActors, TraceBlocksEverything));
	EXPECT_EQ(results.HitLine, map.Line(1));
}

// An impact special that traces again must leave the outer trace's
// results alone.
TEST_F(TraceTest, ANestedTraceFromAnImpactSpecialKeepsTheOuterResults)
{
	Room();
	AActor* shooter = Put(map, 100, 100);
	movementtest::ActivatedBy(map.Line(1), SPAC_Impact);
	static FTraceResults inner;
	static LevelBuilder* room;
	room = &map;
	movementtest::LineRunEffect = [](const movementtest::LineRun& run) {
		Trace({ 500, 500, 64 }, room->Sector(0), { 0, 1, 0 }, 2000, 0, 0, run.activator, inner, TRACE_Impact);
	};
	EXPECT_TRUE(Shoot({ 100, 100, 64 }, { 1, 0, 0 }, 2000, 0, 0, shooter, TRACE_Impact));
	ASSERT_EQ(movementtest::LineRuns.Size(), 1u);
	EXPECT_EQ(inner.HitLine, map.Line(0)) << "the inner trace hit the north wall";
	EXPECT_EQ(results.HitLine, map.Line(1));
	EXPECT_NEAR(results.HitPos.X, 1024, 1e-9);
	EXPECT_EQ(results.HitType, TRACE_HitWall);
}

TEST_F(TraceTest, LineTracesPassHitscanBlockersOnRequest)
{
	map.AddSector(0, 128);
	map.Box(0, 0, 1024, 1024, 0);
	const int inner = map.AddLine(500, 0, 500, 1024, 0, 0, ML_BLOCKHITSCAN_RAY);
	map.Finish();
	AActor* caller = Put(map, 100, 100);
	FLineTraceData data;
	EXPECT_TRUE(P_LineTrace(caller, DAngle::fromDeg(0.), 2000, DAngle::fromDeg(0.), 0, 32, 0, 0, &data));
	EXPECT_EQ(data.HitLine, map.Line(inner));
	EXPECT_TRUE(P_LineTrace(caller, DAngle::fromDeg(0.), 2000, DAngle::fromDeg(0.), TRF_THRUBLOCK | TRF_THRUHITSCAN, 32,
		0, 0, &data));
	EXPECT_EQ(data.HitLine, map.Line(1));
	EXPECT_EQ(data.HitType, TRACE_HitWall);
	EXPECT_EQ(data.NumPortals, 0) << "the start and end reports are not crossings";
	EXPECT_EQ(data.LinePart, int(side_t::mid));
	EXPECT_NEAR(data.HitLocation.Z, 32, 1e-9);
	EXPECT_NEAR(data.Distance, 924, 1e-9);
}

TEST_F(TraceTest, WallBloodFollowsTheDamage)
{
	Room();
	AActor* victim = Put(map, 1000, 500);
	victim->Height = 56;
	static std::vector<FEffectRequest> decals;
	decals.clear();
	EffectRequestObserver = [](const FEffectRequest& request) {
		if (request.kind == FEffectRequest::ImpactDecal) decals.push_back(request);
	};
	// East, 24 units to the wall: every ray reaches it.
	FRandom::StaticClearRandom();
	for (int i = 0; i < 8; i++) P_TraceBleed(30, victim, DAngle::fromDeg(0.), DAngle::fromDeg(0.));
	ASSERT_GE(decals.size(), 8u);
	for (const FEffectRequest& decal : decals)
	{
		EXPECT_TRUE(decal.decal == FName("BloodSplat") || decal.decal == FName("BloodSmear"));
		EXPECT_EQ(decal.wall, map.Line(1)->sidedef[0]);
	}
	decals.clear();
	// Damage 10 bleeds in 3 of 8 cases, one splat each.
	for (int i = 0; i < 200; i++) P_TraceBleed(10, victim, DAngle::fromDeg(0.), DAngle::fromDeg(0.));
	EXPECT_GT(decals.size(), 40u);
	EXPECT_LT(decals.size(), 110u);
	decals.clear();
	victim->flags |= MF_NOBLOOD;
	P_TraceBleed(30, victim, DAngle::fromDeg(0.), DAngle::fromDeg(0.));
	EXPECT_TRUE(decals.empty());
}

} // namespace

namespace
{

// The script tracer's native, called as the virtual machine calls it:
// self, start, sector, direction, length, flags, wall mask, ignore-all-actors
// and the actor to ignore.
class LineTracerTest : public TraceTest
{
protected:
	void TearDown() override
	{
		if (tracer != nullptr) tracer->Destroy();
		TraceTest::TearDown();
	}

	bool Run(sector_t* sector, uint32_t flags, bool ignoreAllActors, AActor* ignore = nullptr)
	{
		const NativeFunctionRecord* record = actortest::FindNativeRecord("DLineTracer", "Trace");
		EXPECT_NE(record, nullptr);
		if (record == nullptr) return false;
		VMValue args[] = { VMValue(static_cast<DObject*>(tracer)), VMValue(100.0), VMValue(100.0), VMValue(32.0),
			VMValue(static_cast<void*>(sector)), VMValue(1.0), VMValue(0.0), VMValue(0.0), VMValue(2000.0),
			VMValue(int(flags)), VMValue(int(0xFFFFFFFF)), VMValue(int(ignoreAllActors)),
			VMValue(static_cast<DObject*>(ignore)) };
		int hit = -1;
		VMReturn ret(&hit);
		record->Entry(args, 13, &ret, 1);
		return hit != 0;
	}

	// The builder makes lines without sides; these give each its front and
	// back side.
	void GiveSides()
	{
		FLevelLocals& level = map.level;
		level.sides.Resize(level.lines.Size() * 2);
		for (unsigned i = 0; i < level.lines.Size(); i++)
		{
			line_t& line = level.lines[i];
			for (int side = 0; side < 2; side++)
			{
				sector_t* sector = side == 0 ? line.frontsector : line.backsector;
				if (sector == nullptr) continue;
				side_t& record = level.sides[i * 2 + unsigned(side)];
				record.sector = sector;
				record.linedef = &line;
				record.sidenum = int(i * 2 + unsigned(side));
				line.sidedef[side] = &record;
			}
		}
	}

	DLineTracer* tracer = nullptr;
};

TEST_F(LineTracerTest, TheNativeTracesWithoutActivationsAndNamesTheTexture)
{
	Room();
	GiveSides();
	map.Line(1)->sidedef[0]->SetTexture(side_t::mid, FTextureID(41));
	movementtest::ActivatedBy(map.Line(1), SPAC_Impact);
	tracer = Create<DLineTracer>();
	AActor* thing = Put(map, 500, 100);

	// A class without a script callback stops at the first hit.
	EXPECT_TRUE(Run(map.Sector(0), TRACE_Impact | TRACE_PCross, false));
	EXPECT_EQ(tracer->Results.HitType, TRACE_HitActor);
	EXPECT_EQ(tracer->Results.HitActor, thing);

	// Ignoring all actors it reaches the wall; scripts run no impact
	// specials, whatever flags they pass.
	EXPECT_TRUE(Run(map.Sector(0), TRACE_Impact | TRACE_PCross, true));
	EXPECT_EQ(tracer->Results.HitType, TRACE_HitWall);
	EXPECT_EQ(tracer->Results.HitTexture, FTextureID(41));
	EXPECT_EQ(movementtest::LineRuns.Size(), 0u);
	EXPECT_TRUE(Run(map.Sector(0), 0, false, thing));
	EXPECT_EQ(tracer->Results.HitLine, map.Line(1)) << "the ignored actor is passed";
}

TEST_F(LineTracerTest, WallHitsNameTheTierTexture)
{
	// A step up to x 512..1024 whose lower tier faces the ray.
	map.AddSector(0, 128);
	map.AddSector(80, 128);
	map.AddLine(512, 0, 512, 1024, 0, 1);
	map.AddLine(0, 1024, 512, 1024, 0);
	map.AddLine(512, 0, 0, 0, 0);
	map.AddLine(0, 0, 0, 1024, 0);
	map.AddLine(512, 1024, 1024, 1024, 1);
	map.AddLine(1024, 1024, 1024, 0, 1);
	map.AddLine(1024, 0, 512, 0, 1);
	map.SplitAtX(512, 0, 1);
	map.Finish();
	GiveSides();
	side_t* front = map.Line(0)->sidedef[0];
	front->SetTexture(side_t::top, FTextureID(1));
	front->SetTexture(side_t::mid, FTextureID(2));
	front->SetTexture(side_t::bottom, FTextureID(3));
	tracer = Create<DLineTracer>();
	EXPECT_TRUE(Run(map.Sector(0), 0, true));
	EXPECT_EQ(tracer->Results.HitLine, map.Line(0));
	EXPECT_EQ(tracer->Results.Tier, TIER_Lower);
	EXPECT_EQ(tracer->Results.HitTexture, FTextureID(3));
}

TEST_F(LineTracerTest, ANullSectorOrSelfAborts)
{
	Room();
	tracer = Create<DLineTracer>();
	const auto abortOf = [&](DLineTracer* self, sector_t* sector) -> std::string {
		const NativeFunctionRecord* record = actortest::FindNativeRecord("DLineTracer", "Trace");
		if (record == nullptr) return "no native";
		VMValue args[] = { VMValue(static_cast<DObject*>(self)), VMValue(0.0), VMValue(0.0), VMValue(0.0),
			VMValue(static_cast<void*>(sector)), VMValue(1.0), VMValue(0.0), VMValue(0.0), VMValue(100.0), VMValue(0),
			VMValue(0), VMValue(0), VMValue(static_cast<DObject*>(nullptr)) };
		try
		{
			record->Entry(args, 13, nullptr, 0);
		}
		catch (CVMAbortException& error)
		{
			return error.GetMessage();
		}
		return "none";
	};
	EXPECT_NE(abortOf(tracer, nullptr).find("\"sector\""), std::string::npos);
	EXPECT_NE(abortOf(nullptr, map.Sector(0)).find("\"self\""), std::string::npos);
}

} // namespace
