#include "render/scene/draw_info.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>

#include "console/cvars.h"
#include "draw2d/texture_access.h"
#include "render/scene/view_setup.h"
#include "level/level_locals.h"
#include "level/nodes/node_builder.h"
#include "level/nodes/polyobject_bsp.h"
#include "render/scene/clipper.h"
#include "render/scene/dither.h"
#include "render/scene/fake_flat.h"
#include "render/scene/job_queue.h"
#include "render/scene/portal.h"
#include "render/scene/processors.h"
#include "render/scene/render_stats.h"
#include "render/scene/sprite.h"
#include "render/scene/traversal_flags.h"
#include "render/scene/view_queries.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/visual_thinker.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"
#include "render/scene/view_settings.h"

CVAR(Bool, gl_render_walls, true, 0)
CVAR(Bool, gl_render_flats, true, 0)
CVAR(Bool, gl_render_things, true, 0)

namespace
{

// Radar ranges are widened by this much on each side, so that a seg's own
// ends do not leak light through the seams between adjacent segs.
constexpr uint32_t RadarMargin = 1u << 21;

bool IsSecretSector(const sector_t* sector)
{
	return sector != nullptr && (sector->Flags & 0xC0000000u) == 0xC0000000u;
}

bool IsSubsectorNode(const void* node)
{
	return (uintptr_t(node) & 1) != 0;
}

subsector_t* NodeSubsector(void* node)
{
	return reinterpret_cast<subsector_t*>(uintptr_t(node) - 1);
}

// Which child of the node the fixed-point point lies in front of. The
// differences and products need 64 bits: positions far outside the map
// overflow 32.
int PointOnNodeSide(int32_t x, int32_t y, const node_t* node)
{
	const int64_t cross = (int64_t(y) - node->y) * node->dx + (int64_t(node->x) - x) * node->dy;
	return (cross >> 32) > 0 ? 1 : 0;
}

bool HasNoFogOfWar(const FLevelLocals* level)
{
	return level != nullptr && (level->flags3 & LEVEL3_NOFOGOFWAR) != 0;
}

// The distance check of a thing's class: a "distancecheck" console
// variable whose non-negative value is the greatest distance it is drawn at.
bool IsBeyondDistanceCheck(AActor* thing, double distanceSquared)
{
	const FActorInfo* info = ActorInfo(thing->GetClass());
	if (info == nullptr || info->distancecheck == nullptr)
	{
		return false;
	}
	const int limit = *info->distancecheck;
	return limit >= 0 && distanceSquared >= double(limit) * double(limit);
}

} // namespace

bool HWDrawInfo::IsRadarActive() const
{
	return r_radarclipper && !HasNoFogOfWar(level) && view.IsAllowedOoB();
}

void HWDrawInfo::RenderBSP(void* node, bool drawPlayerSprites)
{
	ClearDitherTargets();
	bspTime.Clock();

	const TVector3<double>& eye = IsRadarActive() ? view.OrbitCenter : view.Pos;
	viewFixedX = DoubleToFixed(eye.X);
	viewFixedY = DoubleToFixed(eye.Y);

	validcount++;
	multithread = gl_multithread;
	std::future<void> worker;
	if (multithread)
	{
		RenderJobs.Reset();
		worker = RenderThreadPool().push([this](int) { WorkerThread(); });
	}

	if (view.IsOrtho() && (HasNoFogOfWar(level) || !r_radarclipper))
	{
		RenderOrthoNoFog();
	}
	else
	{
		RenderBSPNode(node);
	}

	if (multithread)
	{
		RenderJobs.AddJob(RenderJob_Terminate, nullptr);
		bspTime.Unclock();
		mainWaitTime.Clock();
		worker.wait();
		mainWaitTime.Unclock();
		for (line_t* line : newlyMappedLines)
			line->flags |= ML_MAPPED;
		for (sector_t* sector : newlyDrawnSectors)
			sector->MoreFlags |= SECMF_DRAWN;
		newlyMappedLines.Clear();
		newlyDrawnSectors.Clear();
	}
	else
	{
		bspTime.Unclock();
	}

	AActor* viewer = players[consoleplayer].mo;
	for (AActor* target : DitherTargets())
	{
		if (target != nullptr && viewer != nullptr && P_CheckSight(viewer, target, 0))
		{
			SetDitherTransFlags(target);
		}
	}

	if (currentPortal != nullptr)
	{
		currentPortal->RenderAttached(this);
	}
	if (drawPlayerSprites)
	{
		PreparePlayerSprites(view.ViewSector, viewArea);
	}
}

void HWDrawInfo::RenderBSPNode(void* node)
{
	if (level->nodes.Size() == 0)
	{
		if (level->subsectors.Size() > 0)
		{
			DoSubsector(&level->subsectors[0]);
		}
		return;
	}
	const bool ortho = view.IsOrtho();
	while (!IsSubsectorNode(node))
	{
		node_t* bsp = static_cast<node_t*>(node);
		const int side = PointOnNodeSide(viewFixedX, viewFixedY, bsp);
		RenderBSPNode(bsp->children[side]);

		const float* box = bsp->bbox[side ^ 1];
		const bool forced = unsigned(bsp->nodenum) < nodeRenderFlags.Size() &&
			(nodeRenderFlags[unsigned(bsp->nodenum)] & RENDERFLAG_FORCEVISIT) != 0;
		if (!forced && !clipper->CheckBox(box))
		{
			return;
		}
		if (ortho && !forced && !pitchClipper->CheckBoxOrthoPitch(box))
		{
			return;
		}
		node = bsp->children[side ^ 1];
	}
	DoSubsector(NodeSubsector(node));
}

void HWDrawInfo::RenderPolyBSPNode(void* node)
{
	while (!IsSubsectorNode(node))
	{
		node_t* bsp = static_cast<node_t*>(node);
		const int side = PointOnNodeSide(viewFixedX, viewFixedY, bsp);
		RenderPolyBSPNode(bsp->children[side]);
		if (!clipper->CheckBox(bsp->bbox[side ^ 1]))
		{
			return;
		}
		node = bsp->children[side ^ 1];
	}
	PolySubsector(NodeSubsector(node));
}

void HWDrawInfo::PolySubsector(subsector_t* sub)
{
	for (uint32_t i = 0; i < sub->numlines; i++)
	{
		seg_t* seg = &sub->firstline[i];
		if (seg->linedef != nullptr)
		{
			AddLine(seg, clipPortal != nullptr);
		}
	}
}

void HWDrawInfo::AddPolyobjs(subsector_t* sub)
{
	if (sub->BSP == nullptr || sub->BSP->Dirty)
	{
		sub->BuildPolyBSP();
	}
	FMiniBSP* bsp = sub->BSP;
	if (bsp == nullptr)
	{
		return;
	}
	if (bsp->Nodes.Size() > 0)
	{
		RenderPolyBSPNode(&bsp->Nodes.Last());
	}
	else if (bsp->Subsectors.Size() > 0)
	{
		PolySubsector(&bsp->Subsectors[0]);
	}
}

void HWDrawInfo::AddLines(subsector_t* sub, sector_t* sector)
{
	currentSector = sector;
	currentSubsector = sub;
	clipTime.Clock();
	if (sub->polys != nullptr)
	{
		AddPolyobjs(sub);
	}
	else
	{
		for (uint32_t i = 0; i < sub->numlines; i++)
		{
			seg_t* seg = &sub->firstline[i];
			if (seg->linedef == nullptr)
			{
				if (!(sub->flags & SSECF_SEEN))
				{
					AddLine(seg, clipPortal != nullptr);
				}
			}
			else if (seg->sidedef == nullptr || !(seg->sidedef->Flags & WALLF_POLYOBJ))
			{
				AddLine(seg, clipPortal != nullptr);
			}
		}
	}
	clipTime.Unclock();
}

sector_t* HWDrawInfo::ResolveBackSector(seg_t* seg)
{
	if (viewArea == area_default)
	{
		// The worker may be reading it meanwhile.
		std::atomic_ref<area_t>(viewArea).store(hw_CheckViewArea(seg->v1, seg->v2, seg->frontsector, seg->backsector),
			std::memory_order_relaxed);
	}
	return hw_FakeFlat(seg->backsector, viewArea, true);
}

void HWDrawInfo::AddLine(seg_t* seg, bool portalClip)
{
	if (portalClip && !clipPortal->ClipSeg(seg, view.Pos))
	{
		return;
	}

	const uint32_t startAngle = clipper->GetClipAngle(seg->v2);
	const uint32_t endAngle = clipper->GetClipAngle(seg->v1);

	const bool radar = IsRadarActive();
	uint32_t startRadar = 0, endRadar = 0;
	if (radar)
	{
		startRadar = outOfBoundsClipper->PointToPseudoAngle(seg->v2->fX(), seg->v2->fY());
		endRadar = outOfBoundsClipper->PointToPseudoAngle(seg->v1->fX(), seg->v1->fY());
		if (int32_t(startRadar - endRadar) < 0)
		{
			bool closed = seg->backsector == nullptr;
			if (!closed && seg->sidedef != nullptr && !(seg->sidedef->Flags & WALLF_POLYOBJ) &&
				seg->backsector->sectornum != currentSector->sectornum)
			{
				closed = hw_CheckClip(seg->sidedef, currentSector, ResolveBackSector(seg));
			}
			if (closed)
			{
				outOfBoundsClipper->SafeAddClipRange(startRadar - RadarMargin, endRadar + RadarMargin);
			}
		}
	}

	// Back-facing or without length.
	if (int32_t(startAngle - endAngle) >= 0)
	{
		return;
	}

	const bool outOfBounds = view.IsAllowedOoB();
	if (seg->sidedef == nullptr)
	{
		// A miniseg only tells whether its subsector can be seen.
		if (currentSubsector->flags & SSECF_SEEN)
		{
			return;
		}
		if (clipper->SafeCheckRange(startAngle, endAngle) && (!r_radarclipper || HasNoFogOfWar(level)))
		{
			currentSubsector->flags |= SSECF_SEEN;
		}
		if (radar && outOfBoundsClipper->SafeCheckRange(startRadar, endRadar))
		{
			currentSubsector->flags |= SSECF_SEEN;
		}
		return;
	}

	if (!clipper->SafeCheckRange(startAngle, endAngle))
	{
		return;
	}
	if (outOfBounds && !(radar && !outOfBoundsClipper->SafeCheckRange(startRadar, endRadar)))
	{
		currentSubsector->flags |= SSECF_SEEN;
	}

	side_t* side = seg->sidedef;
	line_t* line = seg->linedef;
	const bool polySide = (side->Flags & WALLF_POLYOBJ) != 0;
	const bool ditheredMiddle = (side->Flags & WALLF_DITHERTRANS_MID) != 0;
	sector_t* back;
	if (seg->backsector == nullptr)
	{
		if (!outOfBounds && !ditheredMiddle)
		{
			clipper->SafeAddClipRange(startAngle, endAngle);
		}
		// The worker's rule, so that both modes hand the processors the
		// same back sector for a seg on a visible line portal.
		back = PortalBackSector(level, seg, currentSector, viewArea);
	}
	else if (polySide)
	{
		back = currentSector;
	}
	else if (seg->backsector->sectornum == currentSector->sectornum)
	{
		const bool visiblePortal = line->portalindex >= 0 && unsigned(line->portalindex) < level->linePortals.Size() &&
			(level->linePortals[unsigned(line->portalindex)].mFlags & PORTF_VISIBLE) != 0;
		if (!visiblePortal && draw2d::IsNullTexture(TexMan.GetGameTexture(side->GetTexture(side_t::mid))))
		{
			line->validcount = validcount;
			return;
		}
		back = currentSector;
	}
	else
	{
		back = ResolveBackSector(seg);
		if (hw_CheckClip(side, currentSector, back) && !outOfBounds && !ditheredMiddle)
		{
			clipper->SafeAddClipRange(startAngle, endAngle);
		}
	}

	if (!multithread)
		line->flags |= ML_MAPPED;
	else if (!(line->flags & ML_MAPPED))
		newlyMappedLines.Push(line);
	if (!polySide)
	{
		if (line->validcount == validcount)
		{
			return;
		}
		line->validcount = validcount;
	}

	if (!gl_render_walls)
	{
		return;
	}
	if (multithread)
	{
		RenderJobs.AddJob(RenderJob_Wall, seg->Subsector, seg);
		return;
	}
	wallSetupTime.Clock();
	ProcessWall(this, seg, currentSector, back);
	wallSetupTime.Unclock();
}

void HWDrawInfo::AddSpecialPortalLines(subsector_t* sub, sector_t* sector, line_t* line)
{
	currentSector = sector;
	currentSubsector = sub;
	clipTime.Clock();
	const double lineX = line->v1->fX(), lineY = line->v1->fY();
	const double dx = line->delta.X, dy = line->delta.Y;
	auto onLine = [&](const vertex_t* point) {
		return std::fabs((lineX - point->fX()) * dy + (point->fY() - lineY) * dx) <= 1. / 65536.;
	};
	for (uint32_t i = 0; i < sub->numlines; i++)
	{
		seg_t* seg = &sub->firstline[i];
		if (seg->linedef != nullptr && seg->PartnerSeg != nullptr && onLine(seg->v1) && onLine(seg->v2))
		{
			AddLine(seg, false);
		}
	}
	clipTime.Unclock();
}

void HWDrawInfo::UnclipSubsector(subsector_t* sub)
{
	for (uint32_t i = 0; i < sub->numlines; i++)
	{
		seg_t* seg = &sub->firstline[i];
		const uint32_t startAngle = clipper->GetClipAngle(seg->v2);
		const uint32_t endAngle = clipper->GetClipAngle(seg->v1);
		if (int32_t(startAngle - endAngle) < 0)
		{
			if (startAngle > endAngle)
			{
				clipper->RemoveClipRange(startAngle, 0xFFFFFFFFu);
				clipper->RemoveClipRange(0, endAngle);
			}
			else
			{
				clipper->RemoveClipRange(startAngle, endAngle);
			}
			clipper->SetBlocked(false);
		}
	}
}

// The pitch range a subsector's wall spans from the eye, as pseudo-pitches;
// used by out-of-bounds views, which see the map from outside.
bool HWDrawInfo::IsSubsectorVisibleOutOfBounds(subsector_t* sub)
{
	const bool radarOff = !r_radarclipper || HasNoFogOfWar(level);
	bool radarVisible = radarOff || ((sub->flags & SSECF_SEEN) && deathmatch == 0);
	bool angleVisible = false;
	bool pitchVisible = false;

	sector_t* sector = sub->sector;
	// Inside a portal the heights are seen mirrored about a plane of the
	// subsector's own sector at the eye.
	double reflectHeight = 0;
	const bool reflect = currentPortal != nullptr;
	if (reflect)
	{
		const bool aboutFloor = strcmp(currentPortal->GetName(), "Planemirror ceiling") == 0;
		const secplane_t& plane = aboutFloor ? sector->floorplane : sector->ceilingplane;
		reflectHeight = plane.ZatPoint(view.Pos.X, view.Pos.Y);
	}
	auto height = [&](const secplane_t& plane, const vertex_t* v) {
		const double z = plane.ZatPoint(v->fX(), v->fY());
		return reflect ? 2 * reflectHeight - z : z;
	};
	auto pitchOf = [&](const vertex_t* v, double z) { return pitchClipper->PointToPseudoPitch(v->fX(), v->fY(), z); };

	for (uint32_t i = 0; i < sub->numlines && !(angleVisible && pitchVisible && radarVisible); i++)
	{
		seg_t* seg = &sub->firstline[i];
		if (seg->v1 == nullptr || seg->v2 == nullptr)
		{
			continue;
		}
		if (!angleVisible)
		{
			const uint32_t a = clipper->GetClipAngle(seg->v2), b = clipper->GetClipAngle(seg->v1);
			if (int32_t(a - b) < 0)
			{
				angleVisible = clipper->SafeCheckRange(a, b);
			}
		}
		if (!radarVisible)
		{
			const uint32_t a = outOfBoundsClipper->PointToPseudoAngle(seg->v2->fX(), seg->v2->fY());
			const uint32_t b = outOfBoundsClipper->PointToPseudoAngle(seg->v1->fX(), seg->v1->fY());
			if (int32_t(a - b) < 0)
			{
				radarVisible = outOfBoundsClipper->SafeCheckRange(a, b);
			}
		}
		if (!pitchVisible)
		{
			uint32_t low = pitchOf(seg->v1, height(sector->floorplane, seg->v1));
			uint32_t high = pitchOf(seg->v1, height(sector->ceilingplane, seg->v1));
			pitchVisible = pitchClipper->SafeCheckRange(low, high);
			if (!pitchVisible)
			{
				const uint32_t floor2 = pitchOf(seg->v2, height(sector->floorplane, seg->v2));
				const uint32_t ceiling2 = pitchOf(seg->v2, height(sector->ceilingplane, seg->v2));
				low = uint32_t(std::min(int32_t(low), int32_t(floor2)));
				high = uint32_t(std::max(int32_t(high), int32_t(ceiling2)));
				pitchVisible = pitchClipper->SafeCheckRange(low, high);
			}
		}
	}
	return pitchVisible && angleVisible && (radarVisible || !r_radarclipper);
}

void HWDrawInfo::DoSubsector(subsector_t* sub)
{
	sector_t* sector = sub->sector;
	if (sector == nullptr || !IsMapSectionVisible(sub->mapsection) || (sub->flags & SSECF_POLYORG))
	{
		return;
	}
	const unsigned subIndex = unsigned(sub->subsectornum);
	if (subIndex < subsectorRenderFlags.Size() && (subsectorRenderFlags[subIndex] & RENDERFLAG_FORCEVISIT))
	{
		UnclipSubsector(sub);
	}
	if (clipper->IsBlocked())
	{
		return;
	}

	sector_t* front = hw_FakeFlat(sector, viewArea, false);

	const bool outOfBounds = view.IsAllowedOoB();
	if (outOfBounds)
	{
		if (IsSecretSector(sector) && !r_radarclipper)
		{
			return;
		}
		if (sub->polys == nullptr && !IsSubsectorVisibleOutOfBounds(sub))
		{
			return;
		}
	}

	if (clipPortal != nullptr && !clipPortal->ClipSubsector(sub))
	{
		if (line_t* line = clipPortal->ClipLine())
		{
			AddSpecialPortalLines(sub, front, line);
		}
		return;
	}

	if (sector->validcount != validcount)
	{
		CheckFlatVertices(sector);
	}

	if (gl_render_things && SubsectorHasParticles(sub))
	{
		if (multithread)
		{
			RenderJobs.AddJob(RenderJob_Particle, sub);
		}
		else
		{
			spriteSetupTime.Clock();
			RenderParticles(sub, front);
			spriteSetupTime.Unclock();
		}
	}

	AddLines(sub, front);

	if (sector->validcount != validcount)
	{
		sector->validcount = validcount;
		if (!multithread)
			sector->MoreFlags |= SECMF_DRAWN;
		else if (!(sector->MoreFlags & SECMF_DRAWN))
			newlyDrawnSectors.Push(sector);

		if (gl_render_things && (FRenderList::Head(sector) != nullptr || FSectorPortalList::Head(sector) != nullptr))
		{
			if (multithread)
			{
				RenderJobs.AddJob(RenderJob_Sprite, sub);
			}
			else
			{
				spriteSetupTime.Clock();
				RenderThings(sub, front);
				spriteSetupTime.Unclock();
			}
		}
		if (r_dithertransparency && outOfBounds && currentPortal == nullptr)
		{
			CollectDitherTargets(sector);
		}
	}

	if (!gl_render_flats)
	{
		return;
	}
	if (sub->numlines <= 2 && !(sub->hacked & 1))
	{
		return;
	}
	if (sector->heightsec != nullptr && !(sector->MoreFlags & SECMF_IGNOREHEIGHTSEC) && viewArea == area_default)
	{
		return;
	}
	if (sub->render_sector != nullptr && sub->render_sector != sector)
	{
		front = hw_FakeFlat(sub->render_sector, viewArea, false);
	}

	FSection* section = static_cast<FSection*>(sub->section);
	const unsigned sectionIndex = section != nullptr ? unsigned(section->Index) : ~0u;
	// The worker may be marking this section's planes in the same byte.
	if (sectionIndex < sectionRenderFlags.Size() &&
		!(std::atomic_ref<uint8_t>(sectionRenderFlags[sectionIndex]).fetch_or(SECTIONFLAG_FLATDONE, std::memory_order_relaxed) &
			SECTIONFLAG_FLATDONE))
	{
		if (multithread)
		{
			RenderJobs.AddJob(RenderJob_Flat, sub);
		}
		else
		{
			flatSetupTime.Clock();
			ProcessFlat(this, section, front);
			flatSetupTime.Unclock();
		}
	}
	if (subIndex < subsectorRenderFlags.Size())
	{
		subsectorRenderFlags[subIndex] = sub->numlines > 2 ? 15 : 8;
	}
	if (sub->hacked & 1)
	{
		AddHackedSubsector(sub);
	}

	for (FSectorPortalGroup* group : {front->portals[sector_t::ceiling], front->portals[sector_t::floor]})
	{
		if (group == nullptr)
		{
			continue;
		}
		if (multithread)
		{
			RenderJobs.AddJob(RenderJob_PortalGroup, sub, group);
		}
		else
		{
			AddSubsectorToPortal(group, sub);
		}
	}
}

void HWDrawInfo::RenderThings(subsector_t* sub, sector_t* sector)
{
	sector_t* own = sub->sector;
	const bool outOfBounds = view.IsAllowedOoB();
	const double shadowDistance = r_actorspriteshadowdist;
	auto process = [&](AActor* thing, double distanceSquared, int throughPortal) {
		HWSprite sprite;
		if (R_ShouldDrawSpriteShadow(thing) && distanceSquared <= shadowDistance * shadowDistance)
		{
			sprite.Process(this, thing, sector, viewArea, throughPortal, true);
		}
		HWSprite plain;
		plain.Process(this, thing, sector, viewArea, throughPortal, false);
	};
	auto distanceSquared = [&](const AActor* thing) {
		const double dx = thing->pos.X - view.Pos.X, dy = thing->pos.Y - view.Pos.Y, dz = thing->pos.Z - view.Pos.Z;
		return dx * dx + dy * dy + dz * dz;
	};

	for (msecnode_t* node = FRenderList::Head(own); node != nullptr; node = node->listnext)
	{
		AActor* thing = node->thing;
		if (thing == nullptr || thing->RenderFrameStamp == validcount)
		{
			continue;
		}
		thing->RenderFrameStamp = validcount;
		if (outOfBounds && IsSecretSector(thing->Sector) && !r_radarclipper)
		{
			continue;
		}
		const double d2 = distanceSquared(thing);
		if (IsBeyondDistanceCheck(thing, d2))
		{
			continue;
		}
		if (thing->subsector != nullptr && !IsMapSectionVisible(thing->subsector->mapsection))
		{
			continue;
		}
		process(thing, d2, 0);
	}
	for (msecnode_t* node = FSectorPortalList::Head(own); node != nullptr; node = node->listnext)
	{
		AActor* thing = node->thing;
		if (thing == nullptr)
		{
			continue;
		}
		const double d2 = distanceSquared(thing);
		if (IsBeyondDistanceCheck(thing, d2))
		{
			continue;
		}
		process(thing, d2, 1);
	}
}

void HWDrawInfo::RenderOrthoNoFog()
{
	double radius = 100;
	if (view.camera != nullptr)
	{
		const DViewPosition* position = view.camera->ViewPos.Get();
		if (position != nullptr && !IsBeingDestroyed(position))
		{
			const TVector3<double>& o = position->Offset;
			const double length = std::sqrt(o.X * o.X + o.Y * o.Y + o.Z * o.Z);
			if (length > 0)
			{
				radius = 3 * length * std::tan(view.FieldOfView * M_PI / 360.);
			}
		}
	}
	const double cx = view.OrbitCenter.X, cy = view.OrbitCenter.Y;
	for (subsector_t& sub : level->subsectors)
	{
		if (sub.bbox[BOXLEFT] > cx + radius || sub.bbox[BOXRIGHT] < cx - radius || sub.bbox[BOXBOTTOM] > cy + radius ||
			sub.bbox[BOXTOP] < cy - radius)
		{
			continue;
		}
		DoSubsector(&sub);
	}
}

void HWDrawInfo::RenderParticles(subsector_t* sub, sector_t* front)
{
	if (level == nullptr) return;
	spriteSetupTime.Clock();
	for (DVisualThinker* thinker = FirstVisualThinker(level, sub); thinker != nullptr; thinker = thinker->nextInSubsector)
	{
		if (thinker->Flags & FlagDestroyed) continue;
		if (clipPortal != nullptr && !clipPortal->ClipPoint(TVector2<double>(thinker->PT.Pos.X, thinker->PT.Pos.Y))) continue;
		HWSprite sprite;
		sprite.ProcessParticle(this, &thinker->PT, front, thinker);
	}
	const unsigned slot = unsigned(sub->subsectornum);
	TArray<particle_t>& pool = level->ParticlePool;
	if (slot < level->ParticleSubsectorHeads.Size())
	{
		for (uint32_t index = level->ParticleSubsectorHeads[slot]; index != PARTICLE_NONE && index < pool.Size();
			 index = pool[index].nextInSubsector)
		{
			particle_t& particle = pool[index];
			if (clipPortal != nullptr && !clipPortal->ClipPoint(TVector2<double>(particle.Pos.X, particle.Pos.Y))) continue;
			HWSprite sprite;
			sprite.ProcessParticle(this, &particle, front, nullptr);
		}
	}
	spriteSetupTime.Unclock();
}
