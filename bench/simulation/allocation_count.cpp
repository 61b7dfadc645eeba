#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<size_t> NewCalls { 0 };

}

size_t OperatorNewCalls()
{
	return NewCalls.load(std::memory_order_relaxed);
}

void* operator new(size_t size)
{
	NewCalls.fetch_add(1, std::memory_order_relaxed);
	if (void* block = std::malloc(size == 0 ? 1 : size))
	{
		return block;
	}
	throw std::bad_alloc();
}

// The replacement pair is malloc and free; the compiler cannot see that the
// new above is its partner.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
	std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
	std::free(block);
}
#pragma GCC diagnostic pop
