// 3D floors as movement meets them: the openings they leave on a line and
// the hits of their planes.

#include "simulation/movement/extra_floors.h"

#include <algorithm>
#include <cmath>

#include "objects/object.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/movement/world_links.h"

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

} // namespace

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

bool P_CheckFor3DFloorHit(AActor* actor, double z, bool trigger)
{
	return CheckFor3DPlaneHit(actor, z, trigger, false);
}

bool P_CheckFor3DCeilingHit(AActor* actor, double z, bool trigger)
{
	return CheckFor3DPlaneHit(actor, z, trigger, true);
}
