// Sector movers and light effects ticking together: 1,000 floors and 1,000
// ceilings moving on rooms with no things in them, and 500 light effects,
// must take at most 1 ms per tic ("mean_ms"; "worst_ms" the slowest tic).
// A stasis restart of crushers or of lifts looks through 20,000 thinkers in
// at most 0.5 ms, and a lightning tic over 65,536 sectors takes at most
// 0.5 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/types.h"
#include "simulation/specials/effects/light_effects.h"
#include "simulation/specials/effects/lightning.h"
#include "simulation/specials/movers/ceilings.h"
#include "simulation/specials/movers/floors.h"
#include "simulation/specials/movers/platforms.h"
#include "textures/palette.h"
#include "../../tests/support/level_builder.h"

namespace
{

void StartRegistry()
{
	static bool started = false;
	if (started) return;
	started = true;
	PClass::StaticInit();
	PType::StaticInit();
}

// count rooms of 64 by 64 side by side, floor 0 and ceiling 4096, so that
// no mover arrives during the run.
std::unique_ptr<testsupport::LevelBuilder> Rooms(int count)
{
	auto builder = std::make_unique<testsupport::LevelBuilder>();
	for (int i = 0; i < count; i++)
	{
		builder->AddSector(0, 4096);
		const double x = (i % 100) * 64.;
		const double y = (i / 100) * 64.;
		builder->Box(x, y, x + 64, y + 64, i);
	}
	builder->Finish();
	FLevelLocals& level = builder->level;
	for (unsigned i = 0; i < level.sectors.Size(); i++)
	{
		sector_t& sector = level.sectors[i];
		sector.lightlevel = int16_t(96 + i % 128);
		sector.centerspot = DVector2((i % 100) * 64. + 32, (i / 100) * 64. + 32);
	}
	::Level = &level;
	return builder;
}

void BM_MoversAndLights(benchmark::State& state)
{
	StartRegistry();
	std::vector<double> tics;
	for (auto _ : state)
	{
		state.PauseTiming();
		auto builder = Rooms(2500);
		FLevelLocals* level = &builder->level;
		for (int i = 0; i < 1000; i++)
		{
			CreateFloor(level, &level->sectors[unsigned(i)], DFloor::floorRaiseByValue, nullptr, 0.5, 2048, -1, 0,
				false, false);
		}
		for (int i = 1000; i < 2000; i++)
		{
			CreateCeiling(level, &level->sectors[unsigned(i)], DCeiling::CrushAndRaise, nullptr, i, 1, 1, 8, 10, 0, 0,
				DCeiling::DoomCrush);
		}
		for (int i = 2000; i < 2500; i++)
		{
			sector_t* sector = &level->sectors[unsigned(i)];
			switch (i % 4)
			{
			case 0: SpawnLevelThinker<DStrobe>(level, STAT_LIGHT, sector, 5, 15, false); break;
			case 1: SpawnLevelThinker<DGlow>(level, STAT_LIGHT, sector); break;
			case 2: SpawnLevelThinker<DFireFlicker>(level, STAT_LIGHT, sector); break;
			default: SpawnLevelThinker<DGlow2>(level, STAT_LIGHT, sector, 200, 40, 30, false); break;
			}
		}
		tics.clear();
		state.ResumeTiming();
		for (int tic = 0; tic < 350; tic++)
		{
			const auto start = std::chrono::steady_clock::now();
			level->Thinkers.RunThinkers(level);
			const auto end = std::chrono::steady_clock::now();
			tics.push_back(std::chrono::duration<double, std::milli>(end - start).count());
		}
		state.PauseTiming();
		level->Thinkers.DestroyAllThinkers(false);
		::Level = nullptr;
		builder.reset();
		state.ResumeTiming();
	}
	double sum = 0;
	for (double t : tics) sum += t;
	state.counters["mean_ms"] = sum / double(tics.size());
	state.counters["worst_ms"] = *std::max_element(tics.begin(), tics.end());
}

void BM_ActivateInStasisCeiling(benchmark::State& state)
{
	StartRegistry();
	auto builder = Rooms(2500);
	FLevelLocals* level = &builder->level;
	// 2,500 crushers resting in stasis among 17,500 light effects.
	for (int i = 0; i < 2500; i++)
	{
		sector_t* sector = &level->sectors[unsigned(i)];
		CreateCeiling(level, sector, DCeiling::CrushAndRaise, nullptr, 1 + i % 50, 1, 1, 8, 10, 0, 0, DCeiling::DoomCrush);
		for (int j = 0; j < 7; j++) SpawnLevelThinker<DGlow>(level, STAT_LIGHT, sector);
	}
	EV_CeilingCrushStop(level, 7, false);
	for (auto _ : state)
	{
		ActivateInStasisCeiling(level, 7);
		state.PauseTiming();
		EV_CeilingCrushStop(level, 7, false);
		state.ResumeTiming();
	}
	level->Thinkers.DestroyAllThinkers(false);
	::Level = nullptr;
}

void BM_ActivateInStasisPlat(benchmark::State& state)
{
	StartRegistry();
	auto builder = Rooms(2500);
	FLevelLocals* level = &builder->level;
	// 2,500 perpetual lifts resting in stasis among 17,500 light effects.
	for (int i = 0; i < 2500; i++)
	{
		sector_t* sector = &level->sectors[unsigned(i)];
		DPlat* lift = CreateMover<DPlat>(sector);
		lift->m_Type = DPlat::platPerpetualRaise;
		lift->m_Tag = 1 + i % 50;
		lift->m_Status = DPlat::up;
		lift->Stop();
		for (int j = 0; j < 7; j++) SpawnLevelThinker<DGlow>(level, STAT_LIGHT, sector);
	}
	for (auto _ : state)
	{
		ActivateInStasisPlat(level, 7);
		state.PauseTiming();
		EV_StopPlat(level, 7, false);
		state.ResumeTiming();
	}
	level->Thinkers.DestroyAllThinkers(false);
	::Level = nullptr;
}

void BM_LightningFlashTic(benchmark::State& state)
{
	StartRegistry();
	FLevelLocals level;
	level.sectors.Resize(65536);
	skyflatnum = FTextureID(777);
	for (unsigned i = 0; i < level.sectors.Size(); i++)
	{
		sector_t& sector = level.sectors[i];
		sector.Level = &level;
		sector.sectornum = int(i);
		sector.lightlevel = int16_t(64 + i % 128);
		if (i % 2 == 0) sector.SetTexture(sector_t::ceiling, skyflatnum);
	}
	::Level = &level;
	auto* lightning = SpawnLevelThinker<DLightningThinker>(&level, STAT_LIGHTNING);
	// Argument 0: the tic that starts a flash; 1: a tic of the running
	// flash, in which every lit sector darkens.
	const bool running = state.range(0) != 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		lightning->next = 0;
		lightning->count = 0;
		if (running) lightning->Tick();
		state.ResumeTiming();
		lightning->Tick();
	}
	level.Thinkers.DestroyAllThinkers(false);
	::Level = nullptr;
}

}

BENCHMARK(BM_MoversAndLights)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivateInStasisCeiling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivateInStasisPlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightningFlashTic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
