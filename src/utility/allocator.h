#pragma once
// The accounting allocator: the system heap, with every block's real size
// counted into the collector's byte counters (GC::AllocBytes,
// GC::RunningAllocBytes, GC::RunningDeallocBytes). Heap exhaustion is fatal.
//
// The counters live here, beside the code that keeps them, so that they count
// from the first allocation of the process, before any static initialiser of
// a higher layer could have installed a hook. The collector (objects) reads
// and resets them.

#include <atomic>
#include <cstddef>
// For __GLIBC__, so every file sees the same inline functions below.
#include <cstdlib>

// Sanitizers bring heaps of their own, laid out otherwise; GCC and clang
// announce them differently.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMOR_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELMOR_SANITIZER_HEAP 1
#endif
#endif

namespace GC
{

// Bytes currently allocated through the accounting allocator.
extern size_t AllocBytes;
// Bytes allocated (and grown by reallocation) since the collector last took the figure.
extern size_t RunningAllocBytes;
// Bytes freed (and released by shrinking reallocations) since the collector last reset it.
extern size_t RunningDeallocBytes;

}

void* M_Calloc(size_t count, size_t size);
void* M_Realloc(void* block, size_t size);

namespace AllocatorDetail
{
// Set once the heap's size words were found to agree with what the heap
// says of its blocks; until then, and on heaps laid out otherwise, the
// heap is asked.
extern bool SizeWordsReadable;
size_t AskedBlockSize(void* block);
[[noreturn]] void OutOfMemory(size_t size);

#if defined(__GLIBC__) && !defined(VELMOR_SANITIZER_HEAP)
// glibc keeps each block's chunk size in the word before it, with three flag
// bits below; a chunk of its own mapping lacks the neighbour's header word the
// others may use. malloc_usable_size reads the same word, but as a library
// call that also loads the next chunk's header to confirm the block is in use:
// a call and a second cache line for every block counted.
inline size_t SizeWordBlockSize(const void* block)
{
	// The word lies outside the block the compiler saw allocated.
	asm("" : "+r"(block));
	size_t word;
	__builtin_memcpy(&word, static_cast<const char*>(block) - sizeof(size_t), sizeof(word));
	const size_t chunkSize = word & ~size_t(7);
	const bool ownMapping = (word & 2) != 0;
	return chunkSize - (ownMapping ? 2 : 1) * sizeof(size_t);
}
#else
inline size_t SizeWordBlockSize(const void* block)
{
	return AskedBlockSize(const_cast<void*>(block));
}
#endif

// The real size of a block: read in place where the heap allows it. Takes a
// non-const pointer so the compiler does not take a fresh block's contents
// as read.
inline size_t RealBlockSize(void* block)
{
	if (__builtin_expect(SizeWordsReadable, 1) && block != nullptr)
	{
		return SizeWordBlockSize(block);
	}
	return AskedBlockSize(block);
}
}

namespace AllocatorDetail
{
// Render threads allocate while the main thread does: the counts change
// atomically (relaxed: the collector reads them on the main thread alone,
// between frames).
inline void CountAllocation(size_t blockSize)
{
	std::atomic_ref<size_t>(GC::AllocBytes).fetch_add(blockSize, std::memory_order_relaxed);
	std::atomic_ref<size_t>(GC::RunningAllocBytes).fetch_add(blockSize, std::memory_order_relaxed);
}

inline void CountRelease(size_t blockSize)
{
	std::atomic_ref<size_t>(GC::AllocBytes).fetch_sub(blockSize, std::memory_order_relaxed);
	std::atomic_ref<size_t>(GC::RunningDeallocBytes).fetch_add(blockSize, std::memory_order_relaxed);
}
}

// Inline, as the engine's most frequent calls: the accounting is a load from
// the block's header and two atomic additions.
inline void* M_Malloc(size_t size)
{
	void* block = __builtin_malloc(size);
	if (__builtin_expect(block == nullptr, 0))
	{
		AllocatorDetail::OutOfMemory(size);
	}
	AllocatorDetail::CountAllocation(AllocatorDetail::RealBlockSize(block));
	return block;
}

inline void M_Free(void* block)
{
	if (block == nullptr)
	{
		return;
	}
	AllocatorDetail::CountRelease(AllocatorDetail::RealBlockSize(block));
	__builtin_free(block);
}

// The real size of a heap block (0 for null): the one place that asks the
// heap, so a port swaps only this.
size_t M_BlockSize(const void* block);
