#pragma once
// Lets a burst of values through as one: a value goes on only once interval
// seconds passed on the run loop without another, and then the latest one
// goes. A pipeline that outlives its source or its token sends nothing more.

#include <memory>
#include <optional>
#include <type_traits>

#include "runloop/observable.h"
#include "runloop/run_loop.h"

// The receiver's type follows the source's, so a lambda serves as it is.
template <typename T>
[[nodiscard]] Cancellable debounce(Publisher<T>& source, TimeInterval interval, RunLoop& loop,
	std::type_identity_t<std::function<void(const T&)>> receive)
{
	struct State
	{
		std::optional<T> latest;
		std::shared_ptr<Timer> pending;
		std::function<void(const T&)> receive;
	};
	auto state = std::make_shared<State>();
	state->receive = std::move(receive);
	std::weak_ptr<State> weakState = state;
	RunLoop* scheduler = &loop;
	auto upstream = std::make_shared<Cancellable>(source.sink([weakState, interval, scheduler](const T& value) {
		auto held = weakState.lock();
		if (held == nullptr)
			return;
		held->latest = value;
		if (held->pending != nullptr)
			held->pending->invalidate();
		held->pending = scheduler->scheduleTimer(interval, false, [weakState](Timer&) {
			auto current = weakState.lock();
			if (current == nullptr || !current->latest)
				return;
			T value = std::move(*current->latest);
			current->latest.reset();
			current->pending = nullptr;
			current->receive(value);
		});
	}));
	// The token owns the pipeline: dropping it stops a pending value too.
	return Cancellable([state, upstream]() {
		if (state->pending != nullptr)
			state->pending->invalidate();
		upstream->cancel();
	});
}
