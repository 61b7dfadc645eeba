// The touch controls' roads into the engine. Targets: a button's key through
// the adapter into the event ring under 5 us per event, and one input pass's
// stick axes with both delta reads under 2 us, neither allocating; with the
// real clock, the aim deltas back at 0 between 10 and 20 ms after the last
// move (that benchmark's time is the measured delay itself).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/sound/allocation_count.h"
#include "controls/aim_controls_view.h"
#include "controls/input_holders.h"
#include "platform/app_bridge.h"
#include "platform/event_queue.h"
#include "platform/input_adapter.h"
#include "runloop/run_loop.h"
#include "views/window.h"

namespace
{

void Drain()
{
	event_t event;
	while (D_NextEvent(event))
	{
	}
}

void GameControlIntoTheRing(benchmark::State& state)
{
	D_ClearEvents();
	IOSUtils& adapter = IOSUtils::shared();
	// What the first post sets up once is not the road's cost.
	adapter.handleGameControl(7, true);
	adapter.handleGameControl(7, false);
	Drain();
	const long before = BenchAllocations;
	for (auto _ : state)
	{
		for (int call = 0; call < 100000; call++)
		{
			adapter.handleGameControl(7, (call & 1) == 0);
			if (call % 64 == 63)
				Drain();
		}
		Drain();
	}
	// Taken before the counters, which allocate themselves.
	const long allocations = BenchAllocations - before;
	state.SetItemsProcessed(state.iterations() * 100000);
	state.counters["time_per_event"] = benchmark::Counter(double(state.iterations()) * 100000,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.counters["allocations"] = double(allocations);
	if (D_DroppedEventCount() != 0)
		state.SkipWithError("the ring overflowed");
}
BENCHMARK(GameControlIntoTheRing)->Unit(benchmark::kMillisecond)->Repetitions(5);

void StickAndDeltasOfOnePass(benchmark::State& state)
{
	D_ClearEvents();
	JoystickInputHolder& stick = JoystickInputHolder::shared();
	MouseInputHolder::shared().deltaX = 3;
	MouseInputHolder::shared().gyroDeltaY = -2;
	float axes[5] = {};
	int dx = 0, dy = 0, sum = 0;
	int pass = 0;
	const long before = BenchAllocations;
	for (auto _ : state)
	{
		// The stick turns a sector every pass, so the direction keys change.
		const float angle = float(pass % 8) * 0.785398f;
		stick.axisX = std::cos(angle);
		stick.axisY = std::sin(angle);
		IOS_HandleJoystickAxes(axes);
		IOS_GetMouseDeltas(&dx, &dy);
		sum += dx + dy;
		IOS_GetGyroDeltas(&dx, &dy);
		sum += dx + dy;
		if (++pass % 16 == 0)
			Drain();
	}
	const long allocations = BenchAllocations - before;
	benchmark::DoNotOptimize(sum);
	state.counters["allocations"] = double(allocations);
	stick = JoystickInputHolder();
	MouseInputHolder::shared() = MouseInputHolder();
	Drain();
}
BENCHMARK(StickAndDeltasOfOnePass)->Repetitions(5);

class ClearingDelegate final : public AimControlsDelegate
{
public:
	void aimControlsDidBeginTouch() override {}
	void aimControlsDidMove(float dx, float dy) override { MouseInputHolder::shared().setTouchAimDeltas(dx, dy, 1.4f); }
	void aimControlsDidTapOnce() override {}
	void aimControlsDidEndTouch() override { MouseInputHolder::shared().clearTouchAimDeltas(); }
	void aimControlsDidStopMoving() override { MouseInputHolder::shared().clearTouchAimDeltas(); }
};

double Largest(const std::vector<double>& values)
{
	return *std::max_element(values.begin(), values.end());
}

void AimDeltasBackToZero(benchmark::State& state)
{
	RunLoop& loop = RunLoop::main();
	auto window = std::make_shared<Window>(Rect(0, 0, 844, 390), SteadyClock::shared());
	auto aim = std::make_shared<AimControlsView>(Rect(422, 0, 422, 390), loop);
	auto delegate = std::make_shared<ClearingDelegate>();
	aim->setDelegate(delegate);
	window->addSubview(aim);
	Window::TouchId finger = 0;
	for (auto _ : state)
	{
		finger++;
		window->touchBegan(finger, {600, 100});
		window->touchMoved(finger, {610, 100});
		const auto moved = std::chrono::steady_clock::now();
		while (MouseInputHolder::shared().deltaX != 0)
			loop.runOnce(0.001);
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - moved).count());
		window->touchEnded(finger, {610, 100});
		// Lets the single-tap check of this touch run before the next one.
		loop.runOnce(0.25);
	}
}
BENCHMARK(AimDeltasBackToZero)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ComputeStatistics(
	"max", Largest);

}
