#pragma once
// The test program's array allocations (new[]), which can be made to fail
// once, as if memory had run out: the scalers' and the front end's arrays
// are all made with new[].

#include <cstddef>

namespace upscaletest
{

// The next array of exactly this many bytes throws std::bad_alloc (the
// nothrow form gives null).
void FailNextArrayOf(size_t bytes);
// Whether that failure is still to come.
bool ArrayFailurePending();

} // namespace upscaletest
