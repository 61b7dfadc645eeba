#pragma once
// The garbage collector. For now only its three byte counters, which the
// accounting allocator (m_alloc.h) keeps in real heap block sizes.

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
