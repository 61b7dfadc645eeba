#include "render/software/opaque_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/cvars.h"
#include "level/extra_floors.h"
#include "level/level_locals.h"
#include "level/nodes/node_builder.h"
#include "render/scene/view_setup.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/clip_segment.h"
#include "render/software/colormaps.h"
#include "render/software/level_fog.h"
#include "render/software/light_visibility.h"
#include "render/software/render_particle.h"
#include "render/software/render_portal.h"
#include "render/software/render_scene.h"
#include "render/software/render_sprite.h"
#include "render/software/render_wall_sprite.h"
#include "render/software/render_voxel.h"
#include "render/software/software_texture.h"
#include "render/software/render_thread.h"
#include "render/software/viewport.h"
#include "render/software/visible_plane.h"
#include "simulation/movement/touching_lists.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/sprites.h"
#include "textures/sprite_frames.h"
#include "simulation/actors/natives/action_conventions.h"
#include "utility/printf.h"
#include "world/viewpoint.h"
#include "models/models.h"
#include "render/scene/view_settings.h"

CVAR(Bool, r_3dfloors, true, 0)

namespace swrenderer
{

namespace
{


// The fields of sector s that a height-transfer view replaces; the copy
// aliases the arrays of s and must never be destroyed.
sector_t* CopySector(sector_t* tempsec, const sector_t* sec)
{
	std::memcpy(static_cast<void*>(tempsec), static_cast<const void*>(sec), sizeof(sector_t));
	return tempsec;
}


// The dynamic lights touching the subsector's render section.
FLightNode* SectionLights(const subsector_t* sub)
{
	return sub->section != nullptr ? static_cast<const FSection*>(sub->section)->lighthead : nullptr;
}

}

uint32_t GreySpriteLight(uint32_t color)
{
	const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
	const uint32_t grey = ((r + g + b) * 2 + 765) / 9;
	return (color & 0xFF000000) | (grey << 16) | (grey << 8) | grey;
}

FDynamicColormap* GetSectorColormap(uint32_t lightColor, uint32_t special, uint32_t fade, int desaturation)
{
	uint32_t color = lightColor;
	if ((special & 0xFFFFFF) != 0xFFFFFF)
	{
		if ((color & 0xFFFFFF) == 0xFFFFFF)
		{
			color = special;
		}
		else
		{
			const uint32_t r = ((color >> 16) & 0xFF) * ((special >> 16) & 0xFF) / 255;
			const uint32_t g = ((color >> 8) & 0xFF) * ((special >> 8) & 0xFF) / 255;
			const uint32_t b = (color & 0xFF) * (special & 0xFF) / 255;
			color = (color & 0xFF000000) | (r << 16) | (g << 8) | b;
		}
	}
	if (color == 0x00FFFFFF && fade == 0 && desaturation == 0)
		return &normalColormap;
	return GetSpecialLights(PalEntry(color), PalEntry(fade), desaturation);
}

RenderOpaquePass::RenderOpaquePass(RenderThread* thread) : thread(thread), renderline(thread), farclipline(thread)
{
}

void RenderOpaquePass::ClearClip()
{
	const int width = std::clamp(ViewWidth, 0, 12000);
	for (int x = 0; x < width; x++)
	{
		openBottom[x] = short(ViewHeight);
		openTop[x] = 0;
	}
}

void RenderOpaquePass::RenderScene(FLevelLocals* newLevel)
{
	level = newLevel;
	for (uint32_t index : visitedSubsectors)
	{
		if (index < subsectorOrder.Size())
			subsectorOrder[index] = 0xFFFFFFFF;
	}
	const unsigned count = level != nullptr ? level->subsectors.Size() : 0;
	const unsigned old = subsectorOrder.Size();
	subsectorOrder.Resize(count);
	for (unsigned i = old; i < count; i++)
		subsectorOrder[i] = 0xFFFFFFFF;
	visitedSubsectors.Clear();
	for (uint32_t index : collectedSectorIndices)
	{
		if (index < sectorCollected.Size())
			sectorCollected[index] = 0;
	}
	collectedSectorIndices.Clear();
	collectedOtherSectors.Clear();
	const unsigned sectorCount = level != nullptr ? level->sectors.Size() : 0;
	const unsigned oldSectors = sectorCollected.Size();
	sectorCollected.Resize(sectorCount);
	for (unsigned i = oldSectors; i < sectorCount; i++)
		sectorCollected[i] = 0;
	currentOuterSubsector = nullptr;

	if (level == nullptr)
		return;
	RenderBSPNode(level->nodes.Size() == 0 ? nullptr : &level->nodes.Last());
	// A walk outside a scene has no other threads beside it.
	if (thread->scene == nullptr)
		MarkDrawn();
}

void RenderOpaquePass::MarkDrawn()
{
	for (sector_t* sector : newlyDrawnSectors)
		sector->MoreFlags |= SECMF_DRAWN;
	newlyDrawnSectors.Clear();
	for (line_t* line : newlyMappedLines)
		line->flags |= ML_MAPPED;
	newlyMappedLines.Clear();
}

void RenderOpaquePass::RenderBSPNode(void* node)
{
	if (level->nodes.Size() == 0)
	{
		if (level->subsectors.Size() > 0)
			RenderSubsector(&level->subsectors[0]);
		return;
	}

	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;
	const int64_t viewX = int64_t(int32_t(pos.X * 65536.0));
	const int64_t viewY = int64_t(int32_t(pos.Y * 65536.0));
	while (!((size_t)node & 1))
	{
		node_t* bsp = static_cast<node_t*>(node);
		const int64_t product = (viewY - bsp->y) * bsp->dx + (bsp->x - viewX) * bsp->dy;
		const int side = int32_t(uint64_t(product) >> 32) > 0 ? 1 : 0;

		RenderBSPNode(bsp->children[side]);

		if (!CheckBBox(bsp->bbox[side ^ 1]))
			return;
		node = bsp->children[side ^ 1];
	}
	RenderSubsector(reinterpret_cast<subsector_t*>(reinterpret_cast<uint8_t*>(node) - 1));
}

bool RenderOpaquePass::CheckBBox(float* bspcoord)
{
	const RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	const double viewX = vp.Pos.X, viewY = vp.Pos.Y;

	int boxx, boxy;
	if (viewX <= bspcoord[BOXLEFT])
		boxx = 0;
	else if (viewX < bspcoord[BOXRIGHT])
		boxx = 1;
	else
		boxx = 2;
	if (viewY >= bspcoord[BOXTOP])
		boxy = 0;
	else if (viewY > bspcoord[BOXBOTTOM])
		boxy = 1;
	else
		boxy = 2;

	const int boxpos = (boxy << 2) + boxx;
	if (boxpos == 5)
		return true;

	const double x1 = bspcoord[BoxSilhouetteCorners[boxpos][0]] - viewX;
	const double y1 = bspcoord[BoxSilhouetteCorners[boxpos][1]] - viewY;
	const double x2 = bspcoord[BoxSilhouetteCorners[boxpos][2]] - viewX;
	const double y2 = bspcoord[BoxSilhouetteCorners[boxpos][3]] - viewY;

	// The viewer on the box's edge line sees it whatever the angles say.
	if ((y2 - y1) * x1 + (x1 - x2) * y1 >= -(1.0 / 65536))
		return true;

	double rx1 = x1 * vp.Sin - y1 * vp.Cos;
	double rx2 = x2 * vp.Sin - y2 * vp.Cos;
	double ry1 = x1 * vp.TanCos + y1 * vp.TanSin;
	double ry2 = x2 * vp.TanCos + y2 * vp.TanSin;

	if (thread->portal->viewMirrorFlags & 1)
	{
		const double t = -rx1;
		rx1 = -rx2;
		rx2 = t;
		std::swap(ry1, ry2);
	}

	const double centerX = viewport->centerX;
	double sx1, sx2;
	if (rx1 >= -ry1)
	{
		if (rx1 > ry1 || ry1 == 0)
			return false;
		sx1 = std::nearbyint(centerX + rx1 * centerX / ry1);
	}
	else
	{
		if (rx2 < -ry2)
			return false;
		if (rx1 - rx2 - ry2 + ry1 == 0)
			return false;
		sx1 = 0;
	}
	if (rx2 <= ry2)
	{
		if (rx2 < -ry2 || ry2 == 0)
			return false;
		sx2 = std::nearbyint(centerX + rx2 * centerX / ry2);
	}
	else
	{
		if (rx1 > ry1)
			return false;
		if (ry2 - ry1 - rx2 + rx1 == 0)
			return false;
		sx2 = ViewWidth;
	}
	if (sx2 <= sx1)
		return false;
	const double limit = 32767;
	return thread->clipSegments->IsVisible(int(std::clamp(sx1, -limit, limit)), int(std::clamp(sx2, -limit, limit)));
}

void RenderOpaquePass::AddPolyobjs(subsector_t* sub)
{
	thread->PreparePolyObject(sub);
	FMiniBSP* bsp = sub->BSP;
	if (bsp == nullptr)
		return;
	if (bsp->Nodes.Size() == 0)
	{
		if (bsp->Subsectors.Size() > 0)
			RenderSubsector(&bsp->Subsectors[0]);
	}
	else
	{
		RenderBSPNode(&bsp->Nodes.Last());
	}
}

void RenderOpaquePass::RenderSubsector(subsector_t* sub)
{
	const bool outersubsector = currentOuterSubsector == nullptr;
	if (outersubsector)
	{
		const int index = int(sub - level->subsectors.Data());
		const unsigned count = level->subsectors.Size();
		if (index < 0 || unsigned(index) >= count)
			I_Error("RenderSubsector: ss %i with numss = %u", index, count);
		currentOuterSubsector = sub;
		subsectorOrder[index] = visitedSubsectors.Size();
		visitedSubsectors.Push(uint32_t(index));
	}

	if (sub->polys != nullptr)
	{
		AddPolyobjs(sub);
		if (outersubsector)
			currentOuterSubsector = nullptr;
		return;
	}

	sector_t* realSector = sub->sector;
	// The other render threads read the sector's flags while this one walks:
	// the main thread sets the bit once they are done.
	if ((realSector->MoreFlags & SECMF_DRAWN) == 0)
		newlyDrawnSectors.Push(realSector);

	TempSector tempsec;
	int floorlightlevel, ceilinglightlevel;
	sector_t* frontsector =
		FakeFlat(realSector, tempsec.get(), &floorlightlevel, &ceilinglightlevel, nullptr, 0, 0, 0, 0);

	const bool foggy = LevelFoggy(level) || frontsector->Colormap.FadeColor != 0;
	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;

	FDynamicColormap* basecolormap;
	int adjusted_ceilinglightlevel = ceilinglightlevel;
	const bool hasLightList = frontsector->e != nullptr && frontsector->e->lightList.Size() > 0;
	if (cameraLight->fixedLightLevel < 0 && hasLightList)
	{
		lightlist_t* light = P_GetPlaneLight(frontsector, &frontsector->ceilingplane, false);
		basecolormap = GetSectorColormap(light->colormap.LightColor, frontsector->SpecialColors[sector_t::ceiling],
			light->colormap.FadeColor, light->colormap.Desaturation);
		if (light->lightLevelRef != nullptr && light->lightLevelRef != &frontsector->lightlevel)
			adjusted_ceilinglightlevel = *light->lightLevelRef;
	}
	else if (cameraLight->fixedLightLevel >= 0 && r_fullbrightignoresectorcolor)
	{
		basecolormap = &fullbrightColormap;
	}
	else
	{
		basecolormap = GetSectorColormap(frontsector->Colormap.LightColor, frontsector->SpecialColors[sector_t::ceiling],
			frontsector->Colormap.FadeColor, frontsector->Colormap.Desaturation);
	}

	FSectorPortal* portal = frontsector->ValidatePortal(sector_t::ceiling);
	VisiblePlane* ceilingplane = nullptr;
	{
		const secplane_t& plane = frontsector->ceilingplane;
		const bool above = plane.normal.X * pos.X + plane.normal.Y * pos.Y + plane.normal.Z * pos.Z + plane.D > 1.0 / 65536;
		const bool heightSky = !(frontsector->MoreFlags & SECMF_IGNOREHEIGHTSEC) && frontsector->heightsec != nullptr
			&& IsSkyFlat(frontsector->heightsec->GetTexture(sector_t::floor));
		if (above || IsSkyFlat(frontsector->GetTexture(sector_t::ceiling)) || portal != nullptr || heightSky)
		{
			ceilingplane = thread->planeList->FindPlane(plane, frontsector->GetTexture(sector_t::ceiling),
				adjusted_ceilinglightlevel, foggy, frontsector->planes[sector_t::ceiling].alpha,
				(frontsector->planes[sector_t::ceiling].Flags & 0x4) != 0, frontsector->planes[sector_t::ceiling].xform,
				frontsector->sky, portal, basecolormap, Fake3DOpaque::Plain, 0);
			ceilingplane->AddLights(thread, SectionLights(sub));
		}
	}

	int adjusted_floorlightlevel = floorlightlevel;
	if (cameraLight->fixedLightLevel < 0 && hasLightList)
	{
		lightlist_t* light = P_GetPlaneLight(frontsector, &frontsector->floorplane, false);
		basecolormap = GetSectorColormap(light->colormap.LightColor, frontsector->SpecialColors[sector_t::floor],
			light->colormap.FadeColor, light->colormap.Desaturation);
		if (light->lightLevelRef != nullptr && light->lightLevelRef != &frontsector->lightlevel)
			adjusted_floorlightlevel = *light->lightLevelRef;
	}
	else if (cameraLight->fixedLightLevel >= 0 && r_fullbrightignoresectorcolor)
	{
		basecolormap = &fullbrightColormap;
	}
	else
	{
		basecolormap = GetSectorColormap(frontsector->Colormap.LightColor, frontsector->SpecialColors[sector_t::floor],
			frontsector->Colormap.FadeColor, frontsector->Colormap.Desaturation);
	}

	portal = frontsector->ValidatePortal(sector_t::floor);
	VisiblePlane* floorplane = nullptr;
	{
		const secplane_t& plane = frontsector->floorplane;
		const bool above = plane.normal.X * pos.X + plane.normal.Y * pos.Y + plane.normal.Z * pos.Z + plane.D > 1.0 / 65536;
		const bool heightSky = !(frontsector->MoreFlags & SECMF_IGNOREHEIGHTSEC) && frontsector->heightsec != nullptr
			&& IsSkyFlat(frontsector->heightsec->GetTexture(sector_t::ceiling));
		if (above || IsSkyFlat(frontsector->GetTexture(sector_t::floor)) || portal != nullptr || heightSky)
		{
			floorplane = thread->planeList->FindPlane(plane, frontsector->GetTexture(sector_t::floor),
				adjusted_floorlightlevel, foggy, frontsector->planes[sector_t::floor].alpha,
				(frontsector->planes[sector_t::floor].Flags & 0x4) != 0, frontsector->planes[sector_t::floor].xform,
				frontsector->sky, portal, basecolormap, Fake3DOpaque::Plain, 0);
			floorplane->AddLights(thread, SectionLights(sub));
		}
	}

	Add3DFloorPlanes(sub, frontsector, basecolormap, foggy, adjusted_ceilinglightlevel, adjusted_floorlightlevel);

	{
		const int spriteLight = IsSkyFlat(frontsector->GetTexture(sector_t::ceiling)) ? ceilinglightlevel : floorlightlevel;
		uint32_t color = frontsector->Colormap.LightColor;
		if (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING)
			color = GreySpriteLight(color);
		FDynamicColormap* spriteColormap = GetSectorColormap(color, frontsector->SpecialColors[sector_t::sprites],
			frontsector->Colormap.FadeColor, frontsector->Colormap.Desaturation);
		AddSprites(realSector, spriteLight, waterSide, foggy, spriteColormap);
	}

	// The pieces of a polyobject's mini-BSP are no subsectors of the level
	// and carry no particles.
	const uintptr_t offset = reinterpret_cast<uintptr_t>(sub) - reinterpret_cast<uintptr_t>(level->subsectors.Data());
	const uintptr_t subsectorIndex = offset / sizeof(subsector_t);
	if (offset % sizeof(subsector_t) == 0 && subsectorIndex < level->subsectors.Size()
		&& subsectorIndex < level->ParticleSubsectorHeads.Size())
	{
		const int particleLight = (floorlightlevel + ceilinglightlevel) / 2;
		for (unsigned i = level->ParticleSubsectorHeads[subsectorIndex]; i != PARTICLE_NONE && i < level->ParticlePool.Size();
			 i = level->ParticlePool[i].nextInSubsector)
		{
			RenderParticle::Project(thread, &level->ParticlePool[i], realSector, particleLight, waterSide, foggy);
		}
	}

	const double lineCull = LineCullDistanceSquared;
	seg_t* line = sub->firstline;
	for (uint32_t count = sub->numlines; count > 0; count--, line++)
	{
		const double d1x = line->v1->fX() - pos.X, d1y = line->v1->fY() - pos.Y;
		const double d2x = line->v2->fX() - pos.X, d2y = line->v2->fY() - pos.Y;
		if (d1x * d1x + d1y * d1y > lineCull && d2x * d2x + d2y * d2y > lineCull)
		{
			farclipline.Render(line, currentOuterSubsector, floorplane, ceilingplane, Fake3DOpaque::Plain);
		}
		else if (!outersubsector || line->sidedef == nullptr || !(line->sidedef->Flags & WALLF_POLYOBJ))
		{
			Add3DFloorLine(line, frontsector);
			renderline.Render(line, currentOuterSubsector, frontsector, nullptr, floorplane, ceilingplane,
				Fake3DOpaque::Plain);
		}
	}

	if (outersubsector)
		currentOuterSubsector = nullptr;
}

void RenderOpaquePass::FakeDrawLoop(subsector_t* sub, sector_t* frontsector, VisiblePlane* floorplane,
	VisiblePlane* ceilingplane, Fake3DOpaque opaque3dfloor)
{
	seg_t* line = sub->firstline;
	for (uint32_t count = sub->numlines; count > 0; count--, line++)
	{
		if (line->sidedef != nullptr && !(line->sidedef->Flags & WALLF_POLYOBJ))
		{
			renderline.Render(line, currentOuterSubsector, frontsector, nullptr, floorplane, ceilingplane,
				opaque3dfloor);
		}
	}
}

namespace
{

// The sector a 3D floor shows: its model with the slab's planes.
sector_t* Make3DFloorSector(sector_t* tempsec, F3DFloor* rover)
{
	CopySector(tempsec, rover->model);
	tempsec->floorplane = *rover->top.plane;
	tempsec->ceilingplane = *rover->bottom.plane;
	return tempsec;
}

}

void RenderOpaquePass::Add3DFloorPlanes(subsector_t* sub, sector_t* frontsector, FDynamicColormap* basecolormap,
	bool foggy, int ceilinglightlevel, int floorlightlevel)
{
	if (!r_3dfloors || frontsector->e == nullptr || frontsector->e->extraFloors.Size() == 0)
		return;

	Clip3DFloors* clip3d = thread->clip3D.get();
	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	sector_t* realSector = sub->sector;
	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;
	const double centerX = frontsector->centerspot.X, centerY = frontsector->centerspot.Y;
	TempSector storage;
	sector_t* tempsec = storage.get();

	for (F3DFloor* rover : frontsector->e->extraFloors)
	{
		clip3d->SetFakeFloor(rover);
		if (!(rover->flags & 0x1) || rover->model == nullptr)
			continue;
		if (rover->bottom.plane->isSlope())
			continue;
		if ((rover->flags & 0x2C) != 0x20)
			clip3d->AddHeight(rover->top.plane, frontsector);
		if (!(rover->flags & 0x8) || rover->alpha == 0)
			continue;
		if ((rover->flags & 0x40000000) && (rover->flags & 0x400000))
			continue;
		const int planeAlpha = std::min(rover->alpha * 65536 / 255, 65536);
		if (clip3d->current3DFloor->lastValidCount != thread->portal->viewCount)
		{
			clip3d->current3DFloor->lastValidCount = thread->portal->viewCount;
			clip3d->NewClip();
		}
		const double height = rover->top.plane->ZatPoint(centerX, centerY);
		if (!(height < pos.Z && height > frontsector->floorplane.ZatPoint(centerX, centerY)))
			continue;

		Make3DFloorSector(tempsec, rover);
		FTransform xform;
		if (!(rover->flags & (0x40000000 | 0x400000)))
		{
			tempsec->SetTexture(sector_t::floor, tempsec->GetTexture(sector_t::ceiling));
			xform = tempsec->planes[sector_t::ceiling].xform;
		}
		else
		{
			xform = tempsec->planes[sector_t::floor].xform;
		}
		if (cameraLight->fixedLightLevel < 0 && realSector->e != nullptr && realSector->e->lightList.Size() > 0)
		{
			lightlist_t* light = P_GetPlaneLight(realSector, &tempsec->floorplane, false);
			basecolormap = GetSectorColormap(light->colormap.LightColor, 0xFFFFFFFF, light->colormap.FadeColor,
				light->colormap.Desaturation);
			if (light->lightLevelRef != nullptr)
				floorlightlevel = *light->lightLevelRef;
		}
		VisiblePlane* floorplane = thread->planeList->FindPlane(tempsec->floorplane, tempsec->GetTexture(sector_t::floor),
			floorlightlevel, foggy, tempsec->planes[sector_t::floor].alpha, (rover->flags & 0x10000000) != 0, xform,
			tempsec->sky, nullptr, basecolormap, Fake3DOpaque::Floor3D, planeAlpha);
		floorplane->AddLights(thread, SectionLights(sub));
		FakeDrawLoop(sub, tempsec, floorplane, nullptr, Fake3DOpaque::Floor3D);
	}

	for (F3DFloor* rover : frontsector->e->extraFloors)
	{
		clip3d->SetFakeFloor(rover);
		if (!(rover->flags & 0x1) || rover->model == nullptr)
			continue;
		if (rover->top.plane->isSlope())
			continue;
		if ((rover->flags & 0x2C) != 0x20)
			clip3d->AddHeight(rover->bottom.plane, frontsector);
		if (!(rover->flags & 0x8) || rover->alpha == 0)
			continue;
		if ((rover->flags & 0x40400010) == 0x400010)
			continue;
		const int planeAlpha = std::min(rover->alpha * 65536 / 255, 65536);
		if (clip3d->current3DFloor->lastValidCount != thread->portal->viewCount)
		{
			clip3d->current3DFloor->lastValidCount = thread->portal->viewCount;
			clip3d->NewClip();
		}
		const double height = rover->bottom.plane->ZatPoint(centerX, centerY);
		if (!(height > pos.Z && height < frontsector->ceilingplane.ZatPoint(centerX, centerY)))
			continue;

		Make3DFloorSector(tempsec, rover);
		FTransform xform;
		const bool inside = (rover->flags & 0x40000000) != 0, invert = (rover->flags & 0x400000) != 0;
		if (inside != invert)
		{
			xform = tempsec->planes[sector_t::ceiling].xform;
		}
		else
		{
			tempsec->SetTexture(sector_t::ceiling, tempsec->GetTexture(sector_t::floor));
			xform = tempsec->planes[sector_t::floor].xform;
		}
		if (cameraLight->fixedLightLevel < 0 && realSector->e != nullptr && realSector->e->lightList.Size() > 0)
		{
			tempsec->ceilingplane.D += tempsec->ceilingplane.normal.Z / 65536;
			lightlist_t* light = P_GetPlaneLight(realSector, &tempsec->ceilingplane, false);
			tempsec->ceilingplane.D -= tempsec->ceilingplane.normal.Z / 65536;
			basecolormap = GetSectorColormap(light->colormap.LightColor, 0xFFFFFFFF, light->colormap.FadeColor,
				light->colormap.Desaturation);
			if (light->lightLevelRef != nullptr)
				ceilinglightlevel = *light->lightLevelRef;
		}
		VisiblePlane* ceilingplane = thread->planeList->FindPlane(tempsec->ceilingplane,
			tempsec->GetTexture(sector_t::ceiling), ceilinglightlevel, foggy, tempsec->planes[sector_t::ceiling].alpha,
			(rover->flags & 0x10000000) != 0, xform, tempsec->sky, nullptr, basecolormap, Fake3DOpaque::Ceiling3D,
			planeAlpha);
		ceilingplane->AddLights(thread, SectionLights(sub));
		FakeDrawLoop(sub, tempsec, nullptr, ceilingplane, Fake3DOpaque::Ceiling3D);
	}
	clip3d->current3DFloor = nullptr;
}

void RenderOpaquePass::Add3DFloorLine(seg_t* line, sector_t* frontsector)
{
	if (!r_3dfloors || line->backsector == nullptr || frontsector->e == nullptr || line->backsector->e == nullptr
		|| line->backsector->e->extraFloors.Size() == 0)
		return;

	Clip3DFloors* clip3d = thread->clip3D.get();
	TempSector storage;
	for (F3DFloor* rover : line->backsector->e->extraFloors)
	{
		clip3d->SetFakeFloor(rover);
		if (!(rover->flags & 0x1) || !(rover->flags & 0x8) || rover->model == nullptr)
			continue;
		sector_t* tempsec = Make3DFloorSector(storage.get(), rover);
		if (clip3d->current3DFloor->lastValidCount != thread->portal->viewCount)
		{
			clip3d->current3DFloor->lastValidCount = thread->portal->viewCount;
			clip3d->NewClip();
		}
		renderline.Render(line, currentOuterSubsector, frontsector, tempsec, nullptr, nullptr, Fake3DOpaque::BackSide3D);
	}
	clip3d->current3DFloor = nullptr;
}

int RenderOpaquePass::LevelSectorIndex(const sector_t* sec) const
{
	// Compared as addresses: a sector from elsewhere is no element of the
	// level's array.
	const uintptr_t first = level != nullptr ? uintptr_t(level->sectors.Data()) : 0;
	const uintptr_t offset = uintptr_t(sec) - first;
	if (first != 0 && offset % sizeof(sector_t) == 0 && offset / sizeof(sector_t) < sectorCollected.Size())
		return int(offset / sizeof(sector_t));
	return -1;
}

bool RenderOpaquePass::SectorCollected(const sector_t* sec) const
{
	const int index = LevelSectorIndex(sec);
	if (index >= 0)
		return sectorCollected[unsigned(index)] != 0;
	return collectedOtherSectors.Find(const_cast<sector_t*>(sec)) < collectedOtherSectors.Size();
}

bool RenderOpaquePass::CollectSectorOnce(sector_t* sec)
{
	if (SectorCollected(sec))
		return false;
	const int index = LevelSectorIndex(sec);
	if (index >= 0)
	{
		sectorCollected[unsigned(index)] = 1;
		collectedSectorIndices.Push(uint32_t(index));
	}
	else
	{
		collectedOtherSectors.Push(sec);
	}
	return true;
}

bool RenderOpaquePass::GatheredThroughOtherSector(const AActor* thing, const sector_t* sec) const
{
	// The render links of a sector and of an actor mirror each other: an
	// actor listed in a sector gathered before this one was gathered there.
	for (const msecnode_t* node = thing->RenderSectorNodes; node != nullptr; node = node->thingnext)
	{
		if (node->sector != sec && SectorCollected(node->sector))
			return true;
	}
	return false;
}

void RenderOpaquePass::AddSprites(sector_t* sec, int lightlevel, WaterFakeSide fakeside, bool foggy,
	FDynamicColormap* basecolormap)
{
	// The render links name every sector a thing's sprite reaches into, not
	// only the one it stands in: a thing whose own sector the walk never
	// enters is gathered through a visible sector its sprite reaches.
	msecnode_t* const first = FRenderList::Head(sec);
	if (first == nullptr || !CollectSectorOnce(sec))
		return;

	const TVector3<double>& viewPos = thread->viewport->viewpoint.Pos;
	for (msecnode_t* node = first; node != nullptr; node = node->listnext)
	{
		AActor* thing = node->thing;
		if (thing == nullptr || GatheredThroughOtherSector(thing, sec))
			continue;
		const double dx = thing->pos.X - viewPos.X, dy = thing->pos.Y - viewPos.Y, dz = thing->pos.Z - viewPos.Z;
		const double distanceSquared = dx * dx + dy * dy + dz * dz;
		const FActorInfo* info = ActorInfo(thing->GetClass());
		if (info != nullptr && info->distancecheck != nullptr)
		{
			const int limit = *info->distancecheck;
			if (limit >= 0 && distanceSquared >= double(limit) * double(limit))
				continue;
		}

		// Solid, opaque, rendered 3D floors of the thing's own sector close
		// the room it stands in.
		F3DFloor* fakefloor = nullptr;
		F3DFloor* fakeceiling = nullptr;
		if (thing->Sector != nullptr && thing->Sector->e != nullptr)
		{
			for (F3DFloor* rover : thing->Sector->e->extraFloors)
			{
				if ((rover->flags & 0xB) != 0xB || rover->alpha != 255)
					continue;
				if (fakefloor == nullptr && rover->top.plane != nullptr && !rover->top.plane->isSlope()
					&& rover->top.plane->ZatPoint(0, 0) <= thing->pos.Z)
					fakefloor = rover;
				if (rover->bottom.plane != nullptr && !rover->bottom.plane->isSlope()
					&& rover->bottom.plane->ZatPoint(0, 0) >= thing->pos.Z + thing->Height)
					fakeceiling = rover;
			}
		}

		ThingSprite sprite;
		if (!IsPotentiallyVisible(thing) || !GetThingSprite(thing, sprite))
			continue;

		int spriteLight = lightlevel;
		FDynamicColormap* colormap = basecolormap;
		sector_t* thingSector = thing->Sector;
		if (thingSector != nullptr && thingSector->sectornum != sec->sectornum)
		{
			spriteLight = IsSkyFlat(thingSector->GetTexture(sector_t::ceiling)) ? thingSector->GetCeilingLight()
																				: thingSector->GetFloorLight();
			uint32_t color = thingSector->Colormap.LightColor;
			if (level != nullptr && (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
				color = GreySpriteLight(color);
			colormap = GetSectorColormap(color, thingSector->SpecialColors[sector_t::sprites],
				thingSector->Colormap.FadeColor, thingSector->Colormap.Desaturation);
		}
		if (thing->LightLevel >= 0)
		{
			if ((thing->flags8 & MF8_ADDLIGHTLEVEL) && thingSector != nullptr)
			{
				const int sectorLight = IsSkyFlat(thingSector->GetTexture(sector_t::ceiling))
					? thingSector->GetCeilingLight()
					: thingSector->GetFloorLight();
				spriteLight = std::clamp(thing->LightLevel + sectorLight, 0, 255);
			}
			else
			{
				spriteLight = thing->LightLevel;
			}
		}

		if ((sprite.thingFlags & 0x7000) == RF_WALLSPRITE)
		{
			RenderWallSprite::Project(thread, thing, sprite.thingPos, sprite.thingPicture, sprite.thingScale,
				int(sprite.thingFlags), spriteLight, foggy, colormap);
		}
		else if (sprite.thingVoxel != nullptr)
		{
			RenderVoxel::Project(thread, thing, sprite.thingPos, sprite.thingVoxel, sprite.thingScale,
				sprite.thingFlags, fakeside, fakefloor, fakeceiling, sec, spriteLight, foggy, colormap);
		}
		else
		{
			RenderSprite::Project(thread, thing, sprite.thingPos, sprite.thingPicture, sprite.thingScale,
				int(sprite.thingFlags), fakeside, fakefloor, fakeceiling, sec, spriteLight, foggy, colormap, false);
			const double shadowDistance = r_actorspriteshadowdist;
			if (R_ShouldDrawSpriteShadow(thing) && distanceSquared <= shadowDistance * shadowDistance)
			{
				TVector3<double> shadowPos = sprite.thingPos;
				shadowPos.Z = thing->floorz;
				TVector2<double> shadowScale = sprite.thingScale;
				shadowScale.Y *= 0.15;
				RenderSprite::Project(thread, thing, shadowPos, sprite.thingPicture, shadowScale,
					int(sprite.thingFlags), fakeside, fakefloor, fakeceiling, sec, spriteLight, foggy, colormap, true);
			}
		}
	}
}

bool RenderOpaquePass::IsPotentiallyVisible(AActor* thing)
{
	const RenderPortal* portal = thread->portal.get();
	if (thing == nullptr || (thing->renderflags & RF_INVISIBLE) || portal->IsHiddenCamera(thing))
		return false;
	if (!thing->RenderStyle.IsVisible(thing->Alpha) || !thing->IsVisibleToPlayer() || !thing->IsInsideVisibleAngles())
		return false;

	if (thing->flags8 & MF8_MASTERNOSEE)
	{
		// Render threads only read the pointer: a master being destroyed
		// counts as none, and the main thread's own reads clear it.
		const AActor* master = thing->master.ForceGet();
		if (master != nullptr && !(static_cast<const DObject*>(master)->Flags & FlagDestroyed) && portal->IsHiddenCamera(master))
			return false;
	}

	if (!portal->inSkyboxRoot && portal->currentPortal != nullptr && portal->currentPortal->destLine != nullptr)
	{
		const line_t* line = portal->currentPortal->destLine;
		const double side = (line->v1->fX() - thing->pos.X) * line->delta.Y
			+ (thing->pos.Y - line->v1->fY()) * line->delta.X;
		if (side > 1.0 / 65536)
			return false;
	}
	if (((thing->renderflags2 & RF2_INVISIBLEINMIRRORS) && portal->insideMirror)
		|| ((thing->renderflags2 & RF2_ONLYVISIBLEINMIRRORS) && !portal->insideMirror))
		return false;

	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;
	const double dx = thing->pos.X - pos.X, dy = thing->pos.Y - pos.Y, dz = thing->pos.Z - pos.Z;
	return dx * dx + dy * dy + dz * dz <= SpriteCullDistanceSquared;
}

bool RenderOpaquePass::GetThingSprite(AActor* thing, ThingSprite& sprite)
{
	const FRenderViewpoint& vp = thread->viewport->viewpoint;
	const double ticFrac = vp.TicFrac;
	sprite.thingPos = (thing->renderflags & RF_DONTINTERPOLATE) ? thing->pos
																: thing->Prev + (thing->pos - thing->Prev) * ticFrac;
	sprite.thingPos += thing->WorldOffset;
	if (thing->flags2 & MF2_FLOATBOB)
	{
		const int levelTime = level != nullptr ? level->maptime : 0;
		sprite.thingPos.Z += ActionSin((thing->FloatBobPhase + ticFrac + thing->FloatBobFactor * levelTime) * (360.0 / 64.0))
			* 8 * thing->FloatBobStrength;
	}
	sprite.thingPos.Z += (thing->renderflags2 & RF2_FLIPSPRITEOFFSETY) ? thing->SpriteOffset.Y : -thing->SpriteOffset.Y;

	sprite.thingSpriteIndex = thing->sprite;
	sprite.thingPicture = nullptr;
	sprite.thingVoxel = nullptr;
	sprite.thingScale = thing->Scale;
	sprite.thingFlags = thing->renderflags;
	if (thing->player != nullptr)
		P_CheckPlayerSprite(thing, sprite.thingSpriteIndex, sprite.thingScale);

	const DAngle viewAngle =
		DAngle::fromDeg(std::atan2(sprite.thingPos.Y - vp.Pos.Y, sprite.thingPos.X - vp.Pos.X) * (180.0 / M_PI));

	if (thing->picnum.GetIndex() <= 0)
	{
		if (sprite.thingSpriteIndex < 0 || unsigned(sprite.thingSpriteIndex) >= SpriteDefinitions.Size())
		{
			DPrintf(1, "R_ProjectSprite: invalid sprite number %u\n", unsigned(sprite.thingSpriteIndex));
			return false;
		}
		const spritedef_t& def = SpriteDefinitions[unsigned(sprite.thingSpriteIndex)];
		if (thing->frame >= def.numframes)
			return false;

		DAngle spriteAngle;
		if (thing->flags7 & MF7_SPRITEANGLE)
		{
			spriteAngle = thing->SpriteAngle;
		}
		else
		{
			DAngle yaw = thing->Angles.Yaw;
			if (thing->renderflags & RF_INTERPOLATEANGLES)
			{
				const int32_t change = int32_t(thing->Angles.Yaw.BAMs() - thing->PrevRotation.Yaw.BAMs());
				yaw = thing->PrevRotation.Yaw + DAngle::fromBam(uint32_t(int32_t(change * ticFrac)));
			}
			spriteAngle = viewAngle - (yaw + thing->SpriteRotation);
		}

		bool flip = false;
		const FTextureID picture = def.GetSpriteFrame(thing->frame, -1, spriteAngle.Degrees(), &flip,
			(thing->renderflags & RF_SPRITEFLIP) != 0);
		if (picture.isValid())
		{
			sprite.thingPicture = GetPalettedSWTexture(picture, false, false, false);
			if (sprite.thingPicture != nullptr && flip)
				sprite.thingFlags ^= RF_XFLIP;
		}
		if (r_drawvoxels)
		{
			const SpriteFrameRecord& frame = SpriteFrameRecords[def.spriteframes + thing->frame];
			sprite.thingVoxel = frame.Voxel;
		}
		if (sprite.thingVoxel == nullptr && sprite.thingPicture == nullptr)
			return false;
		if (sprite.thingScale.Y < 0)
		{
			sprite.thingScale.Y = -sprite.thingScale.Y;
			sprite.thingFlags ^= RF_YFLIP;
		}
		if (sprite.thingScale.X < 0)
		{
			sprite.thingScale.X = -sprite.thingScale.X;
			sprite.thingFlags ^= RF_XFLIP;
		}
		return true;
	}

	sprite.thingPictureId = thing->picnum;
	FSoftwareTexture* texture = GetPalettedSWTexture(thing->picnum, true, false, false);
	if (texture == nullptr || texture->GetGameTexture() == nullptr)
		return false;
	const int rotations = texture->GetGameTexture()->GetRotations();
	if (rotations != 0xFFFF && unsigned(rotations) < SpriteFrameRecords.Size())
	{
		const DAngle spriteAngle = (thing->flags7 & MF7_SPRITEANGLE)
			? thing->SpriteAngle
			: viewAngle - (thing->Angles.Yaw + thing->SpriteRotation);
		const SpriteFrameRecord& set = SpriteFrameRecords[unsigned(rotations)];
		const uint32_t units = spriteAngle.BAMs();
		const unsigned index = set.Texture[0] == set.Texture[1] ? ((units + 0x90000000u) >> 28) & 15
																: ((units + 0x88000000u) >> 28) & 15;
		if (set.Flip & (1u << index))
			sprite.thingFlags ^= RF_XFLIP;
		texture = GetPalettedSWTexture(set.Texture[index], false, false, false);
		if (texture == nullptr)
			return false;
	}
	sprite.thingPicture = texture;
	return true;
}

// --- height-transfer sectors ---------------------------------------------------------------

sector_t* RenderOpaquePass::FakeFlat(sector_t* sec, sector_t* tempsec, int* floorlightlevel, int* ceilinglightlevel,
	seg_t* backline, int backx1, int backx2, double frontcz1, double frontcz2)
{
	if (floorlightlevel != nullptr)
		*floorlightlevel = sec->GetFloorLight();
	if (ceilinglightlevel != nullptr)
		*ceilinglightlevel = sec->GetCeilingLight();
	waterSide = WaterFakeSide::Center;

	if (sec->MoreFlags & SECMF_IGNOREHEIGHTSEC)
		return sec;
	const sector_t* s = sec->heightsec;
	if (s == nullptr)
		return sec;

	const FRenderViewpoint& vp = thread->viewport->viewpoint;
	const TVector3<double>& pos = vp.Pos;
	const sector_t* heightsec = vp.ViewSector != nullptr ? vp.ViewSector->heightsec : nullptr;
	bool underwater = this->underwater;
	if (!underwater && heightsec != nullptr)
	{
		const secplane_t& p = heightsec->floorplane;
		const double side = p.normal.X * pos.X + p.normal.Y * pos.Y + p.normal.Z * pos.Z + p.D;
		underwater = !(side > 1.0 / 65536);
	}
	bool doorunderwater = false;
	const int diffTex = s->MoreFlags & SECMF_CLIPFAKEPLANES;

	CopySector(tempsec, sec);

	if (diffTex == 0)
	{
		tempsec->floorplane = s->floorplane;
	}
	else if (s->floorplane.CopyPlaneIfValid(&tempsec->floorplane, &sec->ceilingplane))
	{
		tempsec->SetTexture(sector_t::floor, s->GetTexture(sector_t::floor));
	}
	else if (s->MoreFlags & SECMF_FAKEFLOORONLY)
	{
		if (!underwater)
			return sec;
		tempsec->Colormap = s->Colormap;
		if (!(s->MoreFlags & SECMF_NOFAKELIGHT))
		{
			tempsec->lightlevel = s->lightlevel;
			if (floorlightlevel != nullptr)
				*floorlightlevel = s->GetFloorLight();
			if (ceilinglightlevel != nullptr)
				*ceilinglightlevel = s->GetCeilingLight();
		}
		waterSide = WaterFakeSide::BelowFloor;
		return tempsec;
	}

	if (!(s->MoreFlags & SECMF_FAKEFLOORONLY))
	{
		if (diffTex == 0)
		{
			tempsec->ceilingplane = s->ceilingplane;
		}
		else if (s->ceilingplane.CopyPlaneIfValid(&tempsec->ceilingplane, &sec->floorplane))
		{
			tempsec->SetTexture(sector_t::ceiling, s->GetTexture(sector_t::ceiling));
		}
	}

	const double refceilz = s->ceilingplane.ZatPoint(pos.X, pos.Y);
	const double orgceilz = sec->ceilingplane.ZatPoint(pos.X, pos.Y);

	if (backline != nullptr && !underwater && backline->frontsector != nullptr
		&& backline->frontsector->heightsec == nullptr)
	{
		if (frontcz1 <= s->floorplane.ZatPoint(backline->v1->fX(), backline->v1->fY())
			&& frontcz2 <= s->floorplane.ZatPoint(backline->v2->fX(), backline->v2->fY()))
		{
			const int x1 = std::max(backx1, 0), x2 = std::min(backx2, 12000);
			for (int x = x1; x < x2; x++)
			{
				if (openTop[x] < openBottom[x])
				{
					doorunderwater = true;
					this->underwater = true;
					break;
				}
			}
		}
	}

	if (underwater || doorunderwater)
	{
		tempsec->floorplane = sec->floorplane;
		tempsec->ceilingplane = s->floorplane;
		tempsec->ceilingplane.normal = DVector3(-tempsec->ceilingplane.normal.X, -tempsec->ceilingplane.normal.Y, -tempsec->ceilingplane.normal.Z);
		tempsec->ceilingplane.D = -tempsec->ceilingplane.D;
		tempsec->ceilingplane.negiC = -tempsec->ceilingplane.negiC;
		// Lowered by 1/65536: for a plane facing down that raises D by its
		// normal's z.
		tempsec->ceilingplane.D += tempsec->ceilingplane.normal.Z / 65536;
		tempsec->Colormap = s->Colormap;
		if (doorunderwater || backline == nullptr)
		{
			tempsec->SetTexture(sector_t::floor,
				diffTex ? sec->GetTexture(sector_t::floor) : s->GetTexture(sector_t::floor));
			tempsec->planes[sector_t::floor].xform = s->planes[sector_t::floor].xform;
			if (IsSkyFlat(s->GetTexture(sector_t::ceiling)))
			{
				tempsec->floorplane = s->floorplane;
				tempsec->floorplane.D += tempsec->floorplane.normal.Z / 65536;
				tempsec->SetTexture(sector_t::ceiling, tempsec->GetTexture(sector_t::floor));
				tempsec->planes[sector_t::ceiling].xform = tempsec->planes[sector_t::floor].xform;
			}
			else
			{
				tempsec->SetTexture(sector_t::ceiling,
					diffTex ? s->GetTexture(sector_t::floor) : s->GetTexture(sector_t::ceiling));
				tempsec->planes[sector_t::ceiling].xform = s->planes[sector_t::ceiling].xform;
			}
		}
		waterSide = WaterFakeSide::BelowFloor;
		if (!(s->MoreFlags & SECMF_NOFAKELIGHT))
		{
			tempsec->lightlevel = s->lightlevel;
			if (floorlightlevel != nullptr)
				*floorlightlevel = s->GetFloorLight();
			if (ceilinglightlevel != nullptr)
				*ceilinglightlevel = s->GetCeilingLight();
		}
	}
	else if (heightsec != nullptr && orgceilz > refceilz && !(s->MoreFlags & SECMF_FAKEFLOORONLY))
	{
		const secplane_t& p = heightsec->ceilingplane;
		const double side = p.normal.X * pos.X + p.normal.Y * pos.Y + p.normal.Z * pos.Z + p.D;
		if (!(side > 1.0 / 65536))
		{
			tempsec->ceilingplane = s->ceilingplane;
			tempsec->floorplane = s->ceilingplane;
			tempsec->floorplane.normal = DVector3(-tempsec->floorplane.normal.X, -tempsec->floorplane.normal.Y, -tempsec->floorplane.normal.Z);
			tempsec->floorplane.D = -tempsec->floorplane.D;
			tempsec->floorplane.negiC = -tempsec->floorplane.negiC;
			tempsec->floorplane.D -= tempsec->floorplane.normal.Z / 65536;
			tempsec->Colormap = s->Colormap;
			tempsec->SetTexture(sector_t::ceiling,
				diffTex ? sec->GetTexture(sector_t::ceiling) : s->GetTexture(sector_t::ceiling));
			tempsec->SetTexture(sector_t::floor, s->GetTexture(sector_t::ceiling));
			tempsec->planes[sector_t::ceiling].xform = tempsec->planes[sector_t::floor].xform =
				s->planes[sector_t::ceiling].xform;
			if (!IsSkyFlat(s->GetTexture(sector_t::floor)))
			{
				tempsec->ceilingplane = sec->ceilingplane;
				tempsec->SetTexture(sector_t::floor, s->GetTexture(sector_t::floor));
				tempsec->planes[sector_t::floor].xform = s->planes[sector_t::floor].xform;
			}
			waterSide = WaterFakeSide::AboveCeiling;
			if (!(s->MoreFlags & SECMF_NOFAKELIGHT))
			{
				tempsec->lightlevel = s->lightlevel;
				if (floorlightlevel != nullptr)
					*floorlightlevel = s->GetFloorLight();
				if (ceilinglightlevel != nullptr)
					*ceilinglightlevel = s->GetCeilingLight();
			}
		}
	}
	return tempsec;
}

}
