// Replaces every array form of operator new and delete for this program; they
// allocate with malloc, so the address sanitizer still watches them.

#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

// The size of the array to fail; 0 while none is asked for.
std::atomic<size_t> failureSize{0};

bool TakeFailure(size_t size)
{
	size_t expected = failureSize.load();
	return expected != 0 && size == expected && failureSize.compare_exchange_strong(expected, 0);
}

} // namespace

namespace upscaletest
{

void FailNextArrayOf(size_t bytes)
{
	failureSize.store(bytes);
}

bool ArrayFailurePending()
{
	return failureSize.load() != 0;
}

} // namespace upscaletest

void* operator new[](std::size_t size)
{
	if (TakeFailure(size))
	{
		throw std::bad_alloc();
	}
	if (void* memory = std::malloc(size > 0 ? size : 1))
	{
		return memory;
	}
	throw std::bad_alloc();
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
	if (TakeFailure(size))
	{
		return nullptr;
	}
	return std::malloc(size > 0 ? size : 1);
}

void operator delete[](void* memory) noexcept
{
	std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
	std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
	std::free(memory);
}
