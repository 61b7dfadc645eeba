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

#if defined(__GLIBC__) && !defined(VELMOR_SANITIZER_HEAP)
// By default glibc hands the top of its heap back to the system as soon as
// 128 KB there are free, and maps every block from 128 KB up on its own until
// frees teach it otherwise. The engine frees and rebuilds the same working
// set over and over (symbol tables, level data, per-tic garbage): each round
// then pays a page fault per 4 KB touched again, which was nine tenths of
// entering 10^4 fields into a fresh symbol table. The thresholds keep up to
// 64 MB of free heap and take blocks up to 32 MB (glibc's own upper bound for
// its adaptive threshold) from the heap.
void KeepFreedHeap()
{
	mallopt(M_TRIM_THRESHOLD, 64 << 20);
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
}
#else
void KeepFreedHeap()
{
}
#endif

bool Tuned = false;

#if defined(__GLIBC__) && !defined(VELMOR_SANITIZER_HEAP)
// A heap with tagged memory or a debugging malloc lays blocks out otherwise:
// the size word is trusted only where it agrees with the heap on blocks of
// every kind, including one large enough to get a mapping of its own.
bool SizeWordsAgree()
{
	static const size_t probeSizes[] = { 1, 24, 25, 200, 4000, 70000, 1 << 20, (32 << 20) + 1 };
	for (size_t size : probeSizes)
	{
		void* block = malloc(size);
		if (block == nullptr)
		{
			return false;
		}
		const bool agree = AllocatorDetail::SizeWordBlockSize(block) == malloc_usable_size(block);
		free(block);
		if (!agree)
		{
			return false;
		}
	}
	return true;
}
#else
bool SizeWordsAgree()
{
	return false;
}
#endif

__attribute__((noinline)) void TuneHeap()
{
	Tuned = true;
	KeepFreedHeap();
	AllocatorDetail::SizeWordsReadable = SizeWordsAgree();
}

}

namespace AllocatorDetail
{

bool SizeWordsReadable = false;

__attribute__((noinline)) size_t AskedBlockSize(void* block)
{
	if (!Tuned)
	{
		TuneHeap();
	}
	if (block == nullptr)
	{
		return 0;
	}
	return SizeWordsReadable ? SizeWordBlockSize(block) : malloc_usable_size(block);
}

void OutOfMemory(size_t size)
{
	I_FatalError("Could not malloc %zu bytes", size);
}

}

using AllocatorDetail::RealBlockSize;

size_t M_BlockSize(const void* block)
{
	return RealBlockSize(const_cast<void*>(block));
}

using AllocatorDetail::CountAllocation;
using AllocatorDetail::CountRelease;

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
