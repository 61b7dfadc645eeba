#include "render/software/wall_segment.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/setup/line_action_numbers.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/level_fog.h"
#include "render/software/light_visibility.h"
#include "render/software/opaque_pass.h"
#include "render/software/render_memory.h"
#include "render/software/render_decal.h"
#include "render/software/render_portal.h"
#include "render/software/render_scene.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/viewport.h"
#include "render/software/visible_plane.h"
#include "render/software/wall_part.h"
#include "textures/palette.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

CVAR(Bool, r_fogboundary, true, 0)
CVAR(Bool, r_drawmirrors, true, 0)

namespace swrenderer
{

namespace
{

// Which side of the plane the point lies on, with a dead zone: positive in
// front (where the normal points).
double PlaneSide(const secplane_t& p, const TVector3<double>& pos)
{
	return p.normal.X * pos.X + p.normal.Y * pos.Y + p.normal.Z * pos.Z + p.D;
}

bool PlanesEqual(const secplane_t& a, const secplane_t& b)
{
	return a.normal.X == b.normal.X && a.normal.Y == b.normal.Y && a.normal.Z == b.normal.Z && a.D == b.D;
}

bool TransformsEqual(const FTransform& a, const FTransform& b)
{
	return a.xOffs == b.xOffs && a.yOffs + a.baseyOffs == b.yOffs + b.baseyOffs && a.xScale == b.xScale
		&& a.yScale == b.yScale && a.Angle + a.baseAngle == b.Angle + b.baseAngle;
}

bool ColormapsEqual(const FColormap& a, const FColormap& b)
{
	return a.LightColor == b.LightColor && a.FadeColor == b.FadeColor && a.Desaturation == b.Desaturation
		&& a.BlendFactor == b.BlendFactor && a.FogDensity == b.FogDensity;
}

bool HasLightList(const sector_t* sector)
{
	return sector->e != nullptr && sector->e->lightList.Size() > 0;
}

FSoftwareTexture* SideTexture(const side_t* side, int part)
{
	FTextureID id = side->GetTexture(part);
	if (!id.isValid())
		return nullptr;
	return GetPalettedSWTexture(id, true, false, true);
}

void SetSeen(uint16_t& flags, uint16_t bit)
{
	// Several render threads may set bits of the same record at once. A bit
	// already set is only read: a write would move the record's cache line
	// between the threads' processors on every visit.
	std::atomic_ref<uint16_t> shared(flags);
	if ((shared.load(std::memory_order_relaxed) & bit) == 0)
		shared.fetch_or(bit);
}

// Whether a bit that SetSeen sets is set yet, read as SetSeen reads it (the
// other threads may be setting it).
bool IsSeen(uint16_t& flags, uint16_t bit)
{
	return (std::atomic_ref<uint16_t>(flags).load(std::memory_order_relaxed) & bit) != 0;
}

// Projects the seg for the view; false when it faces away, lies outside
// the view or misses the portal's window.
bool ProjectSeg(RenderThread* thread, seg_t* line, FWallCoords& wallCoords)
{
	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;
	const vertex_t* v1 = line->v1;
	const vertex_t* v2 = line->v2;
	if ((v2->fY() - v1->fY()) * (v1->fX() - pos.X) + (v1->fX() - v2->fX()) * (v1->fY() - pos.Y) >= 0)
		return false;
	if (wallCoords.Init(thread, TVector2<double>(v1->fX() - pos.X, v1->fY() - pos.Y),
			TVector2<double>(v2->fX() - pos.X, v2->fY() - pos.Y), line))
		return false;
	const RenderPortal* portal = thread->portal.get();
	return wallCoords.screenLeft < portal->windowRight && portal->windowLeft < wallCoords.screenRight;
}

// A sector's ceiling and floor heights at the seg's two ends.
void HeightsAtEnds(const sector_t* sector, const seg_t* line, double& ceiling1, double& floor1, double& ceiling2,
	double& floor2)
{
	ceiling1 = sector->ceilingplane.ZatPoint(line->v1->fX(), line->v1->fY());
	floor1 = sector->floorplane.ZatPoint(line->v1->fX(), line->v1->fY());
	ceiling2 = sector->ceilingplane.ZatPoint(line->v2->fX(), line->v2->fY());
	floor2 = sector->floorplane.ZatPoint(line->v2->fX(), line->v2->fY());
}

// Whether a middle texture on the seg keeps the planes behind it from
// merging with the front sector's: the level, the line or the side clips
// the texture to its sector.
bool MidTextureClips(const seg_t* line, const sector_t* front)
{
	if (!line->sidedef->GetTexture(side_t::mid).isValid())
		return false;
	const FLevelLocals* level = front->Level;
	return (level != nullptr && (level->flags2 & LEVEL2_CLIPMIDTEX)) || (line->linedef->flags & 0x180000)
		|| (line->sidedef->Flags & 0x30);
}

// A wall's top and bottom edges narrowed to the rows still open.
void ClipEdgesToOpening(const RenderOpaquePass* pass, int16_t* top, int16_t* bottom, int x1, int x2)
{
	for (int x = x1; x < x2; x++)
	{
		top[x] = std::max<int16_t>(top[x], pass->openTop[x]);
		bottom[x] = std::min<int16_t>(bottom[x], pass->openBottom[x]);
	}
}

void SetPlaneColumn(VisiblePlane* plane, int x, int top, int bottom)
{
	if (top < bottom)
	{
		plane->planeTop[x] = uint16_t(top);
		plane->planeBottom[x] = uint16_t(bottom);
	}
}

// Widens the plane over the columns (another plane where they are taken)
// and marks them: a ceiling from the clip above down to the wall's top edge,
// no lower than the open rows reach; a floor from the wall's bottom edge, no
// higher than the open rows reach, down to the clip below. The clip is the
// open rows' unless a 3D floor's slab gives its own.
void MarkPlaneColumns(RenderThread* thread, VisiblePlane*& plane, bool ceiling, const short* slabClip,
	const int16_t* wallEdge, int x1, int x2)
{
	if (plane == nullptr)
		return;
	plane = thread->planeList->GetRange(plane, x1, x2);
	const RenderOpaquePass* pass = thread->opaquePass.get();
	if (ceiling)
	{
		const short* topClip = slabClip != nullptr ? slabClip : pass->openTop;
		for (int x = x1; x < x2; x++)
			SetPlaneColumn(plane, x, topClip[x], std::min<int>(pass->openBottom[x], wallEdge[x]));
	}
	else
	{
		const short* bottomClip = slabClip != nullptr ? slabClip : pass->openBottom;
		for (int x = x1; x < x2; x++)
			SetPlaneColumn(plane, x, std::max<int>(wallEdge[x], pass->openTop[x]), bottomClip[x]);
	}
}

}

// --- tests of a seg ------------------------------------------------------------------

bool SWRenderLine::IsVisiblePortal() const
{
	const line_t* line = lineSegment->linedef;
	if (line == nullptr || line->portalindex < 0 || line->sidedef[0] != lineSegment->sidedef)
		return false;
	const FLevelLocals* level = frontSector->Level;
	if (level == nullptr || unsigned(line->portalindex) >= level->linePortals.Size())
		return false;
	return (level->linePortals[line->portalindex].mFlags & 1) != 0;
}

bool SWRenderLine::IsMirror() const
{
	const line_t* line = lineSegment->linedef;
	return line != nullptr && line->special == Line_Mirror && r_drawmirrors && line->sidedef[0] == lineSegment->sidedef;
}

bool SWRenderLine::ShouldMarkPortal() const
{
	return IsMirror() || IsVisiblePortal();
}

bool SWRenderLine::HeightsCloseLine() const
{
	return (backCeilingZ1 <= frontFloorZ1 && backCeilingZ2 <= frontFloorZ2)
		|| (backFloorZ1 >= frontCeilingZ1 && backFloorZ2 >= frontCeilingZ2);
}

bool SWRenderLine::IsSolid() const
{
	if (backSector == nullptr || IsVisiblePortal())
		return true;
	if (HeightsCloseLine())
		return true;
	return IsDoorClosed();
}

bool SWRenderLine::IsDoorClosed() const
{
	if (backSector == nullptr || IsVisiblePortal())
		return false;
	if (HeightsCloseLine())
		return false;
	const bool backSky = IsSkyFlat(backSector->GetTexture(sector_t::ceiling));
	const bool frontSky = IsSkyFlat(frontSector->GetTexture(sector_t::ceiling));
	if (backSky && (frontSky || backCeilingZ1 > backFloorZ1))
		return false;
	if (!backSky && backCeilingZ1 > backFloorZ1)
		return false;
	if (!(backCeilingZ2 <= backFloorZ2))
		return false;
	const side_t* side = lineSegment->sidedef;
	if (!((backCeilingZ1 >= frontCeilingZ1 && backCeilingZ2 >= frontCeilingZ2)
			|| side->GetTexture(side_t::top).isValid()))
		return false;
	if (!((backFloorZ1 <= frontFloorZ1 && backFloorZ2 <= frontFloorZ2) || side->GetTexture(side_t::bottom).isValid()))
		return false;
	return true;
}

bool SWRenderLine::SkyboxCompare(sector_t* frontsector, sector_t* backsector)
{
	for (int plane : { sector_t::floor, sector_t::ceiling })
	{
		FSectorPortal* a = frontsector->ValidatePortal(plane);
		FSectorPortal* b = backsector->ValidatePortal(plane);
		if (a == b)
			continue;
		const bool aSky = a != nullptr && (a->mType == PORTS_SKYVIEWPOINT || a->mType == SectorPortalType::Plane);
		const bool bSky = b != nullptr && (b->mType == PORTS_SKYVIEWPOINT || b->mType == SectorPortalType::Plane);
		if (aSky && bSky)
			continue;
		return true;
	}
	return false;
}

bool SWRenderLine::IsInvisibleLine() const
{
	if (backSector == nullptr || IsVisiblePortal())
		return false;
	if (HeightsCloseLine())
		return false;
	if (IsDoorClosed())
		return false;
	const sector_t* f = frontSector;
	const sector_t* b = backSector;
	const bool same = PlanesEqual(f->floorplane, b->floorplane) && PlanesEqual(f->ceilingplane, b->ceilingplane)
		&& !SkyboxCompare(frontSector, backSector) && f->lightlevel == b->lightlevel
		&& f->GetTexture(sector_t::floor) == b->GetTexture(sector_t::floor)
		&& f->GetTexture(sector_t::ceiling) == b->GetTexture(sector_t::ceiling)
		&& TransformsEqual(f->planes[sector_t::floor].xform, b->planes[sector_t::floor].xform)
		&& TransformsEqual(f->planes[sector_t::ceiling].xform, b->planes[sector_t::ceiling].xform)
		&& f->GetFloorLight() == b->GetFloorLight() && f->GetCeilingLight() == b->GetCeilingLight()
		&& (f->planes[sector_t::floor].Flags & ~0x132) == (b->planes[sector_t::floor].Flags & ~0x132)
		&& (f->planes[sector_t::ceiling].Flags & ~0x132) == (b->planes[sector_t::ceiling].Flags & ~0x132)
		&& ColormapsEqual(f->Colormap, b->Colormap) && !lineSegment->sidedef->GetTexture(side_t::mid).isValid()
		&& !HasLightList(f) && !HasLightList(b);
	return same;
}

bool SWRenderLine::ShouldMarkFloor() const
{
	if (floorPlane == nullptr)
		return false;
	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;
	if (frontSector->heightsec == nullptr || (frontSector->MoreFlags & SECMF_IGNOREHEIGHTSEC))
	{
		const secplane_t& p = frontSector->floorplane;
		const double side = PlaneSide(p, pos);
		const bool above = p.normal.Z > 0 ? side > 1.0 / 65536 : side < -1.0 / 65536;
		if (!above)
			return false;
	}
	if (IsMirror() || backSector == nullptr || IsVisiblePortal())
		return true;
	if (HeightsCloseLine())
		return true;
	const sector_t* f = frontSector;
	const sector_t* b = backSector;
	if (!PlanesEqual(f->floorplane, b->floorplane) || f->lightlevel != b->lightlevel
		|| f->GetTexture(sector_t::floor) != b->GetTexture(sector_t::floor)
		|| f->GetFloorLight() != b->GetFloorLight()
		|| !TransformsEqual(f->planes[sector_t::floor].xform, b->planes[sector_t::floor].xform)
		|| f->planes[sector_t::floor].alpha != b->planes[sector_t::floor].alpha || f->heightsec != nullptr
		|| (f->planes[sector_t::floor].Flags & ~0x132) != (b->planes[sector_t::floor].Flags & ~0x132)
		|| !ColormapsEqual(f->Colormap, b->Colormap) || HasLightList(f) || HasLightList(b))
		return true;
	return MidTextureClips(lineSegment, f);
}

bool SWRenderLine::ShouldMarkCeiling() const
{
	if (ceilingPlane == nullptr)
		return false;
	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;
	const bool frontSky = IsSkyFlat(frontSector->GetTexture(sector_t::ceiling));
	if ((frontSector->heightsec == nullptr || (frontSector->MoreFlags & SECMF_IGNOREHEIGHTSEC)) && !frontSky)
	{
		const secplane_t& p = frontSector->ceilingplane;
		const double side = PlaneSide(p, pos);
		const bool below = p.normal.Z < 0 ? side > 1.0 / 65536 : side < -1.0 / 65536;
		if (!below)
			return false;
	}
	if (IsMirror() || backSector == nullptr || IsVisiblePortal())
		return true;
	if (HeightsCloseLine())
		return true;
	const sector_t* f = frontSector;
	const sector_t* b = backSector;
	if (frontSky && IsSkyFlat(b->GetTexture(sector_t::ceiling)))
		return false;
	if (!PlanesEqual(f->ceilingplane, b->ceilingplane) || f->lightlevel != b->lightlevel
		|| f->GetTexture(sector_t::ceiling) != b->GetTexture(sector_t::ceiling)
		|| f->GetCeilingLight() != b->GetCeilingLight()
		|| !TransformsEqual(f->planes[sector_t::ceiling].xform, b->planes[sector_t::ceiling].xform)
		|| f->planes[sector_t::ceiling].alpha != b->planes[sector_t::ceiling].alpha
		|| (f->heightsec != nullptr && !frontSky) || f->planes[sector_t::ceiling].Flags != b->planes[sector_t::ceiling].Flags
		|| !ColormapsEqual(f->Colormap, b->Colormap) || HasLightList(f) || HasLightList(b))
		return true;
	return MidTextureClips(lineSegment, f);
}

bool SWRenderLine::IsFogBoundary(sector_t* front, sector_t* back) const
{
	return r_fogboundary && thread->viewport->cameraLight.fixedColormap == nullptr && front->Colormap.FadeColor != 0
		&& front->Colormap.FadeColor != back->Colormap.FadeColor
		&& (!IsSkyFlat(front->GetTexture(sector_t::ceiling)) || !IsSkyFlat(back->GetTexture(sector_t::ceiling)));
}

// --- one seg --------------------------------------------------------------------------

void SWRenderLine::Render(seg_t* line, subsector_t* sub, sector_t* sector, sector_t* fakebacksector,
	VisiblePlane* linefloorplane, VisiblePlane* lineceilingplane, Fake3DOpaque opaque3dfloor)
{
	lineSegment = line;
	subsector = sub;
	frontSector = sector;
	floorPlane = linefloorplane;
	ceilingPlane = lineceilingplane;
	kind = opaque3dfloor;
	upperProjected = lowerProjected = false;

	if (!ProjectSeg(thread, line, wallCoords))
		return;

	if (line->linedef == nullptr)
	{
		if (sub != nullptr && thread->clipSegments->Check(wallCoords.screenLeft, wallCoords.screenRight))
			SetSeen(sub->flags, SSECF_SEEN);
		return;
	}

	HeightsAtEnds(frontSector, line, frontCeilingZ1, frontFloorZ1, frontCeilingZ2, frontFloorZ2);

	if (kind.kind != Fake3DOpaque::BackSide3D)
	{
		backSector = line->backsector;
		if (backSector != nullptr)
		{
			backSector = thread->opaquePass->FakeFlat(backSector, tempSector.get(), nullptr, nullptr, line,
				wallCoords.screenLeft, wallCoords.screenRight, frontCeilingZ1, frontCeilingZ2);
		}
	}
	else
	{
		backSector = fakebacksector;
	}
	if (backSector != nullptr)
	{
		HeightsAtEnds(backSector, line, backCeilingZ1, backFloorZ1, backCeilingZ2, backFloorZ2);
		if (kind.kind == Fake3DOpaque::BackSide3D)
		{
			kind.clipBottomFront = backFloorZ1 <= frontFloorZ1 && backFloorZ2 <= frontFloorZ2;
			kind.clipTopFront = backCeilingZ1 >= frontCeilingZ1 && backCeilingZ2 >= frontCeilingZ2;
		}
	}

	doorClosed = IsDoorClosed();

	if (IsInvisibleLine())
	{
		if (sub != nullptr && !IsSeen(sub->flags, SSECF_SEEN)
			&& thread->clipSegments->Check(wallCoords.screenLeft, wallCoords.screenRight))
			SetSeen(sub->flags, SSECF_SEEN);
		return;
	}

	variablesSet = false;
	if (thread->clipSegments->Clip(wallCoords.screenLeft, wallCoords.screenRight, IsSolid(), this) && sub != nullptr)
		SetSeen(sub->flags, SSECF_SEEN);
}

void SWRenderLine::SetWallVariables()
{
	RenderViewport* viewport = thread->viewport.get();
	const bool mirrorFlip = (thread->portal->viewMirrorFlags & 1) != 0;

	if (backSector != nullptr)
	{
		if (frontCeilingZ1 > backCeilingZ1 || frontCeilingZ2 > backCeilingZ2)
		{
			wallUpper.Project(viewport, backSector->ceilingplane, &wallCoords, lineSegment, mirrorFlip);
			upperProjected = true;
		}
		if (frontFloorZ1 < backFloorZ1 || frontFloorZ2 < backFloorZ2)
		{
			wallLower.Project(viewport, backSector->floorplane, &wallCoords, lineSegment, mirrorFlip);
			lowerProjected = true;
		}
	}

	if (lineSegment->linedef->special == Line_Horizon)
	{
		const int16_t row = int16_t(viewport->viewWindow.CenterY);
		for (int x = std::max<int>(wallCoords.screenLeft, 0); x < std::min<int>(wallCoords.screenRight, 12000); x++)
			wallTop.screenRows[x] = wallBottom.screenRows[x] = row;
		ceilingResult = floorResult = 0;
	}
	else
	{
		ceilingResult = wallTop.Project(viewport, frontSector->ceilingplane, &wallCoords, lineSegment, mirrorFlip);
		floorResult = wallBottom.Project(viewport, frontSector->floorplane, &wallCoords, lineSegment, mirrorFlip);
	}

	// In a scene the other render threads read the line's flags while this
	// one draws: the main thread sets the bit once they are done. Threads
	// outside a scene (tests) set it themselves.
	line_t* drawnLine = lineSegment->linedef;
	if (thread->scene == nullptr)
	{
		std::atomic_ref<uint32_t> lineFlags(drawnLine->flags);
		if ((lineFlags.load(std::memory_order_relaxed) & ML_MAPPED) == 0)
			lineFlags.fetch_or(ML_MAPPED);
	}
	else if (!thread->scene->dontMapLines && (drawnLine->flags & ML_MAPPED) == 0)
	{
		thread->opaquePass->newlyMappedLines.Push(drawnLine);
	}

	markFloor = ShouldMarkFloor();
	markCeiling = ShouldMarkCeiling();
	SetTextures();

	if (backSector != nullptr && IsSkyFlat(frontSector->GetTexture(sector_t::ceiling))
		&& IsSkyFlat(backSector->GetTexture(sector_t::ceiling)) && !IsMirror())
	{
		const int x1 = std::max<int>(wallCoords.screenLeft, 0);
		const int x2 = std::min<int>(wallCoords.screenRight, 12000);
		if (upperProjected)
		{
			std::copy(wallUpper.screenRows + x1, wallUpper.screenRows + x2, wallTop.screenRows + x1);
		}
		else if (lowerProjected && !PlanesEqual(frontSector->ceilingplane, backSector->ceilingplane))
		{
			wallTop.Project(viewport, backSector->ceilingplane, &wallCoords, lineSegment, mirrorFlip);
		}
	}
}

void SWRenderLine::SetTextures()
{
	topTexture = middleTexture = bottomTexture = nullptr;
	if (IsMirror())
		return;
	if (backSector != nullptr)
	{
		SetTopTexture();
		SetBottomTexture();
	}
	else
	{
		SetMiddleTexture();
	}
}

void SWRenderLine::SetTopTexture()
{
	if ((frontCeilingZ1 > backCeilingZ1 || frontCeilingZ2 > backCeilingZ2)
		&& !(IsSkyFlat(frontSector->GetTexture(sector_t::ceiling)) && IsSkyFlat(backSector->GetTexture(sector_t::ceiling))))
		topTexture = SideTexture(lineSegment->sidedef, side_t::top);
}

void SWRenderLine::SetMiddleTexture()
{
	if (IsVisiblePortal() || lineSegment->linedef->special == Line_Horizon)
		return;
	middleTexture = SideTexture(lineSegment->sidedef, side_t::mid);
}

void SWRenderLine::SetBottomTexture()
{
	if (frontFloorZ1 < backFloorZ1 || frontFloorZ2 < backFloorZ2)
		bottomTexture = SideTexture(lineSegment->sidedef, side_t::bottom);
}

bool SWRenderLine::RenderWallSegment(int start, int stop)
{
	if (!variablesSet)
	{
		SetWallVariables();
		variablesSet = true;
	}

	RenderOpaquePass* pass = thread->opaquePass.get();
	auto* draw_segment = thread->frameMemory->NewObject<DrawSegment>();
	if (kind.kind == Fake3DOpaque::Plain)
		thread->drawSegments->Push(draw_segment);

	draw_segment->clipInfo.portalUniq = thread->portal->portalUniq;
	draw_segment->wallCoords = wallCoords;
	draw_segment->x1 = int16_t(start);
	draw_segment->x2 = int16_t(stop);
	draw_segment->lineSegment = lineSegment;
	draw_segment->clipInfo.subsectorDepth =
		subsector != nullptr ? int(pass->GetSubsectorDepth(subsector->subsectornum)) : 0;

	const bool mirror = IsMirror();
	const bool visiblePortal = IsVisiblePortal();
	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;
	const side_t* side = lineSegment->sidedef;

	if (mirror || visiblePortal)
	{
		draw_segment->clipInfo.silhouette = 0x3;
	}
	else if (backSector != nullptr)
	{
		uint8_t silhouette = 0;
		if (frontFloorZ1 > backFloorZ1 || frontFloorZ2 > backFloorZ2
			|| PlaneSide(backSector->floorplane, pos) < -1.0 / 65536)
			silhouette |= 0x1;
		if (frontCeilingZ1 < backCeilingZ1 || frontCeilingZ2 < backCeilingZ2
			|| PlaneSide(backSector->ceilingplane, pos) < -1.0 / 65536)
			silhouette |= 0x2;
		if (doorClosed || (backCeilingZ1 <= frontFloorZ1 && backCeilingZ2 <= frontFloorZ2))
		{
			draw_segment->clipInfo.SetBottomClip(thread, start, stop, int16_t(-1));
			silhouette |= 0x1;
		}
		if (doorClosed || (backFloorZ1 >= frontCeilingZ1 && backFloorZ2 >= frontCeilingZ2))
		{
			draw_segment->clipInfo.SetTopClip(thread, start, stop, int16_t(ViewHeight));
			silhouette |= 0x2;
		}
		draw_segment->clipInfo.silhouette = silhouette;

		if (kind.kind == Fake3DOpaque::Plain && (ceilingResult != 2 || !side->GetTexture(side_t::top).isValid())
			&& (floorResult != 1 || !side->GetTexture(side_t::bottom).isValid())
			&& wallCoords.depthLeft >= 1.0f / 128 && wallCoords.depthRight >= 1.0f / 128)
		{
			sector_t* realBack = lineSegment->backsector;
			if (r_3dfloors)
			{
				if (realBack != nullptr && realBack->e != nullptr)
				{
					for (F3DFloor* rover : realBack->e->extraFloors)
					{
						if ((rover->flags & 0x4) && (rover->flags & 0xC000) != 0x8000)
						{
							draw_segment->maskedFlags |= DrawSegmentBack3DSides;
							break;
						}
					}
				}
				if (frontSector->e != nullptr)
				{
					for (F3DFloor* rover : frontSector->e->extraFloors)
					{
						if ((rover->flags & 0x4) && (rover->flags & 0xC000) != 0)
						{
							draw_segment->maskedFlags |= DrawSegmentFront3DSides;
							break;
						}
					}
				}
			}
			if (IsFogBoundary(frontSector, backSector))
				draw_segment->maskedFlags |= DrawSegmentFogBoundary;

			if (lineSegment->linedef->alpha > 0 && side->GetTexture(side_t::mid).isValid())
			{
				FSoftwareTexture* pic = SideTexture(side, side_t::mid);
				if (pic != nullptr)
				{
					draw_segment->maskedFlags |= DrawSegmentMaskedMid;
					draw_segment->textureMapping.ProjectTranslucent(thread->viewport.get(), frontSector, backSector,
						lineSegment, wallCoords, pic);
					draw_segment->clipInfo.silhouette = 0x3;
				}
			}
			if (draw_segment->maskedFlags & 0xF)
			{
				draw_segment->clipInfo.SetBackupClip(thread, start, stop, pass->openTop);
				thread->drawSegments->PushTranslucent(draw_segment);
			}
		}
	}
	else
	{
		draw_segment->clipInfo.SetTopClip(thread, start, stop, int16_t(ViewHeight));
		draw_segment->clipInfo.SetBottomClip(thread, start, stop, int16_t(-1));
		draw_segment->clipInfo.silhouette = 0x3;
	}

	ClipSegmentTopBottom(start, stop);
	MarkCeilingPlane(start, stop);
	MarkFloorPlane(start, stop);
	Mark3DFloors(start, stop);

	if (kind.kind != Fake3DOpaque::Plain)
		return false;

	MarkOpaquePassClip(start, stop);

	if (((draw_segment->maskedFlags & 0xF) || (draw_segment->clipInfo.silhouette & 0x2))
		&& draw_segment->clipInfo.spriteTopClip == nullptr)
		draw_segment->clipInfo.SetTopClip(thread, start, stop, pass->openTop);
	if (((draw_segment->maskedFlags & 0xF) || (draw_segment->clipInfo.silhouette & 0x1))
		&& draw_segment->clipInfo.spriteBottomClip == nullptr)
		draw_segment->clipInfo.SetBottomClip(thread, start, stop, pass->openBottom);

	if (viewactive)
	{
		RenderMiddleTexture(start, stop);
		RenderTopTexture(start, stop);
		RenderBottomTexture(start, stop);
	}

	if (mirror || visiblePortal)
	{
		thread->portal->AddLinePortal(lineSegment->linedef, start, stop, draw_segment->clipInfo.spriteTopClip,
			draw_segment->clipInfo.spriteBottomClip);
	}
	else
	{
		RenderDecal::RenderDecals(thread, draw_segment, lineSegment, frontSector, wallTop.screenRows,
			wallBottom.screenRows, false);
	}
	return true;
}

void SWRenderLine::ClipSegmentTopBottom(int x1, int x2)
{
	ClipEdgesToOpening(thread->opaquePass.get(), wallTop.screenRows, wallBottom.screenRows, x1, x2);
}

void SWRenderLine::MarkCeilingPlane(int x1, int x2)
{
	const Floor3DState* floor3d = thread->clip3D->current3DFloor;
	const short* slabClip = kind.kind == Fake3DOpaque::Ceiling3D && floor3d != nullptr ? floor3d->ceilingClip : nullptr;
	if (markCeiling)
		MarkPlaneColumns(thread, ceilingPlane, true, slabClip, wallTop.screenRows, x1, x2);
}

void SWRenderLine::MarkFloorPlane(int x1, int x2)
{
	const Floor3DState* floor3d = thread->clip3D->current3DFloor;
	const short* slabClip = kind.kind == Fake3DOpaque::Floor3D && floor3d != nullptr ? floor3d->floorClip : nullptr;
	if (markFloor)
		MarkPlaneColumns(thread, floorPlane, false, slabClip, wallBottom.screenRows, x1, x2);
}

void SWRenderLine::Mark3DFloors(int x1, int x2)
{
	if (kind.kind != Fake3DOpaque::BackSide3D)
		return;
	Floor3DState* floor3d = thread->clip3D->current3DFloor;
	if (floor3d == nullptr || floor3d->floorClip == nullptr || floor3d->ceilingClip == nullptr)
		return;
	const RenderOpaquePass* pass = thread->opaquePass.get();
	for (int x = x1; x < x2; x++)
	{
		floor3d->floorClip[x] = kind.clipBottomFront ? wallBottom.screenRows[x] : ClampLowerEdge(pass, x);
		floor3d->ceilingClip[x] = kind.clipTopFront ? wallTop.screenRows[x] : ClampUpperEdge(pass, x);
	}
}

int16_t SWRenderLine::ClampUpperEdge(const RenderOpaquePass* pass, int x)
{
	wallUpper.screenRows[x] =
		std::max<int16_t>(wallTop.screenRows[x], std::min<int16_t>(pass->openBottom[x], wallUpper.screenRows[x]));
	return wallUpper.screenRows[x];
}

int16_t SWRenderLine::ClampLowerEdge(const RenderOpaquePass* pass, int x)
{
	wallLower.screenRows[x] =
		std::min<int16_t>(wallBottom.screenRows[x], std::max<int16_t>(pass->openTop[x], wallLower.screenRows[x]));
	return wallLower.screenRows[x];
}

void SWRenderLine::MarkOpaquePassClip(int x1, int x2)
{
	RenderOpaquePass* pass = thread->opaquePass.get();
	if (middleTexture != nullptr)
	{
		for (int x = x1; x < x2; x++)
		{
			pass->openTop[x] = short(ViewHeight);
			pass->openBottom[x] = -1;
		}
		return;
	}
	if (topTexture != nullptr)
	{
		for (int x = x1; x < x2; x++)
			pass->openTop[x] = ClampUpperEdge(pass, x);
	}
	else if (markCeiling)
	{
		for (int x = x1; x < x2; x++)
			pass->openTop[x] = wallTop.screenRows[x];
	}
	if (bottomTexture != nullptr)
	{
		for (int x = x1; x < x2; x++)
			pass->openBottom[x] = ClampLowerEdge(pass, x);
	}
	else if (markFloor)
	{
		for (int x = x1; x < x2; x++)
			pass->openBottom[x] = wallBottom.screenRows[x];
	}
}

void SWRenderLine::RenderMiddleTexture(int x1, int x2)
{
	if (middleTexture == nullptr)
		return;
	ProjectedWallTexcoords texcoords;
	texcoords.ProjectMid(thread->viewport.get(), frontSector, lineSegment, wallCoords, middleTexture);
	DrawOpaquePart(side_t::mid, middleTexture, texcoords, wallTop.screenRows, wallBottom.screenRows, x1, x2);
}

void SWRenderLine::RenderTopTexture(int x1, int x2)
{
	if (middleTexture != nullptr || topTexture == nullptr)
		return;
	ProjectedWallTexcoords texcoords;
	texcoords.ProjectTop(thread->viewport.get(), frontSector, backSector, lineSegment, wallCoords, topTexture);
	DrawOpaquePart(side_t::top, topTexture, texcoords, wallTop.screenRows, wallUpper.screenRows, x1, x2);
}

void SWRenderLine::RenderBottomTexture(int x1, int x2)
{
	if (middleTexture != nullptr || bottomTexture == nullptr)
		return;
	ProjectedWallTexcoords texcoords;
	texcoords.ProjectBottom(thread->viewport.get(), frontSector, backSector, lineSegment, wallCoords, bottomTexture);
	DrawOpaquePart(side_t::bottom, bottomTexture, texcoords, wallLower.screenRows, wallBottom.screenRows, x1, x2);
}

void SWRenderLine::DrawOpaquePart(int tier, FSoftwareTexture* texture, const ProjectedWallTexcoords& texcoords,
	const int16_t* top, const int16_t* bottom, int x1, int x2)
{
	RenderWallPart renderWallpart(thread);
	renderWallpart.Render(frontSector, lineSegment, tier, wallCoords, texture, x1, x2, top, bottom, texcoords, false,
		false, 0x10000);
}

// --- far-clipped segs -----------------------------------------------------------------------

void FarClipLine::Render(seg_t* line, subsector_t* sub, VisiblePlane* linefloorplane, VisiblePlane* lineceilingplane,
	Fake3DOpaque opaque3dfloor)
{
	lineSegment = line;
	subsector = sub;
	frontSector = line->frontsector;
	floorPlane = linefloorplane;
	ceilingPlane = lineceilingplane;
	kind = opaque3dfloor;
	if (line->linedef == nullptr || frontSector == nullptr)
		return;
	if (!ProjectSeg(thread, line, wallCoords))
		return;

	HeightsAtEnds(frontSector, line, frontCeilingZ1, frontFloorZ1, frontCeilingZ2, frontFloorZ2);

	variablesSet = false;
	thread->clipSegments->Clip(wallCoords.screenLeft, wallCoords.screenRight, true, this);
}

bool FarClipLine::RenderWallSegment(int x1, int x2)
{
	if (!variablesSet)
	{
		floorLine.Project(thread->viewport.get(), frontSector->floorplane, &wallCoords, lineSegment,
			(thread->portal->viewMirrorFlags & 1) != 0);
		const int width = std::clamp(ViewWidth, 0, 12000);
		std::copy(floorLine.screenRows, floorLine.screenRows + width, ceilingLine.screenRows);
		variablesSet = true;
	}
	ClipSegmentTopBottom(x1, x2);
	MarkCeilingPlane(x1, x2);
	MarkFloorPlane(x1, x2);
	return true;
}

void FarClipLine::ClipSegmentTopBottom(int x1, int x2)
{
	ClipEdgesToOpening(thread->opaquePass.get(), ceilingLine.screenRows, floorLine.screenRows, x1, x2);
}

void FarClipLine::MarkCeilingPlane(int x1, int x2)
{
	MarkPlaneColumns(thread, ceilingPlane, true, nullptr, ceilingLine.screenRows, x1, x2);
}

void FarClipLine::MarkFloorPlane(int x1, int x2)
{
	MarkPlaneColumns(thread, floorPlane, false, nullptr, floorLine.screenRows, x1, x2);
}

}
