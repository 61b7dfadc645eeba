#pragma once
// Avahi's event-loop interface over the application's main run loop: the
// client's D-Bus descriptors become run-loop watches and its timeouts
// run-loop timers, so every Avahi callback runs on the main thread, in the
// same passes as the rest of the application's work, also while the engine
// spins the loop in its network wait. Nothing here polls on its own.

#include <avahi-common/watch.h>

class RunLoop;

class RunLoopAvahiPoll
{
public:
	explicit RunLoopAvahiPoll(RunLoop& loop);
	RunLoopAvahiPoll(const RunLoopAvahiPoll&) = delete;
	RunLoopAvahiPoll& operator=(const RunLoopAvahiPoll&) = delete;

	// For avahi_client_new; valid while this object lives, and every client
	// made on it must be freed first.
	const AvahiPoll* api() const { return &table; }
	RunLoop& loop() const { return runLoop; }

private:
	RunLoop& runLoop;
	AvahiPoll table;
};
