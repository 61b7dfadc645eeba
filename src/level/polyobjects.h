#pragma once
// Polyobjects: groups of lines that move as one body. The map loader fills
// the records; the block links let movement find them by blockmap cell and
// the subsector links let the renderers draw them where they stand. The
// operations that move them and test things in their way live with the
// specials (simulation/specials/polyobjects); the subsector links with the
// nodes (level/nodes/polyobject_links.cpp).

#include <cfloat>
#include <cstdint>

#include "level/mapload/map_records.h"
#include "utility/tarray.h"

class AActor;
class DInterpolation;
struct FBoundingBox;
struct FLevelLocals;
struct FPolyNode;

struct FPolyObj
{
	FLevelLocals* Level = nullptr;
	TArray<side_t*> Sidedefs;
	TArray<line_t*> Linedefs;
	TArray<vertex_t*> Vertices;
	// Each vertex relative to the start spot at angle 0.
	TArray<DVector2> OriginalPts;
	// The vertex positions before the last move or rotation.
	TArray<DVector2> PrevPts;
	DVector2 StartSpot;
	DVector2 CenterSpot;
	// Top, bottom, left, right of the vertices; a cleared box is inside out
	// so that the first point grows it to itself.
	double Bounds[4] = { -FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX };
	subsector_t* CenterSubsector = nullptr;
	int MirrorNum = 0;
	// Degrees turned from the outline as the map placed it.
	double Angle = 0;
	// The number specials use; 0 in a record that was never spawned.
	int tag = 0;
	// The blockmap cells (top, bottom, left, right) it is linked into.
	int bbox[4] = {};
	// Stamped by a blockmap walk that has entered this polyobject.
	int validcount = 0;
	// Damage per blocked tic; 0 does not crush.
	int crush = 0;
	bool bHurtOnTouch = false;
	// A door that waits for ever finished opening: only an overriding
	// mover may start.
	bool bBlocked = false;
	// 0 no portal line, 1 a passable portal, 2 a passable linked portal
	// (which refuses rotation).
	uint8_t PortalLevel = 0;
	int seqType = 0;
	// The first of its pieces standing in subsectors, while linked.
	FPolyNode* subsectorlinks = nullptr;
	// The mover that drives it, while one does; a destroyed one reads as
	// none through the read barrier.
	DThinker* specialdata = nullptr;
	// The renderer's interpolation of its vertices, while a mover holds a
	// reference to it.
	DInterpolation* interpolation = nullptr;

	int GetMirror() const { return MirrorNum; }
	// The centre spot: the mean of the vertices. Without vertices it stays
	// where it was: a division by no vertices would give a NaN that spreads
	// into the links and the sound positions.
	void CalcCenter();
	// The lines' deltas and boxes from their vertices, then the centre.
	void UpdateBBox();
	// Puts the polyobject into the block links of every cell its bounds
	// cover that lies inside the blockmap.
	void LinkPolyobj();
	void UnLinkPolyobj();
	void DoMovePolyobj(const DVector2& offset);
	// Both move the outline and its links and test the things in the way,
	// which are thrust and perhaps crushed; false when one blocked the move,
	// which is then undone. force and restoring skip the test, for the calls
	// that must never be refused, such as a savegame putting it back.
	bool MovePolyobj(const DVector2& offset, bool force = false);
	bool RotatePolyobj(double angle, bool restoring = false);
	// Thrusts (and crushes) the things that one side's line now overlaps;
	// true when one was in the way.
	bool CheckMobjBlocking(side_t* side);
	void ThrustMobj(AActor* actor, side_t* side);
	// Keeps the linked line portals on the polyobject aligned after a move.
	void UpdateLinks();
	// Every thing overlapping the box finds its floor and ceiling again.
	void RecalcActorFloorCeil(const FBoundingBox& box) const;
	// The point of its sides nearest to pos (the sound code hears it there),
	// and the side it lies on when side is given.
	void ClosestPoint(const DVector2& pos, DVector2& out, side_t** side = nullptr) const;
	// The subsector pieces: taken apart after a move, built again lazily
	// before the next frame (PO_LinkToSubsectors).
	void ClearSubsectorLinks();
	void CreateSubsectorLinks();
	// The interpolation of its vertices, made on first use, with one more
	// reference for the caller; Stop gives one back (level/interpolations.cpp).
	DInterpolation* SetInterpolation();
	void StopInterpolation();
};

// One entry of a blockmap cell's chain of polyobjects. An entry whose
// polyobject is null is free and taken by the next link into the cell.
struct FPolyBlock
{
	FPolyObj* polyobj = nullptr;
	FPolyBlock* prev = nullptr;
	FPolyBlock* next = nullptr;
};

// Walks a polyobject and the chain of polyobjects that mirror it, each at
// most once.
class FPolyMirrorIterator
{
public:
	explicit FPolyMirrorIterator(FPolyObj* poly);
	// The current polyobject, then the next one; null at the end.
	FPolyObj* NextMirror();

private:
	static constexpr int MaxMirrors = 100;
	FPolyObj* CurPoly;
	int UsedPolys[MaxMirrors];
	int NumUsedPolys;
};

// The polyobject with the number, or none.
FPolyObj* PO_GetPolyobj(FLevelLocals* level, int polyNum);
