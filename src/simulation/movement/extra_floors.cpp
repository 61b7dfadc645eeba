// 3D floors: slab creation, ordering with clipping, light lists and the
// point queries movement asks of them.

#include "simulation/movement/extra_floors.h"
#include "level/interpolations.h"

#include <algorithm>
#include <cmath>

#include "objects/object.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/specials/sector_actions.h"
#include "simulation/movement/actor_functions.h"
#include "simulation/movement/world_links.h"

namespace
{

// The model sector hurts monsters too, not only players.
constexpr uint16_t SECMF_HURTMONSTERS = 0x1000;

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
		const double ceiling = PlaneZAt(sector->ceilingplane, sector->centerspot.X, sector->centerspot.Y);
		const double floorZ = PlaneZAt(sector->floorplane, sector->centerspot.X, sector->centerspot.Y);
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

// A slab's top is usually a model's ceiling, which faces down; floor
// planes handed out face up.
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

double PlaneRefZ(const F3DFloor::planeref& ref, double x, double y)
{
	return PlaneZAt(*ref.plane, x, y);
}

double PlaneRefCenterZ(const F3DFloor::planeref& ref, const sector_t* sector)
{
	return PlaneZAt(*ref.plane, sector->centerspot.X, sector->centerspot.Y);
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
	double z = PlaneZAt(*plane, sector->centerspot.X, sector->centerspot.Y);
	if (underside) z -= 1. / 65536;
	for (unsigned i = 0; i + 1 < list.Size(); i++)
	{
		if (PlaneZAt(list[i + 1].plane, sector->centerspot.X, sector->centerspot.Y) <= z) return &list[i];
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
	cmpz = PlaneZAt(sector->ceilingplane, pos.X, pos.Y);
	if (pos.Z >= cmpz) return -1;
	cmpz = PlaneZAt(sector->floorplane, pos.X, pos.Y);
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

void P_LineOpening_XFloors(FLineOpening& open, AActor* thing, const line_t* linedef, double x, double y, bool restrict)
{
	if (thing == nullptr) return;
	sector_t* sides[2] = { linedef->frontsector, linedef->backsector };
	const auto hasSlabs = [](const sector_t* sector) { return HasExtra(sector) && sector->e->extraFloors.Size() > 0; };
	if (!hasSlabs(sides[0]) && !hasSlabs(sides[1])) return;

	const double thingBottom = thing->pos.Z;
	const double thingTop = thing->pos.Z + thing->Height;
	double lowestCeiling = open.top;
	double highestFloor = open.bottom;
	FTextureID lowestCeilingPic, highestFloorPic;
	sector_t* lowestCeilingSector = nullptr;
	sector_t* highestFloorSector = nullptr;
	F3DFloor* lowestCeilingFloor = nullptr;
	F3DFloor* highestFloorFloor = nullptr;
	int highestFloorTerrain = -1;
	double lowestFloor[2];
	secplane_t* floorPlane[2] = { &open.frontfloor, &open.backfloor };
	const secplane_t* newFloorPlane[2] = { floorPlane[0], floorPlane[1] };
	bool found[2] = { false, false };

	for (int s = 0; s < 2; s++)
	{
		sector_t* sector = sides[s];
		lowestFloor[s] = sector != nullptr ? PlaneZAt(sector->floorplane, x, y) : -LINEOPEN_MAX;
		if (!hasSlabs(sector)) continue;
		for (F3DFloor* floor : sector->e->extraFloors)
		{
			if ((floor->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID)) continue;
			const double ffBottom = PlaneRefZ(floor->bottom, x, y);
			const double ffTop = PlaneRefZ(floor->top, x, y);
			const double mid = (ffBottom + ffTop) / 2;
			const double d1 = std::fabs(thingBottom - mid);
			const double d2 = std::fabs(thingTop - mid);
			if (ffBottom < lowestCeiling && d1 > d2)
			{
				lowestCeiling = ffBottom;
				lowestCeilingPic = *floor->bottom.texture;
				lowestCeilingSector = sector;
				lowestCeilingFloor = floor;
			}
			if (d1 <= d2 && !(restrict && thing->pos.Z < ffTop))
			{
				if (ffTop > highestFloor)
				{
					highestFloor = ffTop;
					highestFloorPic = *floor->top.texture;
					highestFloorTerrain = GetTerrain(floor->top.model, floor->top.isCeiling);
					highestFloorSector = sector;
					highestFloorFloor = floor;
				}
				if (ffTop > PlaneZAt(*newFloorPlane[s], x, y)) newFloorPlane[s] = floor->top.plane;
			}
			if (ffTop > lowestFloor[s] && ffTop <= thing->pos.Z + thing->MaxStepHeight)
			{
				lowestFloor[s] = ffTop;
				found[s] = true;
			}
		}
	}

	if (highestFloor > open.bottom)
	{
		open.bottom = highestFloor;
		open.floorpic = highestFloorPic;
		open.floorterrain = highestFloorTerrain;
		open.floorsector = highestFloorSector;
		open.bottom3dfloor = highestFloorFloor;
	}
	for (int s = 0; s < 2; s++)
	{
		if (newFloorPlane[s] == floorPlane[s]) continue;
		*floorPlane[s] = FacingUp(*newFloorPlane[s]);
	}
	if (lowestCeiling < open.top)
	{
		open.top = lowestCeiling;
		open.ceilingpic = lowestCeilingPic;
		open.ceilingsector = lowestCeilingSector;
		open.top3dfloor = lowestCeilingFloor;
	}
	if (found[0]) open.portalfloors &= ~1;
	if (found[1]) open.portalfloors &= ~2;
	const double front = (open.portalfloors & 1) ? open.lowerfloor : lowestFloor[0];
	const double back = (open.portalfloors & 2) ? open.lowerfloor : lowestFloor[1];
	open.lowerfloor = std::min(front, back);
}

namespace
{

// A player whose moves are predicted ahead of the server must not fire
// sector actions a second time.
bool CheckFor3DPlaneHit(AActor* actor, double z, bool trigger, bool ceiling)
{
	if (actor->player != nullptr && (actor->player->cheats & CF_PREDICTING)) return false;
	sector_t* sector = actor->Sector;
	if (!HasExtra(sector)) return false;
	for (F3DFloor* floor : Slabs(sector))
	{
		if ((floor->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID)) continue;
		sector_t* model = floor->model;
		if (model->SecActTarget == nullptr) continue;
		if (model->SecActTarget->Flags & FlagDestroyed)
		{
			model->SecActTarget = nullptr;
			continue;
		}
		const F3DFloor::planeref& surface = ceiling ? floor->bottom : floor->top;
		if (std::fabs(z - PlaneRefZ(surface, actor->pos.X, actor->pos.Y)) >= 1. / 65536) continue;
		if (ceiling)
		{
			actor->BlockingCeiling = model;
		}
		else
		{
			actor->BlockingFloor = model;
		}
		actor->Blocking3DFloor = model;
		if (trigger) model->TriggerSectorActions(actor, ceiling ? SECSPAC_HitCeiling : SECSPAC_HitFloor);
		return true;
	}
	return false;
}

} // namespace

void P_ActorOnSpecial3DFloor(AActor* actor)
{
	sector_t* sector = actor->Sector;
	if (!HasExtra(sector)) return;
	// Only the sector's own damage setting reaches actors that refuse it.
	if ((actor->flags9 & MF9_NOSECTORDAMAGE) && !(actor->flags9 & MF9_FORCESECTORDAMAGE)) return;
	const bool playerBody = actor->player != nullptr && actor->player->mo == actor;
	for (F3DFloor* floor : Slabs(sector))
	{
		if (!(floor->flags & FF_EXISTS) || (floor->flags & FF_FIX)) continue;
		if (!playerBody && !(floor->model->MoreFlags & SECMF_HURTMONSTERS) && !(actor->flags9 & MF9_FORCESECTORDAMAGE))
		{
			continue;
		}
		if (floor->flags & FF_SOLID)
		{
			// Standing exactly on it.
			if (actor->pos.Z != PlaneRefZ(floor->top, actor->pos.X, actor->pos.Y)) continue;
		}
		else
		{
			if (floor->flags & FF_NODAMAGE) continue;
			if (actor->pos.Z > PlaneRefZ(floor->top, actor->pos.X, actor->pos.Y)
				|| actor->pos.Z + actor->Height < PlaneRefZ(floor->bottom, actor->pos.X, actor->pos.Y))
			{
				continue;
			}
		}
		ActorInSpecialSector(actor, floor->model, floor);
		ActorOnSpecialFlat(actor, GetTerrain(floor->model, floor->top.isCeiling ? sector_t::ceiling : sector_t::floor));
		return;
	}
}

bool P_CheckFor3DFloorHit(AActor* actor, double z, bool trigger)
{
	return CheckFor3DPlaneHit(actor, z, trigger, false);
}

bool P_CheckFor3DCeilingHit(AActor* actor, double z, bool trigger)
{
	return CheckFor3DPlaneHit(actor, z, trigger, true);
}

namespace
{
struct FillExtraFloorHooks
{
	FillExtraFloorHooks() { InterpolationHooks.RecalculateAttached3DFloors = P_RecalculateAttached3DFloors; }
} fillExtraFloorHooks;
}
