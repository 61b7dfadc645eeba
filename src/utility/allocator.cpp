#include "utility/allocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "utility/engine_errors.h"

namespace GC
{

size_t AllocBytes;
size_t RunningAllocBytes;
size_t RunningDeallocBytes;

}

// The one call that asks the heap for a block's real size: glibc's
// counterpart of the system's malloc_size. It takes a non-const pointer so the
// compiler does not take a fresh block's contents as read.
static size_t RealBlockSize(void* block)
{
	return block == nullptr ? 0 : malloc_usable_size(block);
}

size_t M_BlockSize(const void* block)
{
	return RealBlockSize(const_cast<void*>(block));
}

static void CountAllocation(size_t blockSize)
{
	GC::AllocBytes += blockSize;
	GC::RunningAllocBytes += blockSize;
}

static void CountRelease(size_t blockSize)
{
	GC::AllocBytes -= blockSize;
	GC::RunningDeallocBytes += blockSize;
}

void* M_Malloc(size_t size)
{
	void* block = malloc(size);
	if (block == nullptr)
	{
		I_FatalError("Could not malloc %zu bytes", size);
	}
	CountAllocation(RealBlockSize(block));
	return block;
}

void* M_Calloc(size_t count, size_t size)
{
	size_t total;
	if (__builtin_mul_overflow(count, size, &total))
	{
		// No heap could hold the product; report it as the largest request
		// rather than hand back a block smaller than the caller will use.
		I_FatalError("Could not malloc %zu bytes", SIZE_MAX);
	}
	void* block = M_Malloc(total);
	memset(block, 0, total);
	return block;
}

void* M_Realloc(void* block, size_t size)
{
	size_t oldSize = RealBlockSize(block);
	void* newBlock = realloc(block, size);
	if (newBlock == nullptr)
	{
		// realloc(p, 0) may free p and return null; the block is gone then.
		if (size == 0 && block != nullptr)
		{
			CountRelease(oldSize);
			return nullptr;
		}
		I_FatalError("Could not realloc %zu bytes", size);
	}
	size_t newSize = RealBlockSize(newBlock);
	if (newSize >= oldSize)
	{
		CountAllocation(newSize - oldSize);
	}
	else
	{
		CountRelease(oldSize - newSize);
	}
	return newBlock;
}

void M_Free(void* block)
{
	if (block == nullptr)
	{
		return;
	}
	CountRelease(RealBlockSize(block));
	free(block);
}
