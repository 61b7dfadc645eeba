// The event ring's cost per posted event, and the processor time the tic
// wait spends while the engine idles at 35 tics a second.
#include <benchmark/benchmark.h>

#include <ctime>
#include <malloc.h>

#include "game/flow/event_processing.h"
#include "platform/event_queue.h"
#include "utility/clock.h"

namespace
{

// Target: under 1 microsecond per posted event, no allocation.
void PostAndDrain(benchmark::State& state)
{
	D_ClearEvents();
	event_t event;
	event.type = EV_KeyDown;
	const size_t heapBefore = mallinfo2().uordblks;
	for (auto _ : state)
	{
		for (int i = 0; i < 64; i++)
		{
			event.data1 = int16_t(1 + i);
			D_PostEvent(&event);
		}
		D_ProcessEvents();
	}
	const size_t heapAfter = mallinfo2().uordblks;
	state.SetItemsProcessed(state.iterations() * 64);
	state.counters["ns_per_post"] = benchmark::Counter(double(state.iterations()) * 64,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.counters["heap_growth_bytes"] = double(heapAfter - heapBefore);
}
BENCHMARK(PostAndDrain);

double ProcessorSeconds()
{
	timespec now;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Target: at most 10% of one core while waiting for tics.
void IdleAtTicRate(benchmark::State& state)
{
	I_ResetClock();
	I_InitTime();
	I_SetFrameTime();
	double busy = 0;
	double elapsed = 0;
	for (auto _ : state)
	{
		const double cpuStart = ProcessorSeconds();
		const double wallStart = WallSeconds();
		int tic = I_GetTime(35);
		for (int i = 0; i < 35; i++)
		{
			tic = I_WaitForTic(tic, 35);
		}
		busy += ProcessorSeconds() - cpuStart;
		elapsed += WallSeconds() - wallStart;
	}
	state.counters["core_share_percent"] = elapsed > 0 ? 100 * busy / elapsed : 0;
}
BENCHMARK(IdleAtTicRate)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}
