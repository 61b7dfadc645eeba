// The grouping of draw segments by 100 that lets the sprite clipping skip or
// apply a whole run of walls at once.

#include <algorithm>
#include <cstring>

#include "render/software/draw_segment.h"
#include "render/software/render_memory.h"
#include "render/software/render_thread.h"
#include "world/viewpoint.h"

namespace swrenderer
{

void DrawSegmentList::BuildSegmentGroups()
{
	segmentBlocks.Clear();
	const unsigned count = SegmentsCount();
	const int16_t viewHeight = int16_t(std::clamp(ViewHeight, 0, 32767));
	for (unsigned begin = 0; begin < count; begin += SegmentGroupSize)
	{
		const unsigned end = std::min(begin + SegmentGroupSize, count);
		SegmentBlock block;
		block.blockBegin = begin;
		block.blockEnd = end;
		int x1 = 12000;
		int x2 = 0;
		float nearDepth = 1e30f;
		float farDepth = -1e30f;
		for (unsigned i = begin; i < end; i++)
		{
			const DrawSegment* ds = Segment(i);
			x1 = std::min<int>(x1, ds->x1);
			x2 = std::max<int>(x2, ds->x2);
			nearDepth = std::min({ nearDepth, ds->wallCoords.depthLeft, ds->wallCoords.depthRight });
			farDepth = std::max({ farDepth, ds->wallCoords.depthLeft, ds->wallCoords.depthRight });
		}
		x1 = std::clamp(x1, 0, 12000);
		x2 = std::clamp(x2, x1, 12000);

		std::fill(scratchTop + x1, scratchTop + x2, int16_t(0));
		std::fill(scratchBottom + x1, scratchBottom + x2, viewHeight);
		for (unsigned i = begin; i < end; i++)
		{
			const DrawSegment* ds = Segment(i);
			const int first = std::max<int>(ds->x1, x1);
			const int last = std::min<int>(ds->x2, x2);
			if ((ds->clipInfo.silhouette & 0x1) && ds->clipInfo.spriteBottomClip != nullptr)
			{
				for (int x = first; x < last; x++)
					scratchBottom[x] = std::min(scratchBottom[x], ds->clipInfo.spriteBottomClip[x]);
			}
			if ((ds->clipInfo.silhouette & 0x2) && ds->clipInfo.spriteTopClip != nullptr)
			{
				for (int x = first; x < last; x++)
					scratchTop[x] = std::max(scratchTop[x], ds->clipInfo.spriteTopClip[x]);
			}
		}

		const int columns = x2 - x1;
		RenderMemory* memory = thread->frameMemory.get();
		block.blockX1 = int16_t(x1);
		block.blockX2 = int16_t(x2);
		block.blockNear = nearDepth;
		block.blockFar = farDepth;
		block.blockTopClip = memory->AllocArray<int16_t>(std::max(columns, 1));
		block.blockBottomClip = memory->AllocArray<int16_t>(std::max(columns, 1));
		if (columns > 0)
		{
			std::memcpy(block.blockTopClip, scratchTop + x1, sizeof(int16_t) * columns);
			std::memcpy(block.blockBottomClip, scratchBottom + x1, sizeof(int16_t) * columns);
		}
		segmentBlocks.Push(block);
	}
}

}
