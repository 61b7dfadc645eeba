#pragma once
// What the node builder and the renderers need of polyobjects: the pieces
// of a polyobject standing in one subsector (its walls split along the
// level's BSP), and the mini BSP that splits the subsector by them. The
// process keeps one mini builder; its users must not run two builds at once
// (the software renderer's scene threads hold its shared mutex while they
// rebuild).

#include "level/mapload/map_records.h"
#include "utility/tarray.h"

struct FLevelLocals;
struct FPolyObj;

struct FPolySeg
{
	DVector2 v1, v2;
	// The polyobject side this piece of wall belongs to.
	side_t* wall = nullptr;
};

// One polyobject's part inside one subsector: in the subsector's list of
// them (pnext, pprev) and in the polyobject's chain (snext).
struct FPolyNode
{
	// A node in use; a released one is marked so that a stale pointer shows.
	static constexpr int InUse = 1337;
	static constexpr int Released = -1;

	FPolyObj* poly = nullptr;
	FPolyNode* pnext = nullptr;
	FPolyNode* pprev = nullptr;
	subsector_t* subsector = nullptr;
	FPolyNode* snext = nullptr;
	TArray<FPolySeg> segs;
	int state = InUse;
};

class FNodeBuilder;

// The process-wide mini builder.
FNodeBuilder& PolyNodeBuilder();

// Links every polyobject that has no subsector pieces; the frame set-up
// runs it before the scene is drawn.
void PO_LinkToSubsectors(FLevelLocals* level);
// Keeps the node on the process-wide free list for the next link.
void FreePolyNode(FPolyNode* node);
// How many nodes the free list holds (tests and the benchmark read it).
unsigned PolyNodeFreeListSize();
