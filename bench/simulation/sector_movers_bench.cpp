// Sector movers and light effects ticking together: 1,000 floors and 1,000
// ceilings moving on rooms with no things in them, 500 light effects and
// 200 scrollers, must take at most 1 ms per tic ("mean_ms"; "worst_ms" the
// slowest tic). A stasis restart of crushers or of lifts, a wind change and
// a scroller change each look through 20,000 thinkers in at most 0.5 ms,
// and a lightning tic over 65,536 sectors takes at most 0.5 ms.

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
#include "simulation/specials/effects/pushers.h"
#include "simulation/specials/effects/scrollers.h"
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
	for (unsigned i = 0; i < level.sectors.Size(); i++) level.tagManager.AddSectorTag(int(i), 1 + int(i % 50));
	level.tagManager.HashTags();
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
		// Floor and ceiling texture scrollers, and conveyor floors.
		for (int i = 2300; i < 2500; i++)
		{
			const EScroll kind = i % 3 == 0 ? EScroll::sc_floor : i % 3 == 1 ? EScroll::sc_ceiling : EScroll::sc_carry;
			SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, kind, 1., 0.5, nullptr, &level->sectors[unsigned(i)],
				nullptr, 0, scw_all, 15);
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

// 2,500 rooms, each with one wind pusher, one floor scroller and six light
// effects: 20,000 thinkers.
std::unique_ptr<testsupport::LevelBuilder> PushedAndScrolledRooms()
{
	auto builder = Rooms(2500);
	FLevelLocals* level = &builder->level;
	for (int i = 0; i < 2500; i++)
	{
		sector_t* sector = &level->sectors[unsigned(i)];
		SpawnLevelThinker<DPusher>(level, STAT_PUSHER, DPusher::p_wind, nullptr, 10, 0, nullptr, i);
		SpawnLevelThinker<DScroller>(level, STAT_SCROLLER, EScroll::sc_floor, 1., 0., nullptr, sector, nullptr, 0,
			scw_all, 15);
		for (int j = 0; j < 6; j++) SpawnLevelThinker<DGlow>(level, STAT_LIGHT, sector);
	}
	return builder;
}

void BM_AdjustPusher(benchmark::State& state)
{
	StartRegistry();
	auto builder = PushedAndScrolledRooms();
	FLevelLocals* level = &builder->level;
	int magnitude = 0;
	for (auto _ : state) AdjustPusher(level, 7, ++magnitude & 127, 64, true);
	level->Thinkers.DestroyAllThinkers(false);
	::Level = nullptr;
}

void BM_SetScroller(benchmark::State& state)
{
	StartRegistry();
	auto builder = PushedAndScrolledRooms();
	FLevelLocals* level = &builder->level;
	double rate = 0;
	for (auto _ : state) SetScroller(level, 7, EScroll::sc_floor, rate += 1, 0);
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
BENCHMARK(BM_AdjustPusher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetScroller)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightningFlashTic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
