// Particles and dynamic lights over freedoom2's MAP01: a tic of moving
// particles (4000, the default pool, and 65535, the largest), the frame's
// per-subsector lists of the largest pool, and a tic of 128 lights of radius
// 256 following actors that sway by a unit. "allocs_per_tic" counts the
// heap allocations of one light tic once the lights have settled.

#include <benchmark/benchmark.h>

#include <vector>

#include "console/cvars.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/world_links.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "allocation_count.h"
#include "freedoom_level.h"
#include "level/particles.h"

namespace
{

// A fixed spread of particles over the map's open spots, drifting slowly so
// that they change subsectors now and then.
FLevelLocals* FillParticles(benchmark::State& state, int count)
{
	FLevelLocals* level = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (level == nullptr) return nullptr;
	const std::vector<DVector2> spots = RoomySpots(*level);
	r_maxparticles = count;
	P_InitParticles(level);
	P_InitEffects();
	uint32_t seed = 12345;
	for (int i = 0; i < count; i++)
	{
		seed = seed * 1664525 + 1013904223;
		const DVector2& spot = spots[(seed >> 8) % spots.size()];
		const double drift = double(int(seed % 7) - 3) / 8;
		P_SpawnParticle(level, { spot.X, spot.Y, 32 }, { drift, -drift, 0 }, { 0, 0, 0 }, 0xFFAA00, 1.0, 1 << 30, 2, 0,
			0);
	}
	return level;
}

void BM_ThinkParticles(benchmark::State& state)
{
	FLevelLocals* level = FillParticles(state, int(state.range(0)));
	if (level == nullptr) return;
	for (auto _ : state)
	{
		P_ThinkParticles(level);
	}
	P_ClearParticles(level);
	r_maxparticles = 4000;
}
BENCHMARK(BM_ThinkParticles)->Arg(4000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_FindParticleSubsectors(benchmark::State& state)
{
	FLevelLocals* level = FillParticles(state, 65535);
	if (level == nullptr) return;
	for (auto _ : state)
	{
		P_FindParticleSubsectors(level);
		benchmark::DoNotOptimize(level->ParticleSubsectorHeads.Data());
	}
	P_ClearParticles(level);
	r_maxparticles = 4000;
}
BENCHMARK(BM_FindParticleSubsectors)->Unit(benchmark::kMillisecond);

void BM_MovingLights(benchmark::State& state)
{
	FLevelLocals* level = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (level == nullptr) return;
	const std::vector<DVector2> spots = RoomySpots(*level);
	int args[5] = { 255, 200, 120, 128, 0 };
	std::vector<AActor*> holders;
	for (int i = 0; i < 128; i++)
	{
		const DVector2& spot = spots[size_t(i) * spots.size() / 128];
		auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		mobj->Level = level;
		mobj->pos = TVector3<double>(spot.X, spot.Y, 0);
		mobj->radius = 20;
		mobj->Height = 56;
		mobj->renderradius = -1;
		mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		mobj->LinkToWorld(nullptr);
		P_FindFloorCeiling(mobj, 0);
		mobj->pos.Z = mobj->floorz;
		FDynamicLight* light = FDynamicLight::Create(level, mobj);
		light->argsRef = args;
		light->Activate();
		light->UpdateLocation();
		holders.push_back(mobj);
	}
	auto tic = [&](int step) {
		for (AActor* mobj : holders) mobj->pos.X += (step & 1) ? 1 : -1;
		for (FDynamicLight* light = level->lights; light != nullptr;)
		{
			FDynamicLight* next = light->nextLight;
			light->Tick();
			light = next;
		}
	};
	// Two swings first, so that every light has its nodes for both places.
	for (int step = 0; step < 4; step++) tic(step);
	const size_t allocationsBefore = OperatorNewCalls();
	int step = 0;
	for (auto _ : state)
	{
		tic(step++);
	}
	state.counters["allocs_per_tic"] = double(OperatorNewCalls() - allocationsBefore) / double(step > 0 ? step : 1);
	while (level->lights != nullptr)
	{
		level->lights->UnlinkLight();
		level->lights->ReleaseLight();
	}
	for (AActor* mobj : holders) mobj->UnlinkFromWorld(nullptr);
}
BENCHMARK(BM_MovingLights)->Unit(benchmark::kMillisecond);

} // namespace
