#include "i_time.h"

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

// The game-clock speed setting comes with the tic timer; until then time
// runs at its real pace.
constexpr double ClockSpeed = 1.0;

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
