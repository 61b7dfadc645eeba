#pragma once
// The columns of one render thread's view that solid walls already cover,
// as sorted ranges; a new wall learns from them which of its columns can
// still be seen.

#include <cstdint>

namespace swrenderer
{

class RenderThread;

// Told about each still visible column range of a clipped wall; the answer
// says whether the range was drawn (only then may a solid wall close it).
class VisibleSegmentRenderer
{
public:
	virtual ~VisibleSegmentRenderer() = default;
	virtual bool RenderWallSegment(int /*x1*/, int /*x2*/) { return true; }
};

class RenderClipSegment
{
public:
	struct cliprange_t
	{
		int16_t first;
		int16_t last;
	};

	// Two sentinels and every range a view 12000 columns wide can leave
	// (at most one open and one closed column alternating).
	static constexpr int MaxRanges = 2 + 6000;

	// Opens exactly columns left to right - 1.
	void Clear(int16_t left, int16_t right);
	// True when some column of first..last - 1 is not covered.
	bool Check(int first, int last) const;
	bool IsVisible(int x1, int x2) const;
	bool Clip(int first, int last, bool solid, VisibleSegmentRenderer* visitor);

	cliprange_t* rangesEnd = nullptr;
	cliprange_t solidsegs[MaxRanges];
};

}
