#pragma once
// The sector queries every mover relies on, as free functions of the
// specials beside the methods of sector_t that the level declares.

#include "level/level_locals.h"

class FSerializer;

// Whether the plane (0 floor, 1 ceiling) is busy: a live mover in its slot,
// or the plane's blocked flag.
bool PlaneMoving(sector_t* sector, int pos);
// Every thing touching the sector with FLOORCLIP recomputes its floor clip.
void AdjustFloorClip(sector_t* sector);
// The vertex heights of the sector, of the sectors it provides fake floors
// for and of those carrying it as a 3D floor are recomputed before they are
// next drawn.
void MarkVertexHeightsDirty(sector_t* sector);

// The first two-sided neighbour with the special that is not exclude; the
// VC form takes the first not yet visited in this pass (validcount).
sector_t* P_NextSpecialSector(sector_t* sector, int special, const sector_t* exclude);
sector_t* P_NextSpecialSectorVC(sector_t* sector, int special);

// compatflags2: compat_floormove, floors pass ceilings and a donut's busy
// pool does not stop it.
constexpr uint32_t COMPATF2_FLOORMOVE = 0x2;

// A search's vertex as a spot; none is the origin.
inline DVector2 SpotOf(const vertex_t* vertex)
{
	return vertex != nullptr ? DVector2(vertex->fX(), vertex->fY()) : DVector2(0, 0);
}

// The plane distance (D) that puts the floor or ceiling at height at the
// spot.
inline double FloorDistanceAt(const sector_t* sector, double height, const DVector2& spot)
{
	const secplane_t& plane = sector->floorplane;
	return -(plane.normal.X * spot.X + plane.normal.Y * spot.Y + plane.normal.Z * height);
}

inline double CeilingDistanceAt(const sector_t* sector, double height, const DVector2& spot)
{
	const secplane_t& plane = sector->ceilingplane;
	return -(plane.normal.X * spot.X + plane.normal.Y * spot.Y + plane.normal.Z * height);
}

// The point of the line, from its first to its second vertex, nearest to p;
// a zero-length line gives its first vertex.
DVector2 P_ClosestPointOnLine(const line_t* line, const DVector2& p);

// A special record as a savegame object under the key.
void SerializeSpecial(FSerializer& arc, const char* key, secspecial_t& special);

// The floor's height at the sector's centre, where the movers measure it.
inline double CenterFloor(const sector_t* sector)
{
	return sector->floorplane.ZatPoint(sector->centerspot.X, sector->centerspot.Y);
}
