#pragma once
// 3D floors as level records: the slabs a sector holds, their order and
// clipping, the light list they make, and the point queries on them.

#include <cstdint>

#include "level/level_locals.h"

enum : uint32_t
{
	FF_EXISTS = 0x1,
	FF_SOLID = 0x2,
	FF_RENDERSIDES = 0x4,
	FF_RENDERPLANES = 0x8,
	FF_SWIMMABLE = 0x10,
	FF_NOSHADE = 0x20,
	FF_DOUBLESHADOW = 0x200,
	// The renderers draw both planes of such a slab from inside too.
	FF_BOTHPLANES = 0x200,
	FF_TRANSLUCENT = 0x800,
	FF_FOG = 0x1000,
	FF_FLOOR_TERRAIN = 0x2000,
	// The renderers draw the slab's planes facing inward.
	FF_INVERTPLANES = 0x2000,
	FF_ALLSIDES = 0x4000,
	FF_INVERTSIDES = 0x8000,
	FF_DOUBLESHADOW_BOTTOM = 0x10000,
	FF_UPPERTEXTURE = 0x20000,
	FF_LOWERTEXTURE = 0x40000,
	FF_THINFLOOR = 0x80000,
	// A non-solid slab whose inside applies no special to the actors in it.
	FF_NODAMAGE = 0x100000,
	FF_FIX = 0x200000,
	FF_INVERTSECTOR = 0x400000,
	FF_DYNAMIC = 0x800000,
	FF_CLIPPED = 0x1000000,
	FF_SEETHROUGH = 0x2000000,
	FF_SHOOTTHROUGH = 0x4000000,
	FF_NOSHADE_BLEND = 0x8000000,
	FF_ADDITIVETRANS = 0x10000000,
	FF_THISINSIDE = 0x40000000,
	FF_RESET = 0x80000000,
};

// A slab's top is usually a model's ceiling, which faces down; floor planes
// handed out face up.
secplane_t FacingUp(secplane_t plane);

// Height of a slab surface at a point, or at its sector's centre.
double PlaneRefZ(const F3DFloor::planeref& ref, double x, double y);
double PlaneRefCenterZ(const F3DFloor::planeref& ref, const sector_t* sector);

void P_Add3DFloor(sector_t* target, sector_t* model, line_t* master, uint32_t flags, int alpha);
void P_Recalculate3DFloors(sector_t* sector);
void P_RecalculateAttached3DFloors(sector_t* sector);
void P_RecalculateLights(sector_t* sector);
void P_RecalculateAttachedLights(sector_t* sector);
lightlist_t* P_GetPlaneLight(sector_t* sector, const secplane_t* plane, bool underside);
void ClearDynamic3DFloorData(FLevelLocals* level);

secplane_t P_FindFloorPlane(sector_t* sector, const DVector3& pos);
int P_Find3DFloor(sector_t* sector, const DVector3& pos, bool above, bool floor, double& cmpz);
