// The script methods of sectors that the movers' code answers: the plane
// moves, links, busy planes, the neighbour, point and portal searches,
// lights, specials, terrain and friction, colours and force fields.

#include <algorithm>

#include "level/level_locals.h"
#include "level/sector_portals.h"
#include "level/terrain.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/movement/sector_heights.h"
#include "simulation/specials/movers/sector_queries.h"

namespace
{

int SectorMoveFloor(sector_t* self, double speed, double dest, int crush, int direction, bool hexencrush, bool instant)
{
	return int(self->MoveFloor(speed, dest, crush, direction, hexencrush, instant));
}

int SectorMoveCeiling(sector_t* self, double speed, double dest, int crush, int direction, bool hexencrush)
{
	return int(self->MoveCeiling(speed, dest, crush, direction, hexencrush));
}

int SectorIsLinked(sector_t* self, sector_t* other, bool ceiling)
{
	return self->IsLinked(other, ceiling);
}

int SectorPlaneMoving(sector_t* self, int pos)
{
	return PlaneMoving(self, pos == 0 ? sector_t::floor : sector_t::ceiling);
}

int IntParam(VMValue* param, int paramCount, int at)
{
	return paramCount > at ? param[at].i : 0;
}

double FloatParam(VMValue* param, int paramCount, int at)
{
	return paramCount > at ? param[at].f : 0;
}

// A neighbour search: the height, and the vertex as the second result.
int ReturnHeightAndVertex(VMReturn* ret, int returnCount, double height, vertex_t* vertex)
{
	if (returnCount > 1) ret[1].SetPointer(vertex);
	return NativeReturnFloat(ret, returnCount, height) + (returnCount > 1 ? 1 : 0);
}

}

VELMOR_NATIVE_DIRECT(_Sector, MoveFloor, SectorMoveFloor)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount,
		SectorMoveFloor(self, FloatParam(param, paramCount, 1), FloatParam(param, paramCount, 2),
			IntParam(param, paramCount, 3), IntParam(param, paramCount, 4), IntParam(param, paramCount, 5) != 0,
			IntParam(param, paramCount, 6) != 0));
}

VELMOR_NATIVE_DIRECT(_Sector, MoveCeiling, SectorMoveCeiling)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount,
		SectorMoveCeiling(self, FloatParam(param, paramCount, 1), FloatParam(param, paramCount, 2),
			IntParam(param, paramCount, 3), IntParam(param, paramCount, 4), IntParam(param, paramCount, 5) != 0));
}

VELMOR_NATIVE_DIRECT(_Sector, isLinked, SectorIsLinked)
{
	VELMOR_NATIVE_SELF(sector_t);
	auto* other = paramCount > 1 ? static_cast<sector_t*>(param[1].a) : nullptr;
	return NativeReturnInt(ret, returnCount, SectorIsLinked(self, other, IntParam(param, paramCount, 2) != 0));
}

VELMOR_NATIVE_DIRECT(_Sector, PlaneMoving, SectorPlaneMoving)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount, SectorPlaneMoving(self, IntParam(param, paramCount, 1)));
}

#define VELMOR_SECTOR_SEARCH(name) \
	VELMOR_NATIVE(_Sector, name) \
	{ \
		VELMOR_NATIVE_SELF(sector_t); \
		vertex_t* vertex = nullptr; \
		const double height = self->name(&vertex); \
		return ReturnHeightAndVertex(ret, returnCount, height, vertex); \
	}

VELMOR_SECTOR_SEARCH(FindLowestFloorSurrounding)
VELMOR_SECTOR_SEARCH(FindHighestFloorSurrounding)
VELMOR_SECTOR_SEARCH(FindLowestCeilingSurrounding)
VELMOR_SECTOR_SEARCH(FindHighestCeilingSurrounding)
VELMOR_SECTOR_SEARCH(FindNextHighestFloor)
VELMOR_SECTOR_SEARCH(FindNextLowestFloor)
VELMOR_SECTOR_SEARCH(FindNextHighestCeiling)
VELMOR_SECTOR_SEARCH(FindNextLowestCeiling)
VELMOR_SECTOR_SEARCH(FindHighestFloorPoint)
VELMOR_SECTOR_SEARCH(FindLowestCeilingPoint)

VELMOR_NATIVE(_Sector, FindShortestTextureAround)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnFloat(ret, returnCount, self->FindShortestTextureAround());
}

VELMOR_NATIVE(_Sector, FindShortestUpperAround)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnFloat(ret, returnCount, self->FindShortestUpperAround());
}

VELMOR_NATIVE(_Sector, FindModelFloorSector)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnPointer(ret, returnCount, self->FindModelFloorSector(FloatParam(param, paramCount, 1)));
}

VELMOR_NATIVE(_Sector, FindModelCeilingSector)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnPointer(ret, returnCount, self->FindModelCeilingSector(FloatParam(param, paramCount, 1)));
}

VELMOR_NATIVE(_Sector, FindMinSurroundingLight)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount, self->FindMinSurroundingLight(IntParam(param, paramCount, 1)));
}

VELMOR_NATIVE(_Sector, AdjustFloorClip)
{
	VELMOR_NATIVE_SELF(sector_t);
	AdjustFloorClip(self);
	return 0;
}

VELMOR_NATIVE(_Sector, GetFloorLight)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount, self->GetFloorLight());
}

VELMOR_NATIVE(_Sector, GetCeilingLight)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount, self->GetCeilingLight());
}

VELMOR_NATIVE(_Sector, GetSpecial)
{
	VELMOR_NATIVE_SELF(sector_t);
	auto* record = paramCount > 1 ? static_cast<secspecial_t*>(param[1].a) : nullptr;
	if (record == nullptr) NullParam("\"sectorSpecial\"");
	self->GetSpecial(record);
	return 0;
}

VELMOR_NATIVE(_Sector, SetSpecial)
{
	VELMOR_NATIVE_SELF(sector_t);
	auto* record = paramCount > 1 ? static_cast<secspecial_t*>(param[1].a) : nullptr;
	if (record == nullptr) NullParam("\"sectorSpecial\"");
	self->SetSpecial(record);
	return 0;
}

VELMOR_NATIVE(_Sector, TransferSpecial)
{
	VELMOR_NATIVE_SELF(sector_t);
	auto* model = paramCount > 1 ? static_cast<sector_t*>(param[1].a) : nullptr;
	if (model == nullptr) NullParam("\"model\"");
	self->TransferSpecial(model);
	return 0;
}

VELMOR_NATIVE(_Sector, GetTerrain)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount, TerrainOfPlane(self, IntParam(param, paramCount, 1) != 0));
}

VELMOR_NATIVE(_Sector, GetFloorTerrain)
{
	VELMOR_NATIVE_SELF(sector_t);
	const FTerrainDef* terrain = TerrainRecord(TerrainOfPlane(self, IntParam(param, paramCount, 1) != 0));
	return NativeReturnPointer(ret, returnCount, const_cast<FTerrainDef*>(terrain));
}

// The friction, and the move factor as the second result.
VELMOR_NATIVE(_Sector, GetFriction)
{
	VELMOR_NATIVE_SELF(sector_t);
	double movefactor = 0;
	const double friction = GetFriction(self, IntParam(param, paramCount, 1) != 0, &movefactor);
	if (returnCount > 1) ret[1].SetFloat(movefactor);
	return NativeReturnFloat(ret, returnCount, friction) + (returnCount > 1 ? 1 : 0);
}

VELMOR_NATIVE(_Sector, CheckPortalPlane)
{
	VELMOR_NATIVE_SELF(sector_t);
	CheckPortalPlane(self, IntParam(param, paramCount, 1) != 0);
	return 0;
}

VELMOR_NATIVE(_Sector, SetColor)
{
	VELMOR_NATIVE_SELF(sector_t);
	self->SetColor(uint32_t(IntParam(param, paramCount, 1)), IntParam(param, paramCount, 2));
	return 0;
}

VELMOR_NATIVE(_Sector, SetFade)
{
	VELMOR_NATIVE_SELF(sector_t);
	self->SetFade(uint32_t(IntParam(param, paramCount, 1)));
	return 0;
}

VELMOR_NATIVE(_Sector, SetFogDensity)
{
	VELMOR_NATIVE_SELF(sector_t);
	self->SetFogDensity(IntParam(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(_Sector, RemoveForceField)
{
	VELMOR_NATIVE_SELF(sector_t);
	self->RemoveForceField();
	return 0;
}

VELMOR_NATIVE(_Sector, NextSpecialSector)
{
	VELMOR_NATIVE_SELF(sector_t);
	auto* exclude = paramCount > 2 ? static_cast<sector_t*>(param[2].a) : nullptr;
	return NativeReturnPointer(ret, returnCount, P_NextSpecialSector(self, IntParam(param, paramCount, 1), exclude));
}

// The point and portal searches: the height, then the sector it was found
// in, then (for the next-plane searches) the 3D floor or null.
VELMOR_NATIVE(_Sector, HighestCeilingAt)
{
	VELMOR_NATIVE_SELF(sector_t);
	sector_t* found = nullptr;
	const double height = HighestCeilingAt(self, FloatParam(param, paramCount, 1), FloatParam(param, paramCount, 2), &found);
	if (returnCount > 1) ret[1].SetPointer(found);
	return NativeReturnFloat(ret, returnCount, height) + (returnCount > 1 ? 1 : 0);
}

VELMOR_NATIVE(_Sector, LowestFloorAt)
{
	VELMOR_NATIVE_SELF(sector_t);
	sector_t* found = nullptr;
	const double height = LowestFloorAt(self, FloatParam(param, paramCount, 1), FloatParam(param, paramCount, 2), &found);
	if (returnCount > 1) ret[1].SetPointer(found);
	return NativeReturnFloat(ret, returnCount, height) + (returnCount > 1 ? 1 : 0);
}

VELMOR_NATIVE(_Sector, NextHighestCeilingAt)
{
	VELMOR_NATIVE_SELF(sector_t);
	sector_t* found = nullptr;
	F3DFloor* floor = nullptr;
	const double height = NextHighestCeilingAt(self, FloatParam(param, paramCount, 1), FloatParam(param, paramCount, 2),
		FloatParam(param, paramCount, 3), FloatParam(param, paramCount, 4), IntParam(param, paramCount, 5), &found,
		&floor);
	if (returnCount > 1) ret[1].SetPointer(found);
	if (returnCount > 2) ret[2].SetPointer(floor);
	return NativeReturnFloat(ret, returnCount, height) + std::min(returnCount > 0 ? returnCount - 1 : 0, 2);
}

VELMOR_NATIVE(_Sector, NextLowestFloorAt)
{
	VELMOR_NATIVE_SELF(sector_t);
	sector_t* found = nullptr;
	F3DFloor* floor = nullptr;
	const double height = NextLowestFloorAt(self, FloatParam(param, paramCount, 1), FloatParam(param, paramCount, 2),
		FloatParam(param, paramCount, 3), IntParam(param, paramCount, 4), FloatParam(param, paramCount, 5), &found,
		&floor);
	if (returnCount > 1) ret[1].SetPointer(found);
	if (returnCount > 2) ret[2].SetPointer(floor);
	return NativeReturnFloat(ret, returnCount, height) + std::min(returnCount > 0 ? returnCount - 1 : 0, 2);
}
