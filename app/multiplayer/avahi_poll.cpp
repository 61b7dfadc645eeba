#include "multiplayer/avahi_poll.h"

#include <sys/time.h>

#include "runloop/run_loop.h"

// Avahi declares these only by name; each loop's poll defines its own.
struct AvahiWatch
{
	std::shared_ptr<FileWatch> watch;
	AvahiWatchCallback callback;
	void* userdata;
	// What the callback being run was told, for watch_get_events.
	AvahiWatchEvent happened;
};

struct AvahiTimeout
{
	RunLoop* loop;
	std::shared_ptr<Timer> timer;
	AvahiTimeoutCallback callback;
	void* userdata;
};

namespace
{

RunLoop& LoopOf(const AvahiPoll* api)
{
	return *static_cast<RunLoop*>(api->userdata);
}

AvahiWatch* WatchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void* userdata)
{
	auto* avahiWatch = new AvahiWatch{nullptr, callback, userdata, AvahiWatchEvent(0)};
	// The callback may free this watch: nothing touches it afterwards.
	avahiWatch->watch = LoopOf(api).addWatch(fd, short(event), [avahiWatch](FileWatch& watch, short ready) {
		avahiWatch->happened = AvahiWatchEvent(ready);
		avahiWatch->callback(avahiWatch, watch.descriptor(), AvahiWatchEvent(ready), avahiWatch->userdata);
	});
	return avahiWatch;
}

void WatchUpdate(AvahiWatch* avahiWatch, AvahiWatchEvent event)
{
	avahiWatch->watch->setEvents(short(event));
}

AvahiWatchEvent WatchGetEvents(AvahiWatch* avahiWatch)
{
	return avahiWatch->happened;
}

void WatchFree(AvahiWatch* avahiWatch)
{
	avahiWatch->watch->invalidate();
	delete avahiWatch;
}

// Avahi gives a moment of the wall clock; the run loop counts from now.
TimeInterval SecondsUntil(const timeval& when)
{
	timeval now = {};
	gettimeofday(&now, nullptr);
	return double(when.tv_sec - now.tv_sec) + double(when.tv_usec - now.tv_usec) / 1e6;
}

void TimeoutUpdate(AvahiTimeout* timeout, const timeval* when)
{
	if (timeout->timer != nullptr)
		timeout->timer->invalidate();
	timeout->timer = nullptr;
	if (when == nullptr)
		return;
	// The callback may update or free this timeout: nothing touches it
	// afterwards.
	timeout->timer = timeout->loop->scheduleTimer(SecondsUntil(*when), false,
		[timeout](Timer&) { timeout->callback(timeout, timeout->userdata); });
}

AvahiTimeout* TimeoutNew(const AvahiPoll* api, const timeval* when, AvahiTimeoutCallback callback, void* userdata)
{
	auto* timeout = new AvahiTimeout{&LoopOf(api), nullptr, callback, userdata};
	TimeoutUpdate(timeout, when);
	return timeout;
}

void TimeoutFree(AvahiTimeout* timeout)
{
	if (timeout->timer != nullptr)
		timeout->timer->invalidate();
	delete timeout;
}

}

RunLoopAvahiPoll::RunLoopAvahiPoll(RunLoop& loop) : runLoop(loop)
{
	table.userdata = &runLoop;
	table.watch_new = WatchNew;
	table.watch_update = WatchUpdate;
	table.watch_get_events = WatchGetEvents;
	table.watch_free = WatchFree;
	table.timeout_new = TimeoutNew;
	table.timeout_update = TimeoutUpdate;
	table.timeout_free = TimeoutFree;
}
