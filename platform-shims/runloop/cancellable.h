#pragma once
// A registration that ends when its holder lets it go: the subscription to
// an observable value or a subject, an observer of the notification centre,
// a debounced pipeline. Dropping the token is the one way to stop listening,
// so no observer is told anything after its owner is gone.

#include <functional>

class Cancellable
{
public:
	Cancellable() = default;
	explicit Cancellable(std::function<void()> onCancel) : onCancel(std::move(onCancel)) {}
	Cancellable(Cancellable&& other) noexcept;
	Cancellable& operator=(Cancellable&& other) noexcept;
	Cancellable(const Cancellable&) = delete;
	Cancellable& operator=(const Cancellable&) = delete;
	~Cancellable() { cancel(); }

	// Ends the registration; later calls do nothing.
	void cancel();
	bool isActive() const { return onCancel != nullptr; }

private:
	std::function<void()> onCancel;
};
