#include "render/software/clip_segment.h"

#include <cstring>

namespace swrenderer
{

void RenderClipSegment::Clear(int16_t left, int16_t right)
{
	solidsegs[0].first = -0x7fff;
	solidsegs[0].last = left;
	solidsegs[1].first = right;
	solidsegs[1].last = 0x7fff;
	rangesEnd = solidsegs + 2;
}

bool RenderClipSegment::Check(int first, int last) const
{
	const cliprange_t* start = solidsegs;
	while (start->last < first)
		start++;
	return start->last < last || start->first > first;
}

bool RenderClipSegment::IsVisible(int sx1, int sx2) const
{
	if (sx1 >= sx2)
		return false;
	const cliprange_t* ds = solidsegs;
	while (ds->last < sx2)
		ds++;
	return sx1 < ds->first;
}

bool RenderClipSegment::Clip(int first, int last, bool solid, VisibleSegmentRenderer* visitor)
{
	cliprange_t* start = solidsegs;
	while (start->last < first)
		start++;

	const bool frontVisible = first < start->first;
	if (frontVisible)
	{
		if (last <= start->first)
		{
			// The whole span is visible.
			if (visitor->RenderWallSegment(first, last) && solid)
			{
				if (last == start->first)
				{
					start->first = int16_t(first);
				}
				else if (rangesEnd < solidsegs + MaxRanges)
				{
					std::memmove(start + 1, start, (rangesEnd - start) * sizeof(*start));
					start->first = int16_t(first);
					start->last = int16_t(last);
					rangesEnd++;
				}
			}
			return true;
		}
		if (visitor->RenderWallSegment(first, start->first) && solid)
			start->first = int16_t(first);
	}

	if (last <= start->last)
		return frontVisible;

	cliprange_t* next = start;
	bool lastResult = true;
	while (last >= (next + 1)->first)
	{
		lastResult = visitor->RenderWallSegment(next->last, (next + 1)->first);
		next++;
		if (last <= next->last)
		{
			last = next->last;
			goto crunch;
		}
	}
	lastResult = visitor->RenderWallSegment(next->last, last);

crunch:
	if (lastResult && solid)
	{
		start->last = int16_t(last);
		if (next != start)
		{
			cliprange_t* dst = start + 1;
			cliprange_t* src = next + 1;
			while (src != rangesEnd)
				*dst++ = *src++;
			rangesEnd = dst;
		}
	}
	return true;
}

}
