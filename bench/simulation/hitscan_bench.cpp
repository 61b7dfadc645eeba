// Rays across freedoom2's MAP01: 8192-unit traces from the roomy spots of the
// map in 16 directions each, a 20-pellet hitscan burst and autoaims from the
// same spots. Targets: 20 µs per ray, 0.4 ms per burst, 30 µs per aim.
// "us_per_ray", "us_per_burst" and "us_per_aim" are the mean times;
// "allocations" counts what one ray allocates.

#include <benchmark/benchmark.h>

#include <vector>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/line_attack.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/trace.h"
#include "simulation/movement/world_links.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "allocation_count.h"
#include "freedoom_level.h"

namespace
{

constexpr int Directions = 16;
constexpr double RayLength = 8192;
constexpr int Pellets = 20;
// Every fourth spot: enough to cover the map, few enough to repeat.
constexpr size_t SpotStride = 4;

std::vector<DVector2> Spots(FLevelLocals& level)
{
	std::vector<DVector2> all = RoomySpots(level);
	std::vector<DVector2> some;
	for (size_t i = 0; i < all.size(); i += SpotStride) some.push_back(all[i]);
	return some;
}

AActor* Shooter(FLevelLocals* level)
{
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = level;
	mobj->radius = 16;
	mobj->Height = 56;
	mobj->renderradius = -1;
	mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	mobj->Alpha = 1;
	mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
	mobj->LinkToWorld(nullptr);
	return mobj;
}

void MoveTo(AActor* mobj, const DVector2& at)
{
	FLinkContext ctx;
	mobj->UnlinkFromWorld(&ctx);
	mobj->pos.X = at.X;
	mobj->pos.Y = at.Y;
	mobj->LinkToWorld(&ctx);
	P_FindFloorCeiling(mobj, 0);
	mobj->pos.Z = mobj->floorz;
}

void BM_TraceFreedoomMap01(benchmark::State& state)
{
	FLevelLocals* level = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (level == nullptr) return;
	const std::vector<DVector2> spots = Spots(*level);
	std::vector<sector_t*> sectors;
	for (const DVector2& spot : spots) sectors.push_back(level->PointInSubsector(spot.X, spot.Y)->sector);
	const auto traceAll = [&] {
		int hits = 0;
		for (size_t i = 0; i < spots.size(); i++)
		{
			const TVector3<double> start(spots[i].X, spots[i].Y, sectors[i]->floorplane.ZatPoint(spots[i].X, spots[i].Y) + 41);
			for (int d = 0; d < Directions; d++)
			{
				const DAngle angle = DAngle::fromDeg(d * (360. / Directions));
				FTraceResults results;
				hits += Trace(start, sectors[i], P_AttackDirection(angle, DAngle::fromDeg(0.)), RayLength, MF_SHOOTABLE,
					ML_BLOCKEVERYTHING_RAY | ML_BLOCKHITSCAN_RAY, nullptr, results, TRACE_NoSky | TRACE_Impact)
					? 1
					: 0;
			}
		}
		return hits;
	};
	traceAll();
	const size_t before = OperatorNewCalls();
	int hits = 0;
	for (auto _ : state)
	{
		hits = traceAll();
		benchmark::ClobberMemory();
	}
	const double rays = double(state.iterations()) * double(spots.size() * Directions);
	state.counters["allocations"] = double(OperatorNewCalls() - before) / rays;
	state.counters["rays"] = double(spots.size() * Directions);
	state.counters["hits"] = hits;
	state.counters["us_per_ray"] = benchmark::Counter(rays * 1e-6,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TraceFreedoomMap01)->Unit(benchmark::kMillisecond);

void BM_HitscanBurstFreedoomMap01(benchmark::State& state)
{
	FLevelLocals* level = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (level == nullptr) return;
	const std::vector<DVector2> spots = Spots(*level);
	AActor* shooter = Shooter(level);
	const auto burstAll = [&] {
		for (const DVector2& spot : spots)
		{
			MoveTo(shooter, spot);
			for (int p = 0; p < Pellets; p++)
			{
				const DAngle angle = DAngle::fromDeg(p * (360. / Pellets));
				benchmark::DoNotOptimize(P_LineAttack(shooter, angle, RayLength, DAngle::fromDeg(0.), 5, NAME_Hitscan,
					static_cast<PClassActor*>(nullptr)));
			}
		}
	};
	burstAll();
	for (auto _ : state)
	{
		burstAll();
		benchmark::ClobberMemory();
	}
	const double bursts = double(state.iterations()) * double(spots.size());
	state.counters["us_per_burst"] = benchmark::Counter(bursts * 1e-6,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HitscanBurstFreedoomMap01)->Unit(benchmark::kMillisecond);

void BM_AimFreedoomMap01(benchmark::State& state)
{
	FLevelLocals* level = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (level == nullptr) return;
	const std::vector<DVector2> spots = Spots(*level);
	AActor* shooter = Shooter(level);
	const auto aimAll = [&] {
		for (const DVector2& spot : spots)
		{
			MoveTo(shooter, spot);
			for (int d = 0; d < Directions; d++)
			{
				benchmark::DoNotOptimize(P_AimLineAttack(shooter, DAngle::fromDeg(d * (360. / Directions)), 1024));
			}
		}
	};
	aimAll();
	for (auto _ : state)
	{
		aimAll();
		benchmark::ClobberMemory();
	}
	const double aims = double(state.iterations()) * double(spots.size() * Directions);
	state.counters["us_per_aim"] = benchmark::Counter(aims * 1e-6,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AimFreedoomMap01)->Unit(benchmark::kMillisecond);

} // namespace
