#include "allocation_count.h"

#include <cstdlib>
#include <new>

std::atomic<long> BenchAllocations { 0 };

void* operator new(size_t size)
{
	BenchAllocations++;
	if (void* memory = malloc(size == 0 ? 1 : size)) return memory;
	throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
	free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
	free(memory);
}
