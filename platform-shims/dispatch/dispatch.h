#pragma once
// The work-queue library: the part the engine uses, the global concurrent
// queue and the parallel loop over it.
//
// The device build links the platform's library; this build links our own
// layer with the same calls. Items run on a persistent pool of worker
// threads, one fewer than the machine's cores, and on the calling thread;
// the loop returns when every item is done.
//
// Where our layer goes further than the platform's:
// - An exception thrown by an item does not end the process. The other items
//   still run, and once all are done the first exception caught is rethrown
//   on the calling thread.
// - A loop started inside an item runs its items on that item's thread, one
//   after another: the pool's threads may all be busy with the outer loop,
//   and waiting for them there could wait for ever.
// - The platform's block takes the form of any callable that accepts the
//   index (dispatch_apply below).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

struct dispatch_queue_s;
using dispatch_queue_t = dispatch_queue_s*;

// The one priority of this layer: all loops share one pool.
constexpr intptr_t DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;

// The global concurrent queue of the default priority. Any other priority,
// and any flags (reserved, must be 0), give null.
dispatch_queue_t dispatch_get_global_queue(intptr_t identifier, uintptr_t flags);

// Calls work(context, index) once for every index from 0 to iterations - 1,
// in any order and on any of the pool's threads or the caller's, and returns
// when all calls have returned. work must be safe to call from several
// threads at once. A null queue or work is refused with
// std::invalid_argument before any item runs.
void dispatch_apply_f(size_t iterations, dispatch_queue_t queue, void* context,
	void (*work)(void* context, size_t index));

// The same loop over a callable: work(index) for every index.
template<class Work>
void dispatch_apply(size_t iterations, dispatch_queue_t queue, Work&& work)
{
	using Callable = std::remove_reference_t<Work>;
	dispatch_apply_f(iterations, queue, const_cast<void*>(static_cast<const void*>(std::addressof(work))),
		[](void* context, size_t index) { (*static_cast<Callable*>(context))(index); });
}
