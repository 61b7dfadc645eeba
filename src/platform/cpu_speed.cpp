#include "platform/cpu_speed.h"

#include "utility/cycle_timer.h"

void CalculateCPUSpeed()
{
	// CLOCK_MONOTONIC is read in nanoseconds whatever its resolution, so the
	// counter runs at 10^9 counts per second.
	constexpr double CountsPerSecond = 1e9;
	SecondsPerCycle = 1.0 / CountsPerSecond;
	MillisecondsPerCycle = 1000.0 / CountsPerSecond;
	PerfAvailable = true;
}
