#pragma once
// The accounting allocator: the system heap, with every block's real size
// counted into the collector's byte counters (GC::AllocBytes,
// GC::RunningAllocBytes, GC::RunningDeallocBytes). Heap exhaustion is fatal.
//
// The counters live here, beside the code that keeps them, so that they count
// from the first allocation of the process, before any static initialiser of
// a higher layer could have installed a hook. The collector (objects) reads
// and resets them.

#include <cstddef>

namespace GC
{

// Bytes currently allocated through the accounting allocator.
extern size_t AllocBytes;
// Bytes allocated (and grown by reallocation) since the collector last took the figure.
extern size_t RunningAllocBytes;
// Bytes freed (and released by shrinking reallocations) since the collector last reset it.
extern size_t RunningDeallocBytes;

}

void* M_Malloc(size_t size);
void* M_Calloc(size_t count, size_t size);
void* M_Realloc(void* block, size_t size);
void M_Free(void* block);

// The real size of a heap block (0 for null): the one place that asks the
// heap, so a port swaps only this.
size_t M_BlockSize(const void* block);
