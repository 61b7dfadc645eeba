#pragma once
// The cycle timer: a signed 64-bit accumulator of the platform's monotonic
// counter, used where the engine times its own work (collector steps,
// thinkers, the VM). The counter is CLOCK_MONOTONIC in nanoseconds.

#include <cstdint>
#include <ctime>

// Converting factors of the counter; CalculateCPUSpeed sets them at start-up
// from the counter's frequency. They start out right for the nanosecond
// counter, so timings read before start-up are still meaningful.
extern double SecondsPerCycle;
extern double MillisecondsPerCycle;
// Set once CalculateCPUSpeed has read the counter's frequency.
extern bool PerfAvailable;

inline int64_t GetClockCycle()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class CycleTimer
{
public:
	void Reset() { Counter = 0; }
	// Clock and Unclock bracket a timed stretch; pairs accumulate.
	void Clock() { Counter -= GetClockCycle(); }
	void Unclock() { Counter += GetClockCycle(); }

	double Time() const { return double(Counter) * SecondsPerCycle; }
	double TimeMS() const { return double(Counter) * MillisecondsPerCycle; }
	int64_t GetRawCounter() const { return Counter; }

private:
	int64_t Counter = 0;
};

using cycle_t = CycleTimer;

// The render statistics' timers: they count only while glcycle_t::active is
// set, so a frame pays for its timing only while someone reads the figures.
class glcycle_t
{
public:
	static bool active;

	void Reset() { Counter = 0; }
	void Clock()
	{
		if (active) Counter -= GetClockCycle();
	}
	void Unclock()
	{
		if (active) Counter += GetClockCycle();
	}
	double TimeMS() const { return double(Counter) * MillisecondsPerCycle; }

private:
	int64_t Counter = 0;
};
