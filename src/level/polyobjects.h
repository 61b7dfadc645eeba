#pragma once
// Polyobjects: groups of lines that move as one body. The map loader fills
// the records; the block links let movement find them by blockmap cell.

#include <cstdint>

#include "level/mapload/map_records.h"
#include "utility/tarray.h"

struct FLevelLocals;

struct FPolyObj
{
	FLevelLocals* Level = nullptr;
	TArray<side_t*> Sidedefs;
	TArray<line_t*> Linedefs;
	TArray<vertex_t*> Vertices;
	// Each vertex relative to the start spot, as the anchor placed it.
	TArray<DVector2> OriginalPts;
	TArray<DVector2> PrevPts;
	DVector2 StartSpot;
	DVector2 CenterSpot;
	// Top, bottom, left, right of the vertices.
	double Bounds[4] = {};
	subsector_t* CenterSubsector = nullptr;
	int MirrorNum = 0;
	// 0 in a record that was never spawned.
	int tag = 0;
	int crush = 0;
	bool bHurtOnTouch = false;
	bool bBlocked = false;
	// Stamped by a blockmap walk that has entered this polyobject.
	int validcount = 0;
	// 0 no portal line, 1 a passable portal, 2 a passable linked portal.
	uint8_t PortalLevel = 0;
	int seqType = 0;
	// The interpolation of a moving polyobject, while it moves.
	DThinker* interpolation = nullptr;
	// The mover that drives it, while one does.
	DThinker* specialdata = nullptr;
	// Degrees turned from the outline as the map placed it.
	double Angle = 0;

	// The centre spot: the average of the vertices.
	void CalcCenter();
	// Puts the polyobject into the block links of every cell its bounds cover.
	void LinkPolyobj();
	void UnLinkPolyobj();
	// Both move the outline and its blockmap links. Nothing is tested for
	// blocking yet (the things in the way are the movers' concern), so both
	// always move and return true; force and restoring name the calls that
	// must never be refused, such as a savegame putting a polyobject back.
	bool MovePolyobj(const DVector2& offset, bool force);
	bool RotatePolyobj(double angle, bool restoring);
};

// One entry of a blockmap cell's list of polyobjects.
struct FPolyBlock
{
	FPolyObj* polyobj = nullptr;
	FPolyBlock* next = nullptr;
};
