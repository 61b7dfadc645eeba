#include "platform/time.h"

#include <chrono>
#include <cmath>

namespace
{
using Clock = std::chrono::steady_clock;

// The game-clock speed setting comes with the tic timer; until then time
// runs at its real pace.
constexpr double ClockSpeed = 1.0;

// Milliseconds since the time base at the start of the current frame.
double FrameTime = 0;

Clock::time_point TimeBase()
{
	static const Clock::time_point base = Clock::now();
	return base;
}
}

uint64_t I_msTime()
{
	const Clock::time_point base = TimeBase();
	const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - base);
	return uint64_t(double(elapsed.count()) * ClockSpeed / 1000.0);
}

double I_msTimeF()
{
	const Clock::time_point base = TimeBase();
	const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - base);
	return double(elapsed.count()) * ClockSpeed / 1000000.0;
}

void I_SetFrameTime()
{
	FrameTime = I_msTimeF();
}

double I_GetTimeFrac(int ticRate)
{
	if (ticRate <= 0)
	{
		return 1;
	}
	const double tics = FrameTime * ticRate / 1000;
	return tics - std::floor(tics);
}
