#pragma once
// A collector-managed weak reference: one object pointer in size and layout,
// so script field access and byte copies of class defaults see a plain
// pointer, but every read drops a target that has been destroyed. A stale
// reference therefore reads as null as soon as Destroy has run, without
// waiting for the collector to free the object.

#include <type_traits>

#include "objects/garbage_collector.h"
#include "objects/object.h"

template<class T>
class TObjPtr
{
public:
	// No constructors: the owner's memory arrives zero-filled or as a byte
	// copy of its class defaults, and the type must stay trivial for that.
	// Mutable: clearing a dead target on reading is not a change of value.
	mutable T* pp;

	T* Get() const { return GC::ReadBarrier(pp); }
	T* ForceGet() const { return pp; }

	TObjPtr& operator=(T* target)
	{
		// The owner is not known here, so the target is grayed as if
		// stored into a root; that is never wrong, only conservative.
		if (target != nullptr)
		{
			GC::WriteBarrier(static_cast<DObject*>(target));
		}
		pp = target;
		return *this;
	}
	TObjPtr& operator=(std::nullptr_t)
	{
		pp = nullptr;
		return *this;
	}

	T* operator->() const { return Get(); }
	T& operator*() const { return *Get(); }
	operator T*() const { return Get(); }
	explicit operator bool() const { return Get() != nullptr; }
	// Not const T*: a plain pointer on the left would then match the reversed
	// form and the built-in comparison equally well.
	bool operator==(T* other) const { return Get() == other; }
	bool operator==(std::nullptr_t) const { return Get() == nullptr; }
};
