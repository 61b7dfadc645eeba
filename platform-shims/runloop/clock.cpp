#include "runloop/clock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace
{

constexpr TimeInterval LongestInterval = 1e9;

}

Clock::Duration ToDuration(TimeInterval seconds)
{
	if (!std::isfinite(seconds) || seconds <= 0)
		return Clock::Duration::zero();
	if (seconds > LongestInterval)
		seconds = LongestInterval;
	return Clock::Duration(std::llround(seconds * 1e9));
}

TimeInterval ToSeconds(Clock::Duration duration)
{
	return std::chrono::duration<double>(duration).count();
}

Clock::TimePoint SteadyClock::now() const
{
	return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

int SteadyClock::wait(pollfd* descriptors, size_t count, Duration timeout)
{
	// ppoll rather than poll: poll counts whole milliseconds and rounds a
	// 10 ms wait up past the next tick of a caller that measures it.
	const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
	const timespec limit{time_t(seconds.count()), long((timeout - seconds).count())};
	const int ready = ppoll(descriptors, nfds_t(count), &limit, nullptr);
	return ready < 0 ? 0 : ready;
}

SteadyClock& SteadyClock::shared()
{
	static SteadyClock clock;
	return clock;
}

int FakeClock::wait(pollfd* descriptors, size_t count, Duration timeout)
{
	const int ready = count == 0 ? 0 : poll(descriptors, nfds_t(count), 0);
	if (ready > 0)
		return ready;
	current += timeout;
	return 0;
}

void FakeClock::advance(TimeInterval seconds)
{
	current += ToDuration(seconds);
}

TimeInterval FakeClock::elapsed() const
{
	return ToSeconds(current.time_since_epoch());
}
