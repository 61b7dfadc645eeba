#include "notifications/notification_center.h"

NotificationCenter::NotificationCenter() : state(std::make_shared<State>())
{
}

NotificationCenter& NotificationCenter::defaultCenter()
{
	static NotificationCenter center;
	return center;
}

Cancellable NotificationCenter::addObserver(std::string_view name, const void* sender, Observer observer)
{
	auto registration = std::make_shared<Registration>(Registration{std::string(name), sender, std::move(observer)});
	{
		std::lock_guard<std::mutex> guard(state->lock);
		state->registrations.push_back(registration);
	}
	// Weak both ways: the token may outlive the centre, and a registration
	// dropped by the centre needs nothing from the token.
	std::weak_ptr<State> weakState = state;
	std::weak_ptr<Registration> weakRegistration = registration;
	return Cancellable([weakState, weakRegistration]() {
		auto owner = weakState.lock();
		auto held = weakRegistration.lock();
		if (owner == nullptr || held == nullptr)
			return;
		std::lock_guard<std::mutex> guard(owner->lock);
		held->active = false;
		std::erase(owner->registrations, held);
	});
}

void NotificationCenter::post(std::string_view name, const void* sender)
{
	std::vector<std::shared_ptr<Registration>> matching;
	{
		std::lock_guard<std::mutex> guard(state->lock);
		for (const auto& registration : state->registrations)
		{
			if (registration->name == name && (registration->sender == nullptr || registration->sender == sender))
				matching.push_back(registration);
		}
	}
	if (matching.empty())
		return;
	const Notification notification{std::string(name), sender};
	// Delivered outside the lock: an observer may post, register or drop its
	// own token.
	for (const auto& registration : matching)
	{
		bool active;
		{
			std::lock_guard<std::mutex> guard(state->lock);
			active = registration->active;
		}
		if (active)
			registration->observer(notification);
	}
}

size_t NotificationCenter::observerCount() const
{
	std::lock_guard<std::mutex> guard(state->lock);
	return state->registrations.size();
}
