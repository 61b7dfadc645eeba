#include "draw2d/frame_time_split.h"

#include "utility/clock.h"

namespace
{

// The render threads and drawer workers open no scopes, but a benchmark or
// a test may draw on a thread of its own: each thread nests its own scopes,
// and the totals are shared.
thread_local FFramePartScope* Innermost = nullptr;
std::atomic<uint64_t> PartNanoseconds[FramePartCount];
std::atomic<uint64_t> Frames{0};

}

FFramePartScope::FFramePartScope(EFramePart part) : outer(Innermost), part(part), start(I_nsTime())
{
	Innermost = this;
}

FFramePartScope::~FFramePartScope()
{
	const uint64_t now = I_nsTime();
	// The clock may be set back under a test's fake source: no negative spans.
	const uint64_t elapsed = now > start ? now - start : 0;
	const uint64_t own = elapsed > innerNanoseconds ? elapsed - innerNanoseconds : 0;
	PartNanoseconds[int(part)].fetch_add(own, std::memory_order_relaxed);
	if (outer != nullptr)
		outer->innerNanoseconds += elapsed;
	Innermost = outer;
}

void FrameTimeCountFrame()
{
	Frames.fetch_add(1, std::memory_order_relaxed);
}

void FrameTimeReset()
{
	for (std::atomic<uint64_t>& total : PartNanoseconds)
		total.store(0, std::memory_order_relaxed);
	Frames.store(0, std::memory_order_relaxed);
}

FFrameTimeTotals FrameTimeTotals()
{
	FFrameTimeTotals totals;
	for (int i = 0; i < FramePartCount; i++)
		totals.nanoseconds[i] = PartNanoseconds[i].load(std::memory_order_relaxed);
	totals.frames = Frames.load(std::memory_order_relaxed);
	return totals;
}
