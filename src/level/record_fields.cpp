// The level's records as scripts see them: the fields of the script structs
// Sector, Line, Side, Vertex and SecPlane, the members of the level record
// (LevelLocals) and the global "level", with the index queries of the map
// records.

#include <cstddef>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"

// The global is the primary level: the one the game shows and saves.
VELMOR_NATIVE_GLOBAL(level, Level)

VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, MapName, MapName)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, maptime, maptime)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, totaltime, totaltime)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, total_monsters, total_monsters)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, total_items, total_items)
VELMOR_NATIVE_FIELD_AS(FLevelLocals, _LevelLocals, total_secrets, total_secrets)
VELMOR_NATIVE_ARRAY_AS(FLevelLocals, _LevelLocals, sectors, Sectors)
VELMOR_NATIVE_ARRAY_AS(FLevelLocals, _LevelLocals, lines, Lines)
VELMOR_NATIVE_ARRAY_AS(FLevelLocals, _LevelLocals, sides, Sides)
VELMOR_NATIVE_ARRAY_AS(FLevelLocals, _LevelLocals, vertexes, Vertexes)

VELMOR_NATIVE_FIELD_AS(secplane_t, _SecPlane, normal, Normal)
VELMOR_NATIVE_FIELD_AS(secplane_t, _SecPlane, D, D)
VELMOR_NATIVE_FIELD_AS(secplane_t, _SecPlane, negiC, negiC)

VELMOR_NATIVE_FIELD_AS(vertex_t, _Vertex, p, p)

VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, Level, Level)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, floorplane, floorplane)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, ceilingplane, ceilingplane)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, centerspot, centerspot)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, heightsec, heightsec)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, SpecialColors, SpecialColors)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, AdditiveColors, AdditiveColors)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, special, special)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, sky, sky)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, validcount, validcount)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, lightlevel, lightlevel)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, MoreFlags, MoreFlags)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, Flags, Flags)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, Portals, Portals)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, PortalGroup, PortalGroup)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, sectornum, sectornum)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, SoundTarget, SoundTarget)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, thinglist, thinglist)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, gravity, gravity)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, floordata, floordata)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, ceilingdata, ceilingdata)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, lightingdata, lightingdata)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, SecActTarget, SecActTarget)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, friction, friction)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, movefactor, movefactor)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, terrainnum, terrainnum)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, SeqName, SeqName)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, seqType, seqType)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, soundtraversed, soundtraversed)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, stairlock, stairlock)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, prevsec, prevsec)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, nextsec, nextsec)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, damagetype, damagetype)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, damageamount, damageamount)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, damageinterval, damageinterval)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, leakydamage, leakydamage)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, ZoneNumber, ZoneNumber)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, healthfloor, healthfloor)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, healthceiling, healthceiling)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, health3d, health3d)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, healthfloorgroup, healthfloorgroup)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, healthceilinggroup, healthceilinggroup)
VELMOR_NATIVE_FIELD_AS(sector_t, _Sector, health3dgroup, health3dgroup)
// The sector's lines are a plain pointer and count that scripts read as an
// array, whose count follows the data pointer.
_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
static_assert(offsetof(sector_t, LinesCount) == offsetof(sector_t, Lines) + 8);
_Pragma("GCC diagnostic pop")
VELMOR_NATIVE_ARRAY_AS(sector_t, _Sector, Lines, Lines)

VELMOR_NATIVE_FIELD_AS(side_t, _Side, sector, sector)
VELMOR_NATIVE_FIELD_AS(side_t, _Side, linedef, linedef)
VELMOR_NATIVE_FIELD_AS(side_t, _Side, Light, Light)
VELMOR_NATIVE_FIELD_AS(side_t, _Side, Flags, Flags)
VELMOR_NATIVE_FIELD_AS(side_t, _Side, UDMFIndex, UDMFIndex)

VELMOR_NATIVE_FIELD_AS(line_t, _Line, v1, v1)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, v2, v2)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, delta, delta)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, flags, flags)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, flags2, flags2)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, activation, activation)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, special, special)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, args, args)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, alpha, alpha)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, sidedef, sidedef)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, bbox, bbox)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, frontsector, frontsector)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, backsector, backsector)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, validcount, validcount)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, locknumber, locknumber)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, portalindex, portalindex)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, portaltransferred, portaltransferred)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, automapstyle, automapstyle)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, health, health)
VELMOR_NATIVE_FIELD_AS(line_t, _Line, healthgroup, healthgroup)

namespace
{

int SectorIndex(sector_t* self)
{
	return self->sectornum;
}

int LineIndex(line_t* self)
{
	return self->index;
}

int SideIndex(side_t* self)
{
	return self->sidenum;
}

int VertexIndex(vertex_t* self)
{
	return self->index;
}

}

VELMOR_NATIVE_DIRECT(_Sector, Index, SectorIndex)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount, SectorIndex(self));
}

VELMOR_NATIVE_DIRECT(_Line, Index, LineIndex)
{
	VELMOR_NATIVE_SELF(line_t);
	return NativeReturnInt(ret, returnCount, LineIndex(self));
}

VELMOR_NATIVE_DIRECT(_Side, Index, SideIndex)
{
	VELMOR_NATIVE_SELF(side_t);
	return NativeReturnInt(ret, returnCount, SideIndex(self));
}

VELMOR_NATIVE_DIRECT(_Vertex, Index, VertexIndex)
{
	VELMOR_NATIVE_SELF(vertex_t);
	return NativeReturnInt(ret, returnCount, VertexIndex(self));
}
