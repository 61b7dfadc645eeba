#pragma once
// Named notifications that one part of the application posts and others
// observe without knowing each other, such as the game controller's
// "gameControllerDidInput" that the on-screen keyboard listens for.
//
// A post reaches every observer of its name whose sender matches, at once,
// on the posting thread, in the order the observers registered. An observer
// registered without a sender hears every post of the name, also posts that
// carry none; one registered with a sender hears only that sender's. The
// centre may be used from any thread; an observer whose token is dropped
// while a post is being delivered elsewhere may still hear that one post.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runloop/cancellable.h"

struct Notification
{
	std::string name;
	// The sender, compared by identity; null when the post names none.
	const void* object = nullptr;
};

class NotificationCenter
{
public:
	using Observer = std::function<void(const Notification&)>;

	NotificationCenter();
	NotificationCenter(const NotificationCenter&) = delete;
	NotificationCenter& operator=(const NotificationCenter&) = delete;

	static NotificationCenter& defaultCenter();

	// Observes the name from the sender, or (null) from any sender, until the
	// token goes.
	[[nodiscard]] Cancellable addObserver(std::string_view name, const void* sender, Observer observer);
	void post(std::string_view name, const void* sender = nullptr);

	size_t observerCount() const;

private:
	struct Registration
	{
		std::string name;
		const void* sender;
		Observer observer;
		bool active = true;
	};
	struct State
	{
		mutable std::mutex lock;
		std::vector<std::shared_ptr<Registration>> registrations;
	};
	std::shared_ptr<State> state;
};
