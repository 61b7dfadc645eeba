#pragma once
// A read/write reference to a value that another screen owns: a sheet gets
// one to its presenter's state so that it can close itself, or a whole chain
// of sheets at once. A binding copies like a value; all copies reach the same
// state. It holds its state weakly only if the getter and setter do: one made
// over an Observable must not outlive it.

#include <functional>
#include <utility>

#include "runloop/observable.h"

template <typename T>
class Binding
{
public:
	using Getter = std::function<T()>;
	using Setter = std::function<void(T)>;

	Binding(Getter get, Setter set) : getter(std::move(get)), setter(std::move(set)) {}

	// Reads and writes the observable, whose observers are told as by set().
	static Binding to(Observable<T>& state)
	{
		return Binding([&state]() { return state.get(); }, [&state](T value) { state.set(std::move(value)); });
	}

	T get() const { return getter(); }
	void set(T value) const { setter(std::move(value)); }

private:
	Getter getter;
	Setter setter;
};
