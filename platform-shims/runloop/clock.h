#pragma once
// The time the run loop schedules by, and the wait between its passes. The
// real clock is steady, so a change of the wall clock moves no timer. A test
// puts in a fake whose waits move its time on at once: a 15 s timer can be
// watched firing three times without waiting 45 s.

#include <chrono>
#include <cstddef>

#include <poll.h>

// Seconds, as the application's callers count delays and intervals.
using TimeInterval = double;

class Clock
{
public:
	using Duration = std::chrono::nanoseconds;
	using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

	virtual ~Clock() = default;
	virtual TimePoint now() const = 0;
	// Waits until one of the descriptors is ready or the timeout has passed.
	// Returns the number of ready descriptors (their revents filled in), or 0
	// when the time ran out or a signal cut the wait short.
	virtual int wait(pollfd* descriptors, size_t count, Duration timeout) = 0;
};

class SteadyClock final : public Clock
{
public:
	TimePoint now() const override;
	int wait(pollfd* descriptors, size_t count, Duration timeout) override;

	static SteadyClock& shared();
};

// Starts at zero and moves only when told to or when waited on. A wait never
// blocks: descriptors that are ready already are answered at once, and
// otherwise the whole timeout passes on this clock.
class FakeClock final : public Clock
{
public:
	TimePoint now() const override { return current; }
	int wait(pollfd* descriptors, size_t count, Duration timeout) override;

	void advance(Duration duration) { current += duration; }
	void advance(TimeInterval seconds);
	// Seconds since the clock's start.
	TimeInterval elapsed() const;

private:
	TimePoint current{};
};

// A number of seconds as a duration. A negative or non-finite number is no
// time at all, and one beyond about 30 years is cut there, so that no caller's
// arithmetic on time points can overflow.
Clock::Duration ToDuration(TimeInterval seconds);
TimeInterval ToSeconds(Clock::Duration duration);
