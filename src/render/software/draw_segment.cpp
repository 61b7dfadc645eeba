#include "render/software/draw_segment.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "render/scene/map_bits.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/opaque_pass.h"
#include "render/software/render_memory.h"
#include "render/software/render_decal.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/viewport.h"
#include "render/software/wall_part.h"
#include "render/software/wall_segment.h"
#include "textures/textures.h"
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

// --- deferred parts -------------------------------------------------------------------

namespace swrenderer
{

namespace
{

bool FlatFloor(const F3DFloor* rover)
{
	return !rover->top.plane->isSlope() && !rover->bottom.plane->isSlope();
}

double TopOf(const F3DFloor* rover)
{
	return rover->top.plane->ZatPoint(0, 0);
}

double BottomOf(const F3DFloor* rover)
{
	return rover->bottom.plane->ZatPoint(0, 0);
}

}

void RenderDrawSegment::Render(DrawSegment* ds, int x1, int x2, Fake3DTranslucent slice)
{
	lineSegment = ds->lineSegment;
	if (lineSegment == nullptr)
		return;
	frontSector = lineSegment->frontsector;
	backSector = lineSegment->backsector;
	clip3DFloor = slice;
	x1 = std::max(x1, int(ds->x1));
	x2 = std::min(x2, int(ds->x2));
	if (x1 >= x2)
		return;

	if (ds->maskedFlags & DrawSegmentFogBoundary)
		RenderFog(ds, x1, x2);
	if (ds->maskedFlags & DrawSegmentMaskedMid)
		RenderWall(ds, x1, x2);
	if (ds->maskedFlags & (DrawSegmentBack3DSides | DrawSegmentFront3DSides))
		Render3DFloorWallRange(ds, x1, x2);

	if ((ds->maskedFlags & 0xF) && ds->clipInfo.spriteTopClip != nullptr)
		ds->clipInfo.SetRangeDrawn(x1, x2);
}

void RenderDrawSegment::RenderFog(DrawSegment* ds, int x1, int x2)
{
	RenderViewport* viewport = thread->viewport.get();
	const double viewZ = viewport->viewpoint.Pos.Z;
	const int16_t* top = ds->clipInfo.spriteTopClip;
	const int16_t* bottom = ds->clipInfo.spriteBottomClip;
	if (top == nullptr || bottom == nullptr)
		return;
	if (clip3DFloor.hasTop)
	{
		maskedTop.Project(viewport, clip3DFloor.topHeight - viewZ, &ds->wallCoords);
		maskedTop.ClipTop(x1, x2, ds->clipInfo);
		top = maskedTop.screenRows;
	}
	if (clip3DFloor.hasBottom)
	{
		maskedBottom.Project(viewport, clip3DFloor.bottomHeight - viewZ, &ds->wallCoords);
		maskedBottom.ClipBottom(x1, x2, ds->clipInfo);
		bottom = maskedBottom.screenRows;
	}

	TempSector tempsec;
	sector_t* sector = thread->opaquePass->FakeFlat(frontSector, tempsec.get(), nullptr, nullptr, nullptr, 0, 0, 0, 0);
	ProjectedWallLight light;
	light.SetColormap(sector, lineSegment, side_t::mid, nullptr);
	light.SetLightLeft(thread, ds->wallCoords);

	auto renderfog = std::make_unique<RenderFogBoundary>();
	renderfog->Render(thread, x1, x2, top, bottom, light);
}

void RenderDrawSegment::GetNoWrapMidTextureZ(DrawSegment* ds, FSoftwareTexture* tex, double& ceilZ, double& floorZ)
{
	side_t* side = lineSegment->sidedef;
	line_t* line = lineSegment->linedef;
	FGameTexture* game = tex->GetGameTexture();
	const double yscale = std::fabs(side->textures[side_t::mid].yScale);
	const double height = (game != nullptr ? game->GetDisplayHeight() : tex->GetPhysicalHeight()) / yscale;
	double mid;
	if (line->flags & 0x10)
		mid = std::max(frontSector->GetPlaneTexZ(sector_t::floor), backSector->GetPlaneTexZ(sector_t::floor)) + height;
	else
		mid = std::min(frontSector->GetPlaneTexZ(sector_t::ceiling), backSector->GetPlaneTexZ(sector_t::ceiling));
	double rowoffset = side->textures[side_t::mid].yOffset;
	const FLevelLocals* level = frontSector->Level;
	if ((game != nullptr && game->useWorldPanning()) || (level != nullptr && (level->flags3 & LevelForceWorldPanning)))
		rowoffset /= std::fabs(tex->GetScaleY() * side->textures[side_t::mid].yScale);
	const double viewZ = thread->viewport->viewpoint.Pos.Z;
	ceilZ = rowoffset + mid - viewZ;
	floorZ = ceilZ - height;
}

void RenderDrawSegment::GetMaskedWallTopBottom(DrawSegment* ds, double& top, double& bot)
{
	const vertex_t* v1 = lineSegment->v1;
	const vertex_t* v2 = lineSegment->v2;
	top = std::max(frontSector->ceilingplane.ZatPoint(v1->fX(), v1->fY()),
		frontSector->ceilingplane.ZatPoint(v2->fX(), v2->fY()));
	bot = std::min(frontSector->floorplane.ZatPoint(v1->fX(), v1->fY()),
		frontSector->floorplane.ZatPoint(v2->fX(), v2->fY()));
	if (clip3DFloor.hasTop)
		top = std::min(top, clip3DFloor.topHeight);
	if (clip3DFloor.hasBottom)
		bot = std::max(bot, clip3DFloor.bottomHeight);
}

void RenderDrawSegment::RenderWall(DrawSegment* ds, int x1, int x2)
{
	if (backSector == nullptr || ds->clipInfo.spriteTopClip == nullptr || ds->clipInfo.spriteBottomClip == nullptr)
		return;
	side_t* side = lineSegment->sidedef;
	line_t* line = lineSegment->linedef;
	FSoftwareTexture* tex = GetPalettedSWTexture(side->GetTexture(side_t::mid), true, false, false);
	if (tex == nullptr)
		return;
	RenderViewport* viewport = thread->viewport.get();
	const double viewZ = viewport->viewpoint.Pos.Z;
	const int16_t* top;
	const int16_t* bottom;

	const bool wrap = (line->flags & ML_WRAP_MIDTEX) || (side->Flags & 0x20);
	if (wrap)
	{
		if (clip3DFloor.hasTop)
		{
			maskedTop.Project(viewport, clip3DFloor.topHeight - viewZ, &ds->wallCoords);
			maskedTop.ClipTop(x1, x2, ds->clipInfo);
			top = maskedTop.screenRows;
		}
		else
		{
			top = ds->clipInfo.spriteTopClip;
		}
		if (clip3DFloor.hasBottom)
		{
			maskedBottom.Project(viewport, clip3DFloor.bottomHeight - viewZ, &ds->wallCoords);
			maskedBottom.ClipBottom(x1, x2, ds->clipInfo);
			bottom = maskedBottom.screenRows;
		}
		else
		{
			bottom = ds->clipInfo.spriteBottomClip;
		}
	}
	else
	{
		double ceilZ, floorZ;
		GetNoWrapMidTextureZ(ds, tex, ceilZ, floorZ);
		const FWallCoords& wc = ds->wallCoords;
		if (viewport->viewBottomSlope * wc.depthLeft < -ceilZ && viewport->viewBottomSlope * wc.depthRight < -ceilZ)
			return;
		if (viewport->viewTopSlope * wc.depthLeft > -floorZ && viewport->viewTopSlope * wc.depthRight > -floorZ)
			return;
		if (clip3DFloor.hasBottom && ceilZ < clip3DFloor.bottomHeight - viewZ)
			return;
		if (clip3DFloor.hasTop && floorZ > clip3DFloor.topHeight - viewZ)
			return;
		if (clip3DFloor.hasTop || clip3DFloor.hasBottom)
		{
			double t, b;
			GetMaskedWallTopBottom(ds, t, b);
			ceilZ = std::min(ceilZ, t - viewZ);
			floorZ = std::max(floorZ, b - viewZ);
			if (clip3DFloor.hasTop)
				ceilZ = std::min(ceilZ, clip3DFloor.topHeight - viewZ);
			if (clip3DFloor.hasBottom)
				floorZ = std::max(floorZ, clip3DFloor.bottomHeight - viewZ);
		}
		maskedTop.Project(viewport, ceilZ, &ds->wallCoords);
		maskedBottom.Project(viewport, floorZ, &ds->wallCoords);
		maskedTop.ClipTop(x1, x2, ds->clipInfo);
		maskedBottom.ClipBottom(x1, x2, ds->clipInfo);
		const FLevelLocals* level = frontSector->Level;
		if (thread->clip3D->skyboxDepth != 0
			&& ((line->flags & ML_CLIP_MIDTEX) || (side->Flags & 0x10)
				|| (level != nullptr && (level->flags2 & LEVEL2_CLIPMIDTEX))))
			ClipMidtex(ds, x1, x2);
		top = maskedTop.screenRows;
		bottom = maskedBottom.screenRows;
	}

	TempSector tempsec;
	sector_t* sector = thread->opaquePass->FakeFlat(frontSector, tempsec.get(), nullptr, nullptr, nullptr, 0, 0, 0, 0);
	const int alpha = int(float(std::min(line->alpha, 1.0)) * 65536.0f);
	RenderWallPart renderWallpart(thread);
	renderWallpart.Render(sector, lineSegment, side_t::mid, ds->wallCoords, tex, x1, x2, top, bottom,
		ds->textureMapping, true, (line->flags & ML_ADDTRANS) != 0, alpha);
}

void RenderDrawSegment::ClipMidtex(DrawSegment* ds, int x1, int x2)
{
	RenderViewport* viewport = thread->viewport.get();
	const bool flip = (thread->portal->viewMirrorFlags & 1) != 0;
	ProjectedWallLine* most = thread->frameMemory->AllocArray<ProjectedWallLine>(1);
	most->Project(viewport, frontSector->ceilingplane, &ds->wallCoords, lineSegment, flip);
	for (int x = x1; x < x2; x++)
		maskedTop.screenRows[x] = std::max(maskedTop.screenRows[x], most->screenRows[x]);
	most->Project(viewport, frontSector->floorplane, &ds->wallCoords, lineSegment, flip);
	for (int x = x1; x < x2; x++)
		maskedBottom.screenRows[x] = std::min(maskedBottom.screenRows[x], most->screenRows[x]);
}

namespace
{

FSoftwareTexture* SideTextureOf(const F3DFloor* rover, const seg_t* curline)
{
	FTextureID id;
	if (rover->flags & 0x20000)
		id = curline->sidedef->GetTexture(side_t::top);
	else if (rover->flags & 0x40000)
		id = curline->sidedef->GetTexture(side_t::bottom);
	else if (rover->master != nullptr && rover->master->sidedef[0] != nullptr)
		id = rover->master->sidedef[0]->GetTexture(side_t::mid);
	if (!id.isValid())
		return nullptr;
	return GetPalettedSWTexture(id, true, false, true);
}

bool Usable(const F3DFloor* rover)
{
	return (rover->flags & 0x1) && (rover->flags & 0x4) && FlatFloor(rover);
}

}

void RenderDrawSegment::Render3DFloorWallRange(DrawSegment* ds, int x1, int x2)
{
	if (backSector == nullptr)
		return;
	if ((ds->maskedFlags & 0x3) == 0x2)
		std::swap(frontSector, backSector);
	if (backSector->e == nullptr)
		return;

	const double floorZ = backSector->floorplane.ZatPoint(backSector->centerspot.X, backSector->centerspot.Y);
	const double ceilZ = backSector->ceilingplane.ZatPoint(backSector->centerspot.X, backSector->centerspot.Y);
	const double bottom = clip3DFloor.hasBottom ? clip3DFloor.bottomHeight : floorZ;
	const double top = clip3DFloor.hasTop ? clip3DFloor.topHeight : ceilZ;
	if (bottom >= frontSector->ceilingplane.ZatPoint(frontSector->centerspot.X, frontSector->centerspot.Y)
		|| top <= frontSector->floorplane.ZatPoint(frontSector->centerspot.X, frontSector->centerspot.Y))
		return;

	TArray<F3DFloor*>& backFloors = backSector->e->extraFloors;
	TArray<F3DFloor*> noFloors;
	TArray<F3DFloor*>& frontFloors = frontSector->e != nullptr ? frontSector->e->extraFloors : noFloors;
	const int count = int(backFloors.Size());

	auto draw = [&](F3DFloor* chosen, F3DFloor* fallback) {
		FSoftwareTexture* tex = chosen != nullptr ? SideTextureOf(chosen, lineSegment) : nullptr;
		F3DFloor* floor = chosen;
		if (tex == nullptr && fallback != nullptr)
		{
			floor = fallback;
			tex = SideTextureOf(fallback, lineSegment);
		}
		if (tex != nullptr && floor != nullptr)
			Render3DFloorWall(ds, x1, x2, floor, top, bottom, tex);
	};

	if (clip3DFloor.upward)
	{
		bool hiddenSeen = false;
		for (int i = count - 1; i >= 0; i--)
		{
			F3DFloor* rover = backFloors[i];
			if (!(rover->flags & 0x1))
				continue;
			const bool candidate = (rover->flags & 0x4) && FlatFloor(rover) && TopOf(rover) > bottom
				&& BottomOf(rover) < ceilZ && TopOf(rover) > floorZ;
			const bool passed = !candidate;
			if (!candidate && i != 0)
				continue;
			if (passed || BottomOf(rover) >= top)
			{
				if (hiddenSeen)
					return;
				F3DFloor* found = nullptr;
				for (int j = int(frontFloors.Size()) - 1; j >= 0; j--)
				{
					F3DFloor* f = frontFloors[j];
					if (f->model == rover->model)
						break;
					if (!Usable(f) || TopOf(f) <= bottom)
						continue;
					if (BottomOf(f) >= top)
						break;
					if (f->flags & (0x200 | 0x2000))
						found = f;
					break;
				}
				if (found == nullptr || ((found->flags & 0x10) && (rover->flags & 0x10)))
					return;
				draw(found, rover);
				return;
			}
			bool hidden = false;
			for (int j = int(frontFloors.Size()) - 1; j >= 0; j--)
			{
				F3DFloor* f = frontFloors[j];
				if (f->model == rover->model)
				{
					hidden = true;
					break;
				}
				if (!Usable(f) || TopOf(f) <= bottom)
					continue;
				if (BottomOf(f) >= top)
					break;
				const bool bothSolid = (f->flags & 0x2) && (rover->flags & 0x2);
				const bool bothSee = !(f->flags & 0x2) && !(rover->flags & 0x2) && f->alpha != 255 && rover->alpha != 255;
				if (bothSolid || bothSee)
				{
					hidden = true;
					break;
				}
				if ((f->flags & 0x10) && (rover->flags & 0x10))
					return;
				break;
			}
			if (hidden)
			{
				hiddenSeen = true;
				continue;
			}
			draw(rover, nullptr);
			return;
		}
	}
	else
	{
		for (int i = 0; i < count; i++)
		{
			F3DFloor* rover = backFloors[i];
			if (!(rover->flags & 0x1))
				continue;
			const bool candidate = (rover->flags & 0x4) && FlatFloor(rover) && BottomOf(rover) < top
				&& TopOf(rover) > floorZ && BottomOf(rover) < ceilZ;
			const bool passed = !candidate;
			if (!candidate && i != count - 1)
				continue;
			if (passed || TopOf(rover) <= bottom)
			{
				F3DFloor* found = nullptr;
				for (F3DFloor* f : frontFloors)
				{
					if (f->model == rover->model)
						break;
					if (!Usable(f) || BottomOf(f) >= top)
						continue;
					if (TopOf(f) <= bottom)
						break;
					if (f->flags & (0x200 | 0x2000))
						found = f;
					break;
				}
				if (found == nullptr || ((found->flags & 0x10) && (rover->flags & 0x10)))
					return;
				draw(found, rover);
				return;
			}
			for (F3DFloor* f : frontFloors)
			{
				if (f->model == rover->model)
					return;
				if (!Usable(f) || BottomOf(f) >= top)
					continue;
				if (TopOf(f) <= bottom)
					break;
				const bool bothSolid = (f->flags & 0x2) && (rover->flags & 0x2);
				const bool bothSee = !(f->flags & 0x2) && !(rover->flags & 0x2) && f->alpha != 255 && rover->alpha != 255;
				if (bothSolid || bothSee)
					return;
				if ((f->flags & 0x10) && (rover->flags & 0x10))
					return;
				break;
			}
			draw(rover, nullptr);
			return;
		}
	}
}

void RenderDrawSegment::Render3DFloorWall(DrawSegment* ds, int x1, int x2, F3DFloor* rover, double clipTop,
	double clipBottom, FSoftwareTexture* rw_pic)
{
	const int alpha = rover->alpha * 65536 / 255;
	if (alpha < 1)
		return;
	if (ds->clipInfo.spriteTopClip == nullptr || ds->clipInfo.spriteBottomClip == nullptr)
		return;
	RenderViewport* viewport = thread->viewport.get();
	const double viewZ = viewport->viewpoint.Pos.Z;
	maskedTop.Project(viewport, clipTop - viewZ, &ds->wallCoords);
	maskedBottom.Project(viewport, clipBottom - viewZ, &ds->wallCoords);
	maskedTop.ClipTop(x1, x2, ds->clipInfo);
	maskedBottom.ClipBottom(x1, x2, ds->clipInfo);

	ProjectedWallTexcoords walltexcoords;
	walltexcoords.Project3DFloor(viewport, rover, lineSegment, ds->wallCoords, rw_pic);
	RenderWallPart renderWallpart(thread);
	renderWallpart.Render(lineSegment->frontsector, lineSegment, side_t::top, ds->wallCoords, rw_pic, x1, x2, maskedTop.screenRows,
		maskedBottom.screenRows, walltexcoords, true, (rover->flags & 0x10000000) != 0, alpha);
	RenderDecal::RenderDecals(thread, ds, lineSegment, lineSegment->frontsector, maskedTop.screenRows,
		maskedBottom.screenRows, true);
}

}
