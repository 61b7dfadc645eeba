#include "render/software/draw_segment.h"

#include <algorithm>
#include <cstring>

#include "render/software/render_memory.h"
#include "render/software/render_thread.h"
#include "world/viewpoint.h"

namespace swrenderer
{

void DrawSegmentList::Clear()
{
	segments.Clear();
	segmentStarts.Clear();
	segmentStarts.Push(0);
	translucentSegments.Clear();
	translucentStarts.Clear();
	translucentStarts.Push(0);
}

void DrawSegmentList::PushPortal()
{
	segmentStarts.Push(segments.Size());
	translucentStarts.Push(translucentSegments.Size());
}

void DrawSegmentList::PopPortal()
{
	// The entry that Clear pushed stays: every pop matches an earlier push.
	if (segmentStarts.Size() > 1)
	{
		segments.Resize(segmentStarts.Last());
		segmentStarts.Pop();
	}
	if (translucentStarts.Size() > 1)
	{
		translucentSegments.Resize(translucentStarts.Last());
		translucentStarts.Pop();
	}
}

namespace
{

// A clip array addressed by screen column whose storage holds columns
// x1..x2 - 1 only.
int16_t* ColumnArray(RenderThread* thread, int x1, int x2)
{
	int16_t* rows = thread->frameMemory->AllocArray<int16_t>(std::max(x2 - x1, 1));
	return rows - x1;
}

int16_t* CopyColumns(RenderThread* thread, int x1, int x2, const int16_t* rows)
{
	int16_t* copy = ColumnArray(thread, x1, x2);
	if (x2 > x1)
		std::memcpy(copy + x1, rows + x1, sizeof(int16_t) * (x2 - x1));
	return copy;
}

int16_t* FillColumns(RenderThread* thread, int x1, int x2, int16_t value)
{
	int16_t* rows = ColumnArray(thread, x1, x2);
	for (int x = x1; x < x2; x++)
		rows[x] = value;
	return rows;
}

}

void DrawSegmentClipInfo::SetTopClip(RenderThread* thread, int x1, int x2, const int16_t* rows)
{
	spriteTopClip = CopyColumns(thread, x1, x2, rows);
}

void DrawSegmentClipInfo::SetTopClip(RenderThread* thread, int x1, int x2, int16_t value)
{
	spriteTopClip = FillColumns(thread, x1, x2, value);
}

void DrawSegmentClipInfo::SetBottomClip(RenderThread* thread, int x1, int x2, const int16_t* rows)
{
	spriteBottomClip = CopyColumns(thread, x1, x2, rows);
}

void DrawSegmentClipInfo::SetBottomClip(RenderThread* thread, int x1, int x2, int16_t value)
{
	spriteBottomClip = FillColumns(thread, x1, x2, value);
}

void DrawSegmentClipInfo::SetBackupClip(RenderThread* thread, int x1, int x2, const int16_t* rows)
{
	topClipBackup = CopyColumns(thread, x1, x2, rows);
}

void DrawSegmentClipInfo::SetRangeDrawn(int x1, int x2)
{
	rangeDrawn = true;
	for (int x = x1; x < x2; x++)
		spriteTopClip[x] = int16_t(ViewHeight);
}

void DrawSegmentClipInfo::SetRangeUndrawn(int x1, int x2)
{
	if (!rangeDrawn)
		return;
	rangeDrawn = false;
	for (int x = x1; x < x2; x++)
		spriteTopClip[x] = topClipBackup[x];
}

}
