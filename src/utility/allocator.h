#pragma once
// The accounting allocator: the system heap, with every block's real size
// counted into the collector's byte counters (GC::AllocBytes,
// GC::RunningAllocBytes, GC::RunningDeallocBytes). Heap exhaustion is fatal.

#include <cstddef>

void* M_Malloc(size_t size);
void* M_Calloc(size_t count, size_t size);
void* M_Realloc(void* block, size_t size);
void M_Free(void* block);

// The real size of a heap block (0 for null): the one place that asks the
// heap, so a port swaps only this.
size_t M_BlockSize(const void* block);
