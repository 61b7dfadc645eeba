#include "render/software/translucent_pass.h"

#include <algorithm>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "render/scene/map_bits.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/render_portal.h"
#include "render/software/render_scene.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "render/software/visible_plane.h"
#include "render/software/visible_sprite.h"
#include "render/software/visible_sprite_list.h"
#include "world/viewpoint.h"

namespace swrenderer
{

namespace
{

// Line special of a mirror.
constexpr int LineMirrorSpecial = 182;

bool IsVisibleLinePortal(const line_t* line, const FLevelLocals* level)
{
	if (line == nullptr || level == nullptr || line->portalindex < 0)
		return false;
	// An index outside the level's portal list names no portal at all.
	if (unsigned(line->portalindex) >= level->linePortals.Size())
		return false;
	return (level->linePortals[line->portalindex].mFlags & 0x1) != 0;
}

}

void RenderTranslucentPass::Clear()
{
	thread->spriteList->Clear();
}

void RenderTranslucentPass::Render()
{
	if (thread->mainThread)
		MaskedCycles.Clock();
	struct StopClock
	{
		bool running;
		~StopClock()
		{
			if (running)
				MaskedCycles.Unclock();
		}
	} stopClock{ thread->mainThread };

	CollectPortals();
	thread->spriteList->Sort(thread);
	thread->drawSegments->BuildSegmentGroups();

	Clip3DFloors* clip3d = thread->clip3D.get();
	if (clip3d->heightFirst == nullptr)
	{
		DrawMaskedSingle(false, Fake3DTranslucent());
		return;
	}

	const double viewZ = thread->viewport->viewpoint.Pos.Z;
	for (HeightEntry* height = clip3d->heightLast; height != nullptr && height->height >= viewZ; height = height->prev)
	{
		Fake3DTranslucent slice;
		slice.hasBottom = true;
		slice.bottomHeight = height->height;
		if (height->next != nullptr)
		{
			slice.hasTop = true;
			slice.topHeight = height->next->height;
		}
		DrawMaskedSingle(true, slice);
		thread->planeList->RenderHeight(height->height);
	}

	{
		Fake3DTranslucent slice;
		slice.upward = true;
		slice.hasTop = true;
		slice.topHeight = clip3d->heightFirst->height;
		DrawMaskedSingle(true, slice);
	}

	for (HeightEntry* height = clip3d->heightFirst; height != nullptr && height->height < viewZ; height = height->next)
	{
		thread->planeList->RenderHeight(height->height);
		Fake3DTranslucent slice;
		slice.upward = true;
		slice.hasBottom = true;
		slice.bottomHeight = height->height;
		if (height->next != nullptr)
		{
			slice.hasTop = true;
			slice.topHeight = height->next->height;
		}
		DrawMaskedSingle(true, slice);
	}
	clip3d->DeleteHeights();
}

void RenderTranslucentPass::CollectPortals()
{
	portalSegments.Clear();
	const FLevelLocals* level = thread->viewport->viewpoint.Level;
	DrawSegmentList* segments = thread->drawSegments.get();
	for (unsigned i = 0; i < segments->SegmentsCount(); i++)
	{
		DrawSegment* ds = segments->Segment(i);
		const seg_t* seg = ds->lineSegment;
		if (seg == nullptr || seg->linedef == nullptr)
			continue;
		const line_t* line = seg->linedef;
		if (!IsVisibleLinePortal(line, level) && line->special != LineMirrorSpecial)
			continue;
		if (seg->sidedef != line->sidedef[0])
			continue;
		portalSegments.Push(ds);
	}
}

bool RenderTranslucentPass::ClipSpriteColumnWithPortals(int x, VisibleSprite* sprite)
{
	if (thread->portal->inSkyboxRoot)
		return false;
	for (DrawSegment* ds : portalSegments)
	{
		if (ds->clipInfo.portalUniq != sprite->portalUniq)
			continue;
		if (x < ds->x1 || x >= ds->x2)
			continue;
		const line_t* line = ds->lineSegment->linedef;
		const double side = (line->v1->fX() - sprite->worldPos.X) * line->delta.Y
			+ (sprite->worldPos.Y - line->v1->fY()) * line->delta.X;
		if (side > 1.0 / 65536)
			return true;
	}
	return false;
}

void RenderTranslucentPass::DrawMaskedSingle(bool renew, Fake3DTranslucent clip3DFloor)
{
	const int portalUniq = thread->portal->portalUniq;
	VisibleSpriteList* sprites = thread->spriteList.get();
	for (int i = int(sprites->drawOrder.Size()) - 1; i >= 0; i--)
	{
		VisibleSprite* sprite = sprites->drawOrder[i];
		if (sprite->portalUniq == portalUniq)
			sprite->Render(thread, clip3DFloor);
	}

	DrawSegmentList* segments = thread->drawSegments.get();
	for (unsigned i = 0; i < segments->SegmentsCount(); i++)
	{
		DrawSegment* ds = segments->Segment(i);
		if (ds->clipInfo.portalUniq != portalUniq || (ds->maskedFlags & 0xF) == 0)
			continue;
		RenderDrawSegment(thread).Render(ds, ds->x1, ds->x2, clip3DFloor);
		if (renew && ds->clipInfo.topClipBackup != nullptr)
			ds->clipInfo.SetRangeUndrawn(ds->x1, ds->x2);
	}
}

}
