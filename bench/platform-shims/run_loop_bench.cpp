// The main run loop's waits on the steady clock. Each benchmark's time is
// the measured figure itself (manual time): the length of an idle pass, of
// a pass over 1,000 queued tasks, and how late a 10 ms timer fires. Targets:
// idle 10 ms +- 2 ms, 1,000 tasks within 11 ms, lateness at most 5 ms on an
// idle machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "runloop/run_loop.h"

namespace
{

using Steady = std::chrono::steady_clock;

double Largest(const std::vector<double>& values)
{
	return *std::max_element(values.begin(), values.end());
}

double Seconds(Steady::duration duration)
{
	return std::chrono::duration<double>(duration).count();
}

void IdlePass(benchmark::State& state)
{
	RunLoop loop(SteadyClock::shared());
	for (auto _ : state)
	{
		const auto start = Steady::now();
		loop.runOnce(0.010);
		state.SetIterationTime(Seconds(Steady::now() - start));
	}
}
BENCHMARK(IdlePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ComputeStatistics(
	"max", Largest);

void ThousandQueuedTasks(benchmark::State& state)
{
	RunLoop loop(SteadyClock::shared());
	int ran = 0;
	for (auto _ : state)
	{
		for (int task = 0; task < 1000; task++)
			loop.post([&ran] { ran++; });
		const auto start = Steady::now();
		loop.runOnce(0.010);
		state.SetIterationTime(Seconds(Steady::now() - start));
	}
	if (ran != 1000 * int(state.iterations()))
		state.SkipWithError("a pass left queued tasks behind");
}
BENCHMARK(ThousandQueuedTasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ComputeStatistics(
	"max", Largest);

void TimerLateness(benchmark::State& state)
{
	RunLoop loop(SteadyClock::shared());
	for (auto _ : state)
	{
		const auto due = Steady::now() + std::chrono::milliseconds(10);
		Steady::time_point fired{};
		loop.postAfter(0.010, [&fired] { fired = Steady::now(); });
		while (fired == Steady::time_point{})
			loop.runOnce(1.0);
		state.SetIterationTime(Seconds(fired - due));
	}
}
BENCHMARK(TimerLateness)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ComputeStatistics(
	"max", Largest);

}
