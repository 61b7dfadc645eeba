#pragma once
// What the node builder needs of polyobjects: the segs of a polyobject piece
// standing in one subsector, and the mini BSP that splits the subsector by
// them. The process keeps one mini builder; its users must not run two
// builds at once (the software renderer's scene threads hold its shared
// mutex while they rebuild).

#include "level/mapload/map_records.h"
#include "utility/tarray.h"

struct FPolySeg
{
	DVector2 v1, v2;
	// The polyobject side this piece of wall belongs to.
	side_t* wall = nullptr;
};

// One polyobject's part inside one subsector; the subsector's list of them.
struct FPolyNode
{
	TArray<FPolySeg> segs;
	FPolyNode* pnext = nullptr;
};

class FNodeBuilder;

// The process-wide mini builder.
FNodeBuilder& PolyNodeBuilder();
