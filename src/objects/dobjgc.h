#pragma once
// The garbage collector's process-wide state: the byte counters that the
// accounting allocator (m_alloc.h) keeps in real heap block sizes, the
// all-objects list that every DObject joins at birth, the colours and the
// write barrier.

#include <cstddef>

class DObject;

enum class CollectorState : int
{
	Pause,
	Propagate,
	Sweep,
	Destroy,
	Done,
};

namespace GC
{

// Bytes currently allocated through the accounting allocator.
extern size_t AllocBytes;
// Bytes allocated (and grown by reallocation) since the collector last took the figure.
extern size_t RunningAllocBytes;
// Bytes freed (and released by shrinking reallocations) since the collector last reset it.
extern size_t RunningDeallocBytes;

extern CollectorState State;
// The current white in the two low bits. Bit 0x8 never changes: it makes the
// sweep's dead-colour mask include FlagFixed, so fixed objects stay alive.
extern int CurrentWhite;
// Head of the all-objects list, chained through NextObject.
extern DObject* Root;
// Head of the gray list, chained through GCLink.
extern DObject* Gray;
// While sweeping: the link to continue from.
extern DObject** SweepPos;

// Keeps "no black object points to a white one" after pointed was stored
// into pointing (pointing may be null for stores into roots).
void Barrier(DObject* pointing, DObject* pointed);
// The barrier for an object stored where no black object holds it.
void WriteBarrier(DObject* pointed);
// The barrier for a store of pointed into the object pointing.
void WriteBarrier(DObject* pointing, DObject* pointed);

}
