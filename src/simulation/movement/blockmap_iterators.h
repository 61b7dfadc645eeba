#pragma once
// Walks of the blockmap: the lines and the linked actors of the 128-unit
// cells that a box covers.

#include <algorithm>
#include <cstdint>

#include "level/level_locals.h"
#include "utility/tarray.h"

struct FPolyBlock;

class AActor;
struct FBlockNode;


struct FBoundingBox
{
	double top, bottom, left, right;

	FBoundingBox(double x, double y, double radius)
		: top(y + radius), bottom(y - radius), left(x - radius), right(x + radius)
	{
	}
	FBoundingBox(double t, double b, double l, double r, int) : top(t), bottom(b), left(l), right(r) {}
};

// The cell a coordinate falls into; truncation toward zero keeps a box edge
// less than one cell outside the grid in cell 0, as stored demos expect. A
// coordinate far beyond any grid (a thing or polyobject a script sent an
// enormous distance, or one that is not a number) is held a billion cells
// out, where the int holds it and the sums of its users cannot overflow.
inline int BlockmapCell(double coordinate, double origin)
{
	constexpr double FarOut = 1e9;
	const double cell = (coordinate - origin) / 128.;
	if (!(cell > -FarOut)) return -int(FarOut);
	if (cell > FarOut) return int(FarOut);
	return int(cell);
}

// Holds a range of cells to the blockmap's grid: the cells outside hold
// nothing, and a huge range (a polyobject or thing moved by an enormous
// distance) walked cell by cell would take hours. False when no cell of the
// range lies in the grid.
inline bool ClampCellsToGrid(const FBlockmap& bmap, int& minx, int& maxx, int& miny, int& maxy)
{
	minx = std::max(minx, 0);
	maxx = std::min(maxx, bmap.bmapwidth - 1);
	miny = std::max(miny, 0);
	maxy = std::min(maxy, bmap.bmapheight - 1);
	return minx <= maxx && miny <= maxy;
}

// The portal groups a query visits. Entry = group (low 14 bits) | 0x8000 when
// reached upward through a ceiling portal | 0x4000 downward through a floor.
struct FPortalGroupArray
{
	enum
	{
		UPPER = 0x8000,
		LOWER = 0x4000,
		FLAT = 0,
		MAX = 0x3FFF,
	};

	bool inited = false;
	int mode = 0;

	explicit FPortalGroupArray(int collectionMode = 0) : mode(collectionMode) {}

	unsigned Size() const { return inlineCount + unsigned(more.Size()); }
	uint16_t operator[](unsigned index) const { return index < 4 ? entries[index] : more[index - 4]; }
	void Add(uint16_t entry)
	{
		if (inlineCount < 4) entries[inlineCount++] = entry;
		else more.Push(entry);
	}
	void Clear()
	{
		inlineCount = 0;
		more.Clear();
		inited = false;
	}

private:
	uint16_t entries[4] = {};
	uint8_t inlineCount = 0;
	TArray<uint16_t> more;
};

class FBlockLinesIterator
{
public:
	FLevelLocals* Level;
	int minx, maxx, miny, maxy;
	int curx, cury;
	// The cell's polyobjects come before its own lines.
	FPolyBlock* polylink;
	int polyindex;
	int* cursor;

	FBlockLinesIterator(FLevelLocals* level, int minx, int miny, int maxx, int maxy, bool keepvalidcount = false);
	FBlockLinesIterator(FLevelLocals* level, const FBoundingBox& box);
	void init(const FBoundingBox& box);
	void StartBlock(int x, int y);
	line_t* Next();
};

class FBlockThingsIterator
{
public:
	struct HashEntry
	{
		AActor* thing;
		int next;
	};

	FLevelLocals* Level;
	int minx, maxx, miny, maxy;
	int curx, cury;
	FBlockNode* block;
	int buckets[32];
	HashEntry fixedhash[10];
	int numfixed;
	TArray<HashEntry> dynhash;
	// Once the 32 chains grow long (a crowd on one spot), the chains start
	// in this table instead, kept at twice as many heads as entries: with
	// the 32 alone, a walk over n things cost n * n / 32 steps.
	TArray<int> wideBuckets;

	explicit FBlockThingsIterator(FLevelLocals* level);
	FBlockThingsIterator(FLevelLocals* level, int minx, int miny, int maxx, int maxy);
	void init(const FBoundingBox& box, bool clearhash = true);
	void ClearHash();
	void StartBlock(int x, int y);
	void SwitchBlock(int x, int y);
	AActor* Next(bool centeronly = false);

private:
	// False when the actor was already returned in this hash lifetime.
	bool AddToHash(AActor* actor);
	HashEntry& Entry(int index) { return index < 10 ? fixedhash[index] : dynhash[unsigned(index - 10)]; }
	int* Chain(AActor* actor);
	void Widen(unsigned heads);
};
