#pragma once
// The main run loop: the one place where the application's deferred work,
// timers and descriptor callbacks run, all on the main thread, which the
// engine shares. The engine turns it from its input pump and from its
// blocking waits; until the engine runs, the launcher turns it.
//
// Only post() may be called from another thread (a worker hands its results
// over that way). Everything else, and every task, timer action and watch
// callback, belongs to the thread that first turned or scheduled on the loop.
//
// Timers, and watches of descriptors, stay scheduled until invalidated (a
// one-shot timer also until it fired): the loop holds them, the caller's
// handle only names them. An action that must not keep its owner alive holds
// a std::weak_ptr to it, and does nothing once the owner is gone.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runloop/clock.h"

class RunLoop;

class Timer
{
public:
	using Action = std::function<void(Timer&)>;

	// Stops the timer for good; its action is released at once.
	void invalidate();
	bool isValid() const { return valid; }
	// Runs the action now, outside the schedule: a repeating timer keeps its
	// next fire date, a one-shot timer is done afterwards.
	void fire();
	bool repeats() const { return repeating; }
	TimeInterval interval() const { return ToSeconds(period); }
	Clock::TimePoint fireDate() const { return nextFire; }

private:
	friend class RunLoop;
	Timer(Clock::TimePoint fireDate, Clock::Duration period, bool repeating, Action action, uint64_t order)
		: nextFire(fireDate), period(period), repeating(repeating), action(std::move(action)), order(order)
	{
	}

	Clock::TimePoint nextFire;
	Clock::Duration period;
	bool repeating;
	bool valid = true;
	Action action;
	uint64_t order;
};

// A descriptor the loop waits on; the callback gets the poll result bits
// (POLLIN, POLLOUT, POLLHUP, POLLERR ...). A descriptor that stays ready is
// reported on every pass until its owner reads it, changes the events or
// invalidates the watch.
class FileWatch
{
public:
	using Callback = std::function<void(FileWatch&, short readyEvents)>;

	int descriptor() const { return fd; }
	short events() const { return wanted; }
	void setEvents(short events) { wanted = events; }
	void invalidate();
	bool isValid() const { return valid; }

private:
	friend class RunLoop;
	FileWatch(int fd, short events, Callback callback) : fd(fd), wanted(events), callback(std::move(callback)) {}

	int fd;
	short wanted;
	bool valid = true;
	Callback callback;
};

class RunLoop
{
public:
	using Task = std::function<void()>;

	explicit RunLoop(Clock& clock);
	~RunLoop();
	RunLoop(const RunLoop&) = delete;
	RunLoop& operator=(const RunLoop&) = delete;

	// The process's main loop, on the steady clock.
	static RunLoop& main();

	Clock& clock() const { return time; }

	// Queues a task for the next pass. Tasks run in the order they were
	// posted; tasks of different threads interleave as their posts did. The
	// only call that is safe from any thread.
	void post(Task task);
	// Runs the task once, delay seconds from now.
	void postAfter(TimeInterval delay, Task task);
	// A timer whose first firing is interval seconds from now; a repeating
	// one fires again every interval after that, skipping the firings a late
	// pass missed rather than catching up on them. A repeating interval
	// below 0.1 ms counts as 0.1 ms.
	std::shared_ptr<Timer> scheduleTimer(TimeInterval interval, bool repeats, Timer::Action action);
	// Waits on the descriptor for the events (POLLIN, POLLOUT).
	std::shared_ptr<FileWatch> addWatch(int fd, short events, FileWatch::Callback callback);

	// One pass: runs the queued tasks and the due timers, then waits on the
	// watched descriptors until the next timer is due, something is posted or
	// maxWait seconds after the call have passed, whichever comes first, and
	// then handles what came in. A pass that finds work still queued does not
	// wait. Returns whether anything ran.
	bool runOnce(TimeInterval maxWait);

	// Work the loop holds: queued tasks, valid timers and watches.
	size_t queuedTaskCount() const;
	size_t timerCount() const;
	size_t watchCount() const;

private:
	void drainWakeUps();
	bool runQueuedTasks();
	bool runDueTimers();
	void dropInvalid();
	void claimThread();

	Clock& time;
	// Written by other threads' posts; read when a wait may end.
	int wakeDescriptor = -1;
	mutable std::mutex queueLock;
	std::deque<Task> queue;
	std::vector<std::shared_ptr<Timer>> timers;
	std::vector<std::shared_ptr<FileWatch>> watches;
	uint64_t timerOrder = 0;
	std::atomic<std::thread::id> owner{};
};
