#include "runloop/cancellable.h"

#include <utility>

Cancellable::Cancellable(Cancellable&& other) noexcept : onCancel(std::exchange(other.onCancel, nullptr))
{
}

Cancellable& Cancellable::operator=(Cancellable&& other) noexcept
{
	if (this != &other)
	{
		cancel();
		onCancel = std::exchange(other.onCancel, nullptr);
	}
	return *this;
}

void Cancellable::cancel()
{
	// Taken out first: the action may drop the last owner of this token's
	// holder, and a second cancel from there must find nothing to do.
	auto action = std::exchange(onCancel, nullptr);
	if (action)
		action();
}
