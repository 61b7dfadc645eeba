// The actor tick over a crowded arena: 5000 actors walking, sliding, falling,
// swimming and floating over slopes, ice, water, a 3D floor and a linked
// portal for a minute of game time. "mean_ms" and "worst_ms" are the mean
// and the slowest of the 2100 tics. The arena of the tick test is run too:
// "arena_hash_matches" is 1 when this optimised build computes the bits the
// sanitized test build does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "world/actor.h"
#include "utility/random.h"
// The test support's arena (header only).
#include "../../tests/support/movement_arena.h"
#include "walker_class.h"

namespace
{

// The arena hash of the tick test (tests/simulation/actors/world_arena_test.cpp).
constexpr uint64_t ArenaHash = 0xef875e55a216a97d;

PClassActor* ArenaWalkerClass()
{
	static FState loop;
	static PClassActor* walker = BenchWalkerClass("Walker", loop);
	return walker;
}

void BM_ActorTickArena(benchmark::State& state)
{
	PClassActor* walker = ArenaWalkerClass();
	std::vector<double> tics;
	for (auto _ : state)
	{
		rngseed = 0;
		FRandom::StaticClearRandom();
		auto arena = std::make_unique<testsupport::MovementArena>(walker, 5000, 0xbe7c4);
		tics.clear();
		for (int tic = 0; tic < 2100; tic++)
		{
			const auto start = std::chrono::steady_clock::now();
			arena->Tic();
			const auto end = std::chrono::steady_clock::now();
			tics.push_back(std::chrono::duration<double, std::milli>(end - start).count());
		}
		benchmark::DoNotOptimize(arena->Hash());
		// The actors stay with the class registry's objects; the level goes.
		state.PauseTiming();
		for (AActor* mo : arena->actors)
		{
			if (!(mo->Flags & FlagDestroyed)) mo->Destroy();
		}
		state.ResumeTiming();
	}
	double sum = 0;
	for (double t : tics) sum += t;
	state.counters["mean_ms"] = tics.empty() ? 0 : sum / double(tics.size());
	state.counters["worst_ms"] = tics.empty() ? 0 : *std::max_element(tics.begin(), tics.end());
}
BENCHMARK(BM_ActorTickArena)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ActorTickArenaHash(benchmark::State& state)
{
	PClassActor* walker = ArenaWalkerClass();
	uint64_t hash = 0;
	for (auto _ : state)
	{
		rngseed = 0;
		FRandom::StaticClearRandom();
		testsupport::MovementArena arena(walker, 200, 0x5eed);
		for (int tic = 0; tic < 350; tic++) arena.Tic();
		hash = arena.Hash();
		for (AActor* mo : arena.actors)
		{
			if (!(mo->Flags & FlagDestroyed)) mo->Destroy();
		}
	}
	state.counters["arena_hash_matches"] = hash == ArenaHash ? 1 : 0;
}
BENCHMARK(BM_ActorTickArenaHash)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
