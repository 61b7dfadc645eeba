// Avahi's event-loop interface on the run loop: descriptors and timeouts
// call back from the loop's passes, and a callback may end its own watch.

#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "multiplayer/avahi_poll.h"
#include "runloop/run_loop.h"

namespace
{

struct Calls
{
	const AvahiPoll* api = nullptr;
	std::vector<std::string> said;
	bool freeInCallback = false;
};

TEST(AvahiPoll, WatchesAndTimeoutsRunFromTheLoop)
{
	FakeClock clock;
	RunLoop loop{clock};
	RunLoopAvahiPoll poll(loop);
	const AvahiPoll* api = poll.api();
	Calls calls;
	calls.api = api;

	int pipeEnds[2];
	ASSERT_EQ(pipe(pipeEnds), 0);
	AvahiWatch* watch = api->watch_new(api, pipeEnds[0], AVAHI_WATCH_IN,
		[](AvahiWatch* self, int fd, AvahiWatchEvent event, void* context) {
			auto* state = static_cast<Calls*>(context);
			char byte;
			EXPECT_EQ(read(fd, &byte, 1), 1);
			EXPECT_EQ(state->api->watch_get_events(self), event);
			state->said.push_back(std::string("read ") + byte);
			if (state->freeInCallback)
				state->api->watch_free(self);
		},
		&calls);
	loop.runOnce(0);
	EXPECT_TRUE(calls.said.empty());
	ASSERT_EQ(write(pipeEnds[1], "a", 1), 1);
	loop.runOnce(0);
	EXPECT_EQ(calls.said, std::vector<std::string>{"read a"});

	// Events turned off: the ready descriptor is not reported.
	ASSERT_EQ(write(pipeEnds[1], "b", 1), 1);
	api->watch_update(watch, AvahiWatchEvent(0));
	loop.runOnce(0);
	EXPECT_EQ(calls.said.size(), 1u);
	api->watch_update(watch, AVAHI_WATCH_IN);
	calls.freeInCallback = true;
	loop.runOnce(0);
	EXPECT_EQ(calls.said.back(), "read b");
	EXPECT_EQ(loop.watchCount(), 0u);

	// A timeout at a moment of the wall clock: one second from now fires
	// once the loop's clock has moved a second; none disables it.
	timeval soon = {};
	gettimeofday(&soon, nullptr);
	soon.tv_sec += 1;
	AvahiTimeout* timeout = api->timeout_new(api, &soon,
		[](AvahiTimeout*, void* context) { static_cast<Calls*>(context)->said.push_back("timeout"); }, &calls);
	loop.runOnce(0);
	EXPECT_EQ(calls.said.back(), "read b");
	clock.advance(1.1);
	loop.runOnce(0);
	EXPECT_EQ(calls.said.back(), "timeout");
	api->timeout_update(timeout, nullptr);
	EXPECT_EQ(loop.timerCount(), 0u);
	api->timeout_update(timeout, &soon);
	EXPECT_EQ(loop.timerCount(), 1u);
	api->timeout_free(timeout);
	EXPECT_EQ(loop.timerCount(), 0u);
	close(pipeEnds[0]);
	close(pipeEnds[1]);
}

}
