#include "runloop/run_loop.h"

#include <algorithm>
#include <cerrno>

#include <sys/eventfd.h>
#include <unistd.h>

#include "utility/checks.h"

namespace
{

// Below this a repeating timer would keep a pass busy without end.
constexpr Clock::Duration ShortestRepeat = std::chrono::microseconds(100);

// Runs a stored action without letting it destroy itself mid-call: the
// action may invalidate its own timer or watch, which releases the stored
// copy. It goes back only when nothing replaced or released it meanwhile.
template <typename Function, typename Owner, typename... Arguments>
void CallStored(Function& stored, const Owner& owner, Arguments&&... arguments)
{
	Function running = std::move(stored);
	stored = nullptr;
	running(std::forward<Arguments>(arguments)...);
	if (owner.isValid() && stored == nullptr)
		stored = std::move(running);
}

}

void Timer::invalidate()
{
	valid = false;
	action = nullptr;
}

void Timer::fire()
{
	if (!valid || action == nullptr)
		return;
	CallStored(action, *this, *this);
	if (!repeating)
		invalidate();
}

void FileWatch::invalidate()
{
	valid = false;
	callback = nullptr;
}

RunLoop::RunLoop(Clock& clock) : time(clock)
{
	wakeDescriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

RunLoop::~RunLoop()
{
	if (wakeDescriptor >= 0)
		close(wakeDescriptor);
}

RunLoop& RunLoop::main()
{
	static RunLoop loop(SteadyClock::shared());
	return loop;
}

void RunLoop::claimThread()
{
	// The loop belongs to the first thread that schedules on it or turns it;
	// a worker that only posts leaves it to the main thread.
	std::thread::id expected{};
	const std::thread::id self = std::this_thread::get_id();
	owner.compare_exchange_strong(expected, self);
	VELMOR_CHECK(owner.load() == self);
}

void RunLoop::post(Task task)
{
	{
		std::lock_guard<std::mutex> guard(queueLock);
		queue.push_back(std::move(task));
	}
	if (wakeDescriptor >= 0)
	{
		const uint64_t one = 1;
		// A full counter already wakes the loop; nothing is lost.
		[[maybe_unused]] const ssize_t written = write(wakeDescriptor, &one, sizeof one);
	}
}

void RunLoop::postAfter(TimeInterval delay, Task task)
{
	scheduleTimer(delay, false, [task = std::move(task)](Timer&) { task(); });
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(TimeInterval interval, bool repeats, Timer::Action action)
{
	claimThread();
	Clock::Duration period = ToDuration(interval);
	if (repeats && period < ShortestRepeat)
		period = ShortestRepeat;
	std::shared_ptr<Timer> timer(new Timer(time.now() + period, period, repeats, std::move(action), timerOrder++));
	timers.push_back(timer);
	return timer;
}

std::shared_ptr<FileWatch> RunLoop::addWatch(int fd, short events, FileWatch::Callback callback)
{
	claimThread();
	std::shared_ptr<FileWatch> watch(new FileWatch(fd, events, std::move(callback)));
	watches.push_back(watch);
	return watch;
}

void RunLoop::drainWakeUps()
{
	uint64_t count = 0;
	if (wakeDescriptor >= 0)
		[[maybe_unused]] const ssize_t drained = read(wakeDescriptor, &count, sizeof count);
}

bool RunLoop::runQueuedTasks()
{
	// Wake-ups of the posts about to run are spent first, so that the wait
	// after them ends only for what is posted later; a post that slips in
	// between only ends that wait early.
	drainWakeUps();
	// Only what was queued when the pass began: a task that posts another
	// leaves it for the next pass, so a pass always ends.
	std::deque<Task> batch;
	{
		std::lock_guard<std::mutex> guard(queueLock);
		batch.swap(queue);
	}
	for (Task& task : batch)
		task();
	return !batch.empty();
}

bool RunLoop::runDueTimers()
{
	const Clock::TimePoint now = time.now();
	std::vector<std::shared_ptr<Timer>> due;
	for (const auto& timer : timers)
	{
		if (timer->valid && timer->nextFire <= now)
			due.push_back(timer);
	}
	std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
		return a->nextFire != b->nextFire ? a->nextFire < b->nextFire : a->order < b->order;
	});
	for (const auto& timer : due)
	{
		// An earlier action of this pass may have stopped it.
		if (!timer->valid)
			continue;
		if (timer->repeating)
		{
			const auto missed = (now - timer->nextFire) / timer->period;
			timer->nextFire += timer->period * (missed + 1);
			CallStored(timer->action, *timer, *timer);
		}
		else
		{
			CallStored(timer->action, *timer, *timer);
			timer->invalidate();
		}
	}
	return !due.empty();
}

void RunLoop::dropInvalid()
{
	std::erase_if(timers, [](const auto& timer) { return !timer->valid; });
	std::erase_if(watches, [](const auto& watch) { return !watch->valid; });
}

bool RunLoop::runOnce(TimeInterval maxWait)
{
	claimThread();
	const Clock::TimePoint limit = time.now() + ToDuration(maxWait);
	bool ran = runQueuedTasks();
	ran |= runDueTimers();
	dropInvalid();

	Clock::TimePoint until = limit;
	for (const auto& timer : timers)
		until = std::min(until, timer->nextFire);
	if (queuedTaskCount() > 0)
		until = time.now();

	std::vector<pollfd> descriptors;
	std::vector<std::shared_ptr<FileWatch>> waiting;
	descriptors.reserve(watches.size() + 1);
	if (wakeDescriptor >= 0)
		descriptors.push_back({wakeDescriptor, POLLIN, 0});
	for (const auto& watch : watches)
	{
		descriptors.push_back({watch->fd, watch->wanted, 0});
		waiting.push_back(watch);
	}
	const Clock::Duration timeout = std::max(until - time.now(), Clock::Duration::zero());
	const int ready = time.wait(descriptors.data(), descriptors.size(), timeout);
	if (ready > 0)
	{
		size_t first = 0;
		if (wakeDescriptor >= 0)
			first = 1;
		for (size_t index = first; index < descriptors.size(); index++)
		{
			const short readyEvents = descriptors[index].revents;
			FileWatch& watch = *waiting[index - first];
			// A callback before this one may have stopped it.
			if (readyEvents == 0 || !watch.valid || watch.callback == nullptr)
				continue;
			CallStored(watch.callback, watch, watch, readyEvents);
			ran = true;
		}
	}
	ran |= runQueuedTasks();
	ran |= runDueTimers();
	dropInvalid();
	return ran;
}

size_t RunLoop::queuedTaskCount() const
{
	std::lock_guard<std::mutex> guard(queueLock);
	return queue.size();
}

size_t RunLoop::timerCount() const
{
	return size_t(std::count_if(timers.begin(), timers.end(), [](const auto& timer) { return timer->valid; }));
}

size_t RunLoop::watchCount() const
{
	return size_t(std::count_if(watches.begin(), watches.end(), [](const auto& watch) { return watch->valid; }));
}
