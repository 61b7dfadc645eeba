// Position checks of a radius-20 actor, as every walking or sliding actor
// asks them several times a tic: over a grid of spots covering freedoom2's
// MAP01, and in a room built in memory whose lines a wide actor touches.
// "median_us" is the median of one spot's check measured alone;
// "allocations" counts operator new calls per check in the timed loop after
// one warm-up pass, and must stay 0 for an actor that does not rip.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "game/flow/level_setup.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/world_links.h"
#include "utility/arguments.h"
#include "utility/render_style.h"
#include "allocation_count.h"
#include "freedoom_level.h"
// The test support's in-memory level builder (header only).
#include "../../tests/support/level_builder.h"

namespace
{

AActor* Walker(FLevelLocals* level, double x, double y)
{
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = level;
	mobj->pos = TVector3<double>(x, y, 0);
	mobj->radius = 20;
	mobj->Height = 56;
	mobj->MaxStepHeight = 24;
	mobj->renderradius = -1;
	mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	mobj->Alpha = 1;
	mobj->flags |= MF_SOLID;
	mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
	mobj->LinkToWorld(nullptr);
	return mobj;
}

void CheckSpots(benchmark::State& state, AActor* mobj, const std::vector<DVector2>& spots)
{
	FCheckPosition tm;
	const auto checkAll = [&] {
		int passed = 0;
		for (const DVector2& spot : spots)
		{
			mobj->pos.Z = mobj->Level->PointInSubsector(spot.X, spot.Y)->sector->floorplane.ZatPoint(spot.X, spot.Y);
			passed += P_CheckPosition(mobj, spot, tm) ? 1 : 0;
		}
		return passed;
	};
	checkAll();
	const size_t before = OperatorNewCalls();
	int passed = 0;
	for (auto _ : state)
	{
		passed = checkAll();
		benchmark::ClobberMemory();
	}
	const double calls = double(state.iterations()) * double(spots.size());
	state.counters["allocations"] = double(OperatorNewCalls() - before) / calls;
	state.counters["spots"] = double(spots.size());
	state.counters["passed"] = passed;
	state.counters["ns_per_check"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

	std::vector<double> each;
	for (const DVector2& spot : spots)
	{
		mobj->pos.Z = mobj->Level->PointInSubsector(spot.X, spot.Y)->sector->floorplane.ZatPoint(spot.X, spot.Y);
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < 20; i++) benchmark::DoNotOptimize(P_CheckPosition(mobj, spot, tm));
		const auto end = std::chrono::steady_clock::now();
		each.push_back(std::chrono::duration<double, std::micro>(end - start).count() / 20);
	}
	std::nth_element(each.begin(), each.begin() + long(each.size() / 2), each.end());
	state.counters["median_us"] = each[each.size() / 2];
}

void BM_CheckPositionFreedoomMap01(benchmark::State& state)
{
	FLevelLocals* loaded = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (loaded == nullptr)
	{
		return;
	}
	FLevelLocals& level = *loaded;
	const std::vector<DVector2> spots = RoomySpots(level);
	AActor* mobj = Walker(&level, spots[0].X, spots[0].Y);
	CheckSpots(state, mobj, spots);
}
BENCHMARK(BM_CheckPositionFreedoomMap01)->Unit(benchmark::kMillisecond);

// A 1024-unit room crossed by two-sided step lines every 64 units, so most
// checks meet lines in their box.
void BM_CheckPositionSteppedRoom(benchmark::State& state)
{
	if (PClass::AllClasses.Size() == 0)
	{
		PClass::StaticInit();
	}
	static testsupport::LevelBuilder map;
	static bool built = false;
	if (!built)
	{
		map.AddSector(0, 256);
		map.AddSector(16, 256);
		map.AddLine(512, 0, 512, 1024, 1, 0);
		map.AddLine(0, 1024, 512, 1024, 0);
		map.AddLine(512, 0, 0, 0, 0);
		map.AddLine(0, 0, 0, 1024, 0);
		map.AddLine(512, 1024, 1024, 1024, 1);
		map.AddLine(1024, 1024, 1024, 0, 1);
		map.AddLine(1024, 0, 512, 0, 1);
		for (int i = 1; i < 16; i++)
		{
			map.AddLine(0, i * 64, 512, i * 64, 0, 0);
			map.AddLine(512, i * 64, 1024, i * 64, 1, 1);
		}
		map.SplitAtX(512, 0, 1);
		map.Finish();
		built = true;
	}
	std::vector<DVector2> spots;
	for (double y = 24; y < 1024; y += 40)
	{
		for (double x = 24; x < 1024; x += 40) spots.push_back(DVector2(x, y));
	}
	AActor* mobj = Walker(&map.level, 100, 100);
	CheckSpots(state, mobj, spots);
}
BENCHMARK(BM_CheckPositionSteppedRoom)->Unit(benchmark::kMillisecond);

// Two rooms stacked through a linked ceiling/floor portal pair: two portal
// groups, and a walker whose top reaches the portal plane, so every check
// also looks at the group above.
void BM_CheckPositionStackedRooms(benchmark::State& state)
{
	if (PClass::AllClasses.Size() == 0)
	{
		PClass::StaticInit();
	}
	static testsupport::LevelBuilder map;
	static bool built = false;
	if (!built)
	{
		map.AddSector(0, 128);
		map.AddSector(128, 512);
		map.Box(0, 0, 512, 512, 0);
		map.Box(1000, 0, 1512, 512, 1);
		map.SplitAtX(756, 0, 1);
		map.Finish();
		map.StackThroughLinkedPortals(0, 1, 128, 1000, 0);
		built = true;
	}
	std::vector<DVector2> spots;
	for (double y = 24; y < 512; y += 40)
	{
		for (double x = 24; x < 512; x += 40) spots.push_back(DVector2(x, y));
	}
	// Company above the portal, so the upper group's things are met.
	for (int i = 0; i < 16; i++) Walker(&map.level, 1024 + i * 30, 256)->pos.Z = 128;
	AActor* mobj = Walker(&map.level, 100, 100);
	mobj->Height = 100;
	CheckSpots(state, mobj, spots);
	state.counters["groups"] = double(map.level.portalOffsets.groupCount);
}
BENCHMARK(BM_CheckPositionStackedRooms)->Unit(benchmark::kMillisecond);

} // namespace
