#pragma once
// Values and event streams that views and view models watch. A subscriber is
// told on the main thread, synchronously, in the order of subscription; one
// that subscribes or cancels while others are being told takes effect from
// the next value on. Main thread only.
//
// Observable<T> tells its observers before each change: while they run, get()
// still gives the old value and the new one is the argument. Every set counts
// as a change, equal or not, as the screens built on it expect.

#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "runloop/cancellable.h"

template <typename T>
class Publisher
{
public:
	using Receiver = std::function<void(const T&)>;

	Publisher() : state(std::make_shared<State>()) {}
	Publisher(const Publisher&) = delete;
	Publisher& operator=(const Publisher&) = delete;

	// Receives every value from now on until the token goes.
	[[nodiscard]] Cancellable sink(Receiver receive)
	{
		auto subscriber = std::make_shared<Subscriber>(Subscriber{std::move(receive), true});
		state->subscribers.push_back(subscriber);
		std::weak_ptr<State> owner = state;
		std::weak_ptr<Subscriber> weakSubscriber = subscriber;
		return Cancellable([owner, weakSubscriber]() {
			auto held = weakSubscriber.lock();
			if (held == nullptr)
				return;
			held->active = false;
			if (auto publisherState = owner.lock())
				std::erase(publisherState->subscribers, held);
		});
	}

	size_t subscriberCount() const { return state->subscribers.size(); }

protected:
	~Publisher() = default;

	void publish(const T& value) const
	{
		// A copy: a receiver may subscribe or cancel while being told.
		const auto subscribers = state->subscribers;
		for (const auto& subscriber : subscribers)
		{
			if (subscriber->active)
				subscriber->receive(value);
		}
	}

private:
	struct Subscriber
	{
		Receiver receive;
		bool active;
	};
	struct State
	{
		std::vector<std::shared_ptr<Subscriber>> subscribers;
	};
	// Shared with the tokens, which may outlive the publisher.
	std::shared_ptr<State> state;
};

// An event stream without a current value. Subject<> carries no payload.
template <typename T = std::monostate>
class Subject final : public Publisher<T>
{
public:
	void send(const T& value) const { this->publish(value); }
	void send() const
		requires std::is_same_v<T, std::monostate>
	{
		this->publish(T{});
	}
};

template <typename T>
class Observable final : public Publisher<T>
{
public:
	Observable() = default;
	explicit Observable(T initial) : current(std::move(initial)) {}

	const T& get() const { return current; }
	void set(T value)
	{
		this->publish(value);
		current = std::move(value);
	}

private:
	T current{};
};
