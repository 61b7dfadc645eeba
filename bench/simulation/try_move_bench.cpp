// Try-moves of a radius-20 actor, the call every moving actor makes once or
// more per tic: from a grid of spots covering freedoom2's MAP01, an 8-unit
// step east and back. "median_us" is the median over the spots of one
// try-move measured alone; "moved" counts the steps that were allowed.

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
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/try_move.h"
#include "simulation/movement/world_links.h"
#include "utility/arguments.h"
#include "utility/render_style.h"
#include "allocation_count.h"
#include "freedoom_level.h"

namespace
{

constexpr double StepLength = 8;

AActor* TryMoveWalker(FLevelLocals* level, const DVector2& at)
{
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = level;
	mobj->pos = TVector3<double>(at.X, at.Y, 0);
	mobj->radius = 20;
	mobj->Height = 56;
	mobj->MaxStepHeight = 24;
	mobj->MaxDropOffHeight = 24;
	mobj->MaxSlopeSteepness = 0.7;
	mobj->renderradius = -1;
	mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	mobj->Alpha = 1;
	mobj->flags |= MF_SOLID | MF_DROPOFF;
	mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
	mobj->LinkToWorld(nullptr);
	return mobj;
}

void PlaceWalker(AActor* mobj, const DVector2& at)
{
	FLinkContext ctx;
	mobj->UnlinkFromWorld(&ctx);
	mobj->pos.X = at.X;
	mobj->pos.Y = at.Y;
	mobj->LinkToWorld(&ctx);
	P_FindFloorCeiling(mobj, 0);
	mobj->pos.Z = mobj->floorz;
}

// Spots every 48 units over the map that have room to stand and to step.
std::vector<DVector2> WalkableSpots(FLevelLocals& level, AActor* mobj)
{
	std::vector<DVector2> spots;
	for (const DVector2& spot : RoomySpots(level))
	{
		PlaceWalker(mobj, spot);
		if (P_CheckPosition(mobj, spot)) spots.push_back(spot);
	}
	return spots;
}

void BM_TryMoveFreedoomMap01(benchmark::State& state)
{
	FLevelLocals* loaded = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (loaded == nullptr)
	{
		return;
	}
	FLevelLocals& level = *loaded;

	AActor* mobj = TryMoveWalker(&level, { 0, 0 });
	const std::vector<DVector2> spots = WalkableSpots(level, mobj);
	FCheckPosition tm;
	const auto stepAll = [&] {
		int moved = 0;
		for (const DVector2& spot : spots)
		{
			PlaceWalker(mobj, spot);
			moved += P_TryMove(mobj, { spot.X + StepLength, spot.Y }, DROPOFF_ALLOW, nullptr, tm) ? 1 : 0;
		}
		return moved;
	};
	stepAll();
	const size_t before = OperatorNewCalls();
	int moved = 0;
	for (auto _ : state)
	{
		moved = stepAll();
		benchmark::ClobberMemory();
	}
	const double calls = double(state.iterations()) * double(spots.size());
	state.counters["allocations"] = double(OperatorNewCalls() - before) / calls;
	state.counters["spots"] = double(spots.size());
	state.counters["moved"] = moved;

	// Each spot alone: a step east and back, so the walker ends where it
	// started and every try measures the same move.
	std::vector<double> each;
	for (const DVector2& spot : spots)
	{
		PlaceWalker(mobj, spot);
		constexpr int Pairs = 20;
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < Pairs; i++)
		{
			benchmark::DoNotOptimize(P_TryMove(mobj, { spot.X + StepLength, spot.Y }, DROPOFF_ALLOW, nullptr, tm));
			benchmark::DoNotOptimize(P_TryMove(mobj, spot, DROPOFF_ALLOW, nullptr, tm));
		}
		const auto end = std::chrono::steady_clock::now();
		each.push_back(std::chrono::duration<double, std::micro>(end - start).count() / (2 * Pairs));
	}
	std::nth_element(each.begin(), each.begin() + long(each.size() / 2), each.end());
	state.counters["median_us"] = each[each.size() / 2];
}
BENCHMARK(BM_TryMoveFreedoomMap01)->Unit(benchmark::kMillisecond);

} // namespace
