// 3D floors as level records: slab creation, ordering with clipping, light
// lists and the point queries on them.

#include "level/extra_floors.h"

#include <algorithm>
#include <cmath>

namespace
{

TArray<F3DFloor*>& Slabs(sector_t* sector)
{
	return sector->e->extraFloors;
}

bool HasExtra(const sector_t* sector)
{
	return sector != nullptr && sector->e != nullptr;
}

F3DFloor* DynamicCopy(const F3DFloor* source, uint32_t extraFlags = 0)
{
	auto* copy = new F3DFloor(*source);
	copy->flags |= FF_DYNAMIC | extraFlags;
	return copy;
}

void MarkClipped(F3DFloor* floor)
{
	floor->flags = (floor->flags & ~FF_EXISTS) | FF_CLIPPED;
}

bool IsSeeThrough(const F3DFloor* floor)
{
	return (floor->flags & FF_EXISTS)
		&& ((floor->flags & (FF_SWIMMABLE | FF_TRANSLUCENT)) || !(floor->flags & (FF_RENDERSIDES | FF_RENDERPLANES)));
}

void ClipSlabs(sector_t* sector)
{
	TArray<F3DFloor*> pending = std::move(Slabs(sector));
	Slabs(sector).Clear();
	for (unsigned i = pending.Size(); i-- > 0;)
	{
		F3DFloor* floor = pending[i];
		if (floor->flags & FF_DYNAMIC)
		{
			delete floor;
			pending.Delete(i);
		}
		else if (floor->flags & FF_CLIPPED)
		{
			floor->flags = (floor->flags & ~FF_CLIPPED) | FF_EXISTS;
		}
	}

	TArray<F3DFloor*>& out = Slabs(sector);
	F3DFloor* solid = nullptr;
	double solidBottom = 0;
	F3DFloor* clipped = nullptr;
	double clippedBottom = 0;
	while (pending.Size() > 0)
	{
		unsigned pickIndex = 0;
		double height = PlaneRefCenterZ(pending[0]->top, sector);
		for (unsigned i = 1; i < pending.Size(); i++)
		{
			const double top = PlaneRefCenterZ(pending[i]->top, sector);
			if (top > height)
			{
				height = top;
				pickIndex = i;
			}
		}
		F3DFloor* pick = pending[pickIndex];
		pending.Delete(pickIndex);
		const double pickBottom = PlaneRefCenterZ(pick->bottom, sector);

		if (pick->flags & FF_THISINSIDE)
		{
			out.Push(pick);
			continue;
		}
		if (IsSeeThrough(pick))
		{
			if (solid != nullptr && solidBottom < height)
			{
				out.Push(pick);
				MarkClipped(pick);
				if (solidBottom >= pickBottom)
				{
					F3DFloor* piece = DynamicCopy(pick);
					piece->flags = (piece->flags & ~FF_CLIPPED) | FF_EXISTS | FF_DYNAMIC;
					piece->top = solid->bottom;
					piece->top.copied = true;
					out.Push(piece);
					clipped = piece;
					clippedBottom = pickBottom;
				}
			}
			else if (pickBottom > height)
			{
				out.Push(pick);
				MarkClipped(pick);
				F3DFloor* piece = DynamicCopy(pick);
				piece->flags = (piece->flags & ~FF_CLIPPED) | FF_EXISTS | FF_DYNAMIC;
				piece->bottom = pick->top;
				piece->bottom.copied = true;
				out.Push(piece);
			}
			else
			{
				out.Push(pick);
				clipped = pick;
				clippedBottom = pickBottom;
			}
			continue;
		}
		if (clipped != nullptr && clippedBottom < height)
		{
			F3DFloor* upper = DynamicCopy(clipped);
			upper->flags = (upper->flags & ~FF_CLIPPED) | FF_EXISTS | FF_DYNAMIC;
			upper->bottom = pick->top;
			upper->bottom.copied = true;
			out.Push(upper);
			MarkClipped(clipped);
			out.Push(pick);
			if (pickBottom > clippedBottom)
			{
				F3DFloor* lower = DynamicCopy(clipped, FF_DYNAMIC | FF_EXISTS);
				lower->flags &= ~FF_CLIPPED;
				lower->top = pick->bottom;
				lower->top.copied = true;
				out.Push(lower);
				clipped = lower;
			}
			else
			{
				clipped = nullptr;
			}
			solid = pick;
			solidBottom = pickBottom;
			continue;
		}
		if (solid == nullptr || solidBottom > pickBottom)
		{
			solid = pick;
			solidBottom = pickBottom;
		}
		clipped = nullptr;
		out.Push(pick);
	}
}

void BuildLightList(sector_t* sector)
{
	TArray<lightlist_t>& list = sector->e->lightList;
	list.Clear();
	if (list.Max() < 16) list.Grow(16);
	lightlist_t own;
	own.plane = sector->ceilingplane;
	own.lightLevelRef = &sector->lightlevel;
	own.colormap = sector->Colormap;
	list.Push(own);

	int16_t* runningLevel = own.lightLevelRef;
	FColormap runningMap = own.colormap;
	uint32_t runningBlend = 0;
	F3DFloor* runningSource = nullptr;

	for (F3DFloor* floor : Slabs(sector))
	{
		if ((floor->flags & (FF_EXISTS | FF_NOSHADE)) != FF_EXISTS) continue;
		const double ffTop = PlaneRefCenterZ(floor->top, sector);
		const double ffBottom = PlaneRefCenterZ(floor->bottom, sector);
		const double ceiling = sector->ceilingplane.ZatPoint(sector->centerspot.X, sector->centerspot.Y);
		const double floorZ = sector->floorplane.ZatPoint(sector->centerspot.X, sector->centerspot.Y);
		if (ffTop < floorZ) break;
		if (ffTop < ceiling)
		{
			lightlist_t entry;
			entry.plane = *floor->top.plane;
			entry.lightLevelRef = floor->topLightLevel;
			entry.colormap = floor->GetColormap();
			entry.blendColor = floor->GetBlend();
			entry.flags = floor->flags;
			entry.lightSource = entry.shadowCaster = floor;
			list.Push(entry);
		}
		else if (ffBottom < ceiling)
		{
			lightlist_t& first = list[0];
			first.lightLevelRef = floor->topLightLevel;
			first.colormap = floor->GetColormap();
			first.blendColor = floor->GetBlend();
			first.flags = floor->flags;
			first.lightSource = first.shadowCaster = floor;
		}

		if (floor->flags & FF_RESET)
		{
			runningLevel = &sector->lightlevel;
			runningMap = sector->Colormap;
			runningBlend = 0;
			runningSource = nullptr;
		}
		else if (!(floor->flags & FF_DOUBLESHADOW_BOTTOM))
		{
			const lightlist_t& last = list.Last();
			runningLevel = last.lightLevelRef;
			runningMap = last.colormap;
			runningBlend = last.blendColor;
			runningSource = last.lightSource;
		}

		if ((floor->flags & FF_DOUBLESHADOW_BOTTOM) && ffBottom > floorZ && ffBottom < ceiling)
		{
			lightlist_t entry;
			entry.plane = *floor->bottom.plane;
			entry.lightLevelRef = runningLevel;
			entry.colormap = runningMap;
			entry.blendColor = runningBlend;
			entry.flags = floor->flags;
			entry.lightSource = runningSource;
			entry.shadowCaster = floor;
			list.Push(entry);
		}
	}
}

bool FadeHasColor(const FColormap& map)
{
	return (map.FadeColor & 0xFFFFFF) != 0;
}

FColormap MixedColormap(const FColormap& model, const FColormap& target)
{
	FColormap mixed;
	mixed.LightColor = model.LightColor;
	mixed.Desaturation = model.Desaturation;
	mixed.BlendFactor = model.BlendFactor;
	mixed.FadeColor = target.FadeColor;
	mixed.FogDensity = target.FogDensity;
	return mixed;
}

} // namespace

secplane_t FacingUp(secplane_t plane)
{
	if (plane.normal.Z < 0)
	{
		plane.normal.X = -plane.normal.X;
		plane.normal.Y = -plane.normal.Y;
		plane.normal.Z = -plane.normal.Z;
		plane.D = -plane.D;
		plane.negiC = -plane.negiC;
	}
	return plane;
}

double PlaneRefZ(const F3DFloor::planeref& ref, double x, double y)
{
	return ref.plane->ZatPoint(x, y);
}

double PlaneRefCenterZ(const F3DFloor::planeref& ref, const sector_t* sector)
{
	return ref.plane->ZatPoint(sector->centerspot.X, sector->centerspot.Y);
}

FColormap F3DFloor::GetColormap() const
{
	const FColormap& m = model->Colormap;
	const FColormap& t = target->Colormap;
	if ((!FadeHasColor(m) && !FadeHasColor(t)) || (flags & (FF_FOG | FF_NOSHADE_BLEND))) return m;
	return MixedColormap(m, t);
}

uint32_t F3DFloor::GetBlend() const
{
	if (flags & FF_NOSHADE_BLEND) return 0;
	return model->Colormap.FadeColor != target->Colormap.FadeColor ? model->Colormap.FadeColor : 0;
}

void F3DFloor::UpdateColormap(FColormap& out) const
{
	const FColormap& m = model->Colormap;
	const FColormap& t = target->Colormap;
	if ((FadeHasColor(m) || FadeHasColor(t)) && !(flags & FF_NOSHADE_BLEND) && t.FadeColor != m.FadeColor)
	{
		out = MixedColormap(m, t);
	}
	else
	{
		out = m;
	}
}

void P_Add3DFloor(sector_t* target, sector_t* model, line_t* master, uint32_t flags, int alpha)
{
	if (!HasExtra(target) || !HasExtra(model)) return;
	if (!(flags & FF_THISINSIDE))
	{
		TArray<sector_t*>& attached = model->e->attachedSectors;
		if (attached.Find(target) < attached.Size()) return;
		attached.Push(target);
	}

	for (int pass = 0; pass < 2; pass++)
	{
		auto* floor = new F3DFloor;
		const bool thin = (flags & FF_THINFLOOR) != 0;
		floor->bottom.plane = thin ? &model->ceilingplane : &model->floorplane;
		floor->bottom.texture = &model->planes[thin ? sector_t::ceiling : sector_t::floor].Texture;
		floor->bottom.model = model;
		floor->bottom.isCeiling = thin ? 1 : 0;
		if (flags & FF_FIX)
		{
			floor->top.plane = &target->floorplane;
			floor->top.texture = &model->planes[sector_t::floor].Texture;
			floor->top.model = target;
			floor->top.isCeiling = 0;
			floor->topLightLevel = &target->lightlevel;
		}
		else
		{
			floor->top.plane = &model->ceilingplane;
			floor->top.texture = &model->planes[sector_t::ceiling].Texture;
			floor->top.model = model;
			floor->top.isCeiling = 1;
			floor->topLightLevel = &model->lightlevel;
		}
		if (flags & FF_INVERTSECTOR)
		{
			std::swap(floor->bottom, floor->top);
			if (flags & FF_SWIMMABLE)
			{
				floor->bottom.plane = &target->floorplane;
				floor->bottom.model = target;
				floor->bottom.isCeiling = 0;
			}
		}
		floor->flags = flags;
		floor->master = master;
		floor->model = model;
		floor->target = target;
		floor->alpha = std::clamp(alpha, 0, 255);
		if (floor->bottom.plane->isSlope() || floor->top.plane->isSlope())
		{
			floor->alpha = 255;
			floor->flags &= ~FF_ADDITIVETRANS;
		}
		if (flags & FF_THISINSIDE) std::swap(floor->bottom, floor->top);
		Slabs(target).Push(floor);

		if (pass == 1 || !(flags & FF_DOUBLESHADOW)) return;
		flags = (flags & 0x10400800) | 0x46000029;
	}
}

void P_Recalculate3DFloors(sector_t* sector)
{
	if (!HasExtra(sector)) return;
	if (Slabs(sector).Size() >= 2) ClipSlabs(sector);
	if (Slabs(sector).Size() > 0) BuildLightList(sector);
}

void P_RecalculateAttached3DFloors(sector_t* sector)
{
	if (!HasExtra(sector)) return;
	for (sector_t* attached : sector->e->attachedSectors) P_Recalculate3DFloors(attached);
	P_Recalculate3DFloors(sector);
}

void P_RecalculateLights(sector_t* sector)
{
	if (!HasExtra(sector)) return;
	for (lightlist_t& entry : sector->e->lightList)
	{
		if (entry.lightSource != nullptr)
		{
			entry.lightSource->UpdateColormap(entry.colormap);
			entry.blendColor = entry.lightSource->GetBlend();
		}
		else
		{
			entry.colormap = sector->Colormap;
			entry.blendColor = 0;
		}
	}
}

void P_RecalculateAttachedLights(sector_t* sector)
{
	if (!HasExtra(sector)) return;
	for (sector_t* attached : sector->e->attachedSectors) P_RecalculateLights(attached);
	P_RecalculateLights(sector);
}

lightlist_t* P_GetPlaneLight(sector_t* sector, const secplane_t* plane, bool underside)
{
	if (sector->e == nullptr)
	{
		// Only a level built without extended records gets here; the
		// entry is refreshed on every call, as entry 0 would be.
		static lightlist_t own;
		own = lightlist_t();
		own.plane = sector->ceilingplane;
		own.lightLevelRef = &sector->lightlevel;
		own.colormap = sector->Colormap;
		return &own;
	}
	TArray<lightlist_t>& list = sector->e->lightList;
	// A sector without slabs never had its list built; its own light is
	// what entry 0 would hold, and indexing the empty list would read
	// past its storage.
	if (list.Size() == 0)
	{
		lightlist_t own;
		own.plane = sector->ceilingplane;
		own.lightLevelRef = &sector->lightlevel;
		own.colormap = sector->Colormap;
		list.Push(own);
	}
	double z = plane->ZatPoint(sector->centerspot.X, sector->centerspot.Y);
	if (underside) z -= 1. / 65536;
	for (unsigned i = 0; i + 1 < list.Size(); i++)
	{
		if (list[i + 1].plane.ZatPoint(sector->centerspot.X, sector->centerspot.Y) <= z) return &list[i];
	}
	return &list.Last();
}

void ClearDynamic3DFloorData(FLevelLocals* level)
{
	for (sector_t& sector : level->sectors)
	{
		if (!HasExtra(&sector)) continue;
		TArray<F3DFloor*>& slabs = Slabs(&sector);
		for (unsigned i = slabs.Size(); i-- > 0;)
		{
			F3DFloor* floor = slabs[i];
			if (floor->flags & FF_DYNAMIC)
			{
				delete floor;
				slabs.Delete(i);
			}
			else if (floor->flags & FF_CLIPPED)
			{
				floor->flags = (floor->flags & ~(FF_CLIPPED | FF_DYNAMIC)) | FF_EXISTS;
			}
		}
	}
}

secplane_t P_FindFloorPlane(sector_t* sector, const DVector3& pos)
{
	if (HasExtra(sector))
	{
		for (F3DFloor* floor : Slabs(sector))
		{
			if ((floor->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID)) continue;
			if (PlaneRefZ(floor->top, pos.X, pos.Y) != pos.Z) continue;
			return FacingUp(*floor->top.plane);
		}
	}
	return sector->floorplane;
}

int P_Find3DFloor(sector_t* sector, const DVector3& pos, bool above, bool floor, double& cmpz)
{
	if (sector == nullptr) return -1;
	cmpz = sector->ceilingplane.ZatPoint(pos.X, pos.Y);
	if (pos.Z >= cmpz) return -1;
	cmpz = sector->floorplane.ZatPoint(pos.X, pos.Y);
	if (pos.Z <= cmpz) return -1;
	if (!HasExtra(sector)) return -1;
	TArray<F3DFloor*>& slabs = Slabs(sector);
	for (unsigned i = 0; i < slabs.Size(); i++)
	{
		F3DFloor* slab = slabs[i];
		if ((slab->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID)) continue;
		if (above)
		{
			cmpz = PlaneRefZ(slab->top, pos.X, pos.Y);
			if (floor && pos.Z >= cmpz) return int(i) - 1;
			cmpz = PlaneRefZ(slab->bottom, pos.X, pos.Y);
			if (pos.Z >= cmpz) return int(i) - 1;
		}
		else
		{
			cmpz = PlaneRefZ(slab->bottom, pos.X, pos.Y);
			if (!floor && pos.Z <= cmpz) return int(i);
			cmpz = PlaneRefZ(slab->top, pos.X, pos.Y);
			if (pos.Z <= cmpz) return int(i);
		}
	}
	return -1;
}
