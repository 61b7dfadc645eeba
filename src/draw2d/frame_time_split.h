#pragma once
// Where the time of the frames drawn since the last reset went: the
// renderer's scene (the software renderer's slices; the hardware scene's
// traversal, draw lists and post-processing passes), its back end (the
// software picture's copy, upload and 2D pass; a device's 2D pass, command
// submission and the wait for the device) and presenting the picture. A
// few clock reads a frame, so the totals are always kept; the timed demo
// prints their averages.

#include <atomic>
#include <cstdint>

enum class EFramePart : uint8_t
{
	Scene,
	BackEnd,
	Present,
};
constexpr int FramePartCount = 3;

// Charges the time from its making to its end to its part, less the time of
// the scopes made inside it on the same thread: the software scene's copy
// into the video buffer is back-end time inside the scene's call, a
// device's present is present time inside its submission.
class FFramePartScope
{
public:
	explicit FFramePartScope(EFramePart part);
	~FFramePartScope();
	FFramePartScope(const FFramePartScope&) = delete;
	FFramePartScope& operator=(const FFramePartScope&) = delete;

private:
	FFramePartScope* outer;
	EFramePart part;
	uint64_t start;
	// What the scopes inside this one took.
	uint64_t innerNanoseconds = 0;
};

struct FFrameTimeTotals
{
	uint64_t nanoseconds[FramePartCount] = {};
	uint64_t frames = 0;
};

// Once a presented frame.
void FrameTimeCountFrame();
void FrameTimeReset();
FFrameTimeTotals FrameTimeTotals();
