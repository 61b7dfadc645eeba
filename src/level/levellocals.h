#pragma once
// The map data of one level, as far as other subsystems refer to it. The
// map loader fills the arrays; references into them are saved as indices.

#include "dthinker.h"
#include "tarray.h"

struct sector_t { int sectornum = 0; };
struct line_t { int linenum = 0; };
struct side_t { int sidenum = 0; };
struct vertex_t { int vertexnum = 0; };
struct FPolyObj { int tag = 0; };

struct FStrifeDialogueNode
{
	// The node's position in its level's dialogue array.
	int ThisNodeNum = 0;
};

struct FLevelLocals
{
	TArray<sector_t> sectors;
	TArray<line_t> lines;
	TArray<side_t> sides;
	TArray<vertex_t> vertexes;
	TArray<FPolyObj> Polyobjects;
	// Owned by the dialogue loader; the level only lists them.
	TArray<FStrifeDialogueNode*> StrifeDialogues;
	FThinkerCollection Thinkers;

	DThinker* FirstThinker(int statnum) { return Thinkers.FirstThinker(statnum); }
};
