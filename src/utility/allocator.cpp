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

namespace
{

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// By default glibc hands the top of its heap back to the system as soon as
// 128 KB there are free, and maps every block from 128 KB up on its own until
// frees teach it otherwise. The engine frees and rebuilds the same working
// set over and over (symbol tables, level data, per-tic garbage): each round
// then pays a page fault per 4 KB touched again, which was nine tenths of
// entering 10^4 fields into a fresh symbol table. The thresholds keep up to
// 64 MB of free heap and take blocks up to 32 MB (glibc's own upper bound for
// its adaptive threshold) from the heap.
bool KeepFreedHeap()
{
	mallopt(M_TRIM_THRESHOLD, 64 << 20);
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
	return true;
}
#else
bool KeepFreedHeap()
{
	return true;
}
#endif

bool HeapTuned = false;

__attribute__((noinline)) void TuneHeap()
{
	HeapTuned = KeepFreedHeap();
}

// The one call that asks the heap for a block's real size: glibc's
// counterpart of the system's malloc_size. It takes a non-const pointer so the
// compiler does not take a fresh block's contents as read.
inline size_t RealBlockSize(void* block)
{
	if (!HeapTuned)
	{
		TuneHeap();
	}
	return block == nullptr ? 0 : malloc_usable_size(block);
}

}

size_t M_BlockSize(const void* block)
{
	return RealBlockSize(const_cast<void*>(block));
}

static inline void CountAllocation(size_t blockSize)
{
	GC::AllocBytes += blockSize;
	GC::RunningAllocBytes += blockSize;
}

static inline void CountRelease(size_t blockSize)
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
