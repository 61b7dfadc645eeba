// The single-group walks of the blockmap's lines and linked actors.

#include "simulation/movement/blockmap_iterators.h"

#include <algorithm>
#include <cstring>

#include "world/actor.h"
#include "simulation/movement/world_links.h"
#include "level/polyobjects.h"


namespace
{

bool CellInside(const FBlockmap& bmap, int x, int y)
{
	return unsigned(x) < unsigned(bmap.bmapwidth) && unsigned(y) < unsigned(bmap.bmapheight);
}

// The cells of the box that lie in the grid, row by row as before. A box
// that misses the grid walks one empty cell outside it.
void GridCells(const FBlockmap& bmap, const FBoundingBox& box, int& minx, int& maxx, int& miny, int& maxy)
{
	minx = BlockmapCell(box.left, bmap.bmaporgx);
	maxx = BlockmapCell(box.right, bmap.bmaporgx);
	miny = BlockmapCell(box.bottom, bmap.bmaporgy);
	maxy = BlockmapCell(box.top, bmap.bmaporgy);
	if (!ClampCellsToGrid(bmap, minx, maxx, miny, maxy)) minx = maxx = miny = maxy = -1;
}

// Moves to the next cell row by row; false past the last row.
bool AdvanceCell(int& curx, int& cury, int minx, int maxx, int maxy)
{
	if (curx++ >= maxx)
	{
		curx = minx;
		if (cury++ >= maxy)
		{
			return false;
		}
	}
	return true;
}

} // namespace

FBlockLinesIterator::FBlockLinesIterator(FLevelLocals* level, int minX, int minY, int maxX, int maxY, bool keepvalidcount)
	: Level(level), minx(minX), maxx(maxX), miny(minY), maxy(maxY)
{
	if (!keepvalidcount)
	{
		validcount++;
	}
	StartBlock(minx, miny);
}

FBlockLinesIterator::FBlockLinesIterator(FLevelLocals* level, const FBoundingBox& box) : Level(level)
{
	init(box);
}

void FBlockLinesIterator::init(const FBoundingBox& box)
{
	validcount++;
	GridCells(Level->blockmap, box, minx, maxx, miny, maxy);
	StartBlock(minx, miny);
}

void FBlockLinesIterator::StartBlock(int x, int y)
{
	curx = x;
	cury = y;
	polylink = nullptr;
	polyindex = 0;
	FBlockmap& bmap = Level->blockmap;
	if (bmap.isValid() && CellInside(bmap, x, y))
	{
		const unsigned cell = unsigned(y * bmap.bmapwidth + x);
		polylink = cell < Level->PolyBlockMap.Size() ? Level->PolyBlockMap[cell] : nullptr;
		// Each list starts with a 0 entry that vanilla maps never meant as line 0.
		cursor = &bmap.blockmaplump[unsigned(bmap.blockmap[y * bmap.bmapwidth + x]) + 1];
	}
	else
	{
		cursor = nullptr;
	}
}

line_t* FBlockLinesIterator::Next()
{
	for (;;)
	{
		while (polylink != nullptr)
		{
			FPolyObj* po = polylink->polyobj;
			if (po == nullptr)
			{
				polylink = polylink->next;
				polyindex = 0;
				continue;
			}
			if (polyindex == 0)
			{
				// A polyobject spanning several cells is walked in the first.
				if (po->validcount == validcount)
				{
					polylink = polylink->next;
					continue;
				}
				po->validcount = validcount;
			}
			if (unsigned(polyindex) >= po->Linedefs.Size())
			{
				polylink = polylink->next;
				polyindex = 0;
				continue;
			}
			line_t* line = po->Linedefs[unsigned(polyindex++)];
			if (unsigned(polyindex) >= po->Linedefs.Size())
			{
				polylink = polylink->next;
				polyindex = 0;
			}
			if (line->validcount != validcount)
			{
				line->validcount = validcount;
				return line;
			}
		}
		if (cursor != nullptr)
		{
			while (*cursor != -1)
			{
				const int lineNumber = *cursor++;
				if (unsigned(lineNumber) >= Level->lines.Size())
				{
					continue;
				}
				line_t* line = &Level->lines[unsigned(lineNumber)];
				if (line->validcount != validcount)
				{
					line->validcount = validcount;
					return line;
				}
			}
		}
		if (!AdvanceCell(curx, cury, minx, maxx, maxy))
		{
			return nullptr;
		}
		StartBlock(curx, cury);
	}
}

FBlockThingsIterator::FBlockThingsIterator(FLevelLocals* level)
	: Level(level), minx(0), maxx(0), miny(0), maxy(0), curx(0), cury(0), block(nullptr)
{
	ClearHash();
}

FBlockThingsIterator::FBlockThingsIterator(FLevelLocals* level, int minX, int minY, int maxX, int maxY)
	: Level(level), minx(minX), maxx(maxX), miny(minY), maxy(maxY)
{
	ClearHash();
	StartBlock(minx, miny);
}

void FBlockThingsIterator::init(const FBoundingBox& box, bool clearhash)
{
	GridCells(Level->blockmap, box, minx, maxx, miny, maxy);
	if (clearhash)
	{
		ClearHash();
	}
	StartBlock(minx, miny);
}

void FBlockThingsIterator::ClearHash()
{
	for (int& bucket : buckets) bucket = -1;
	numfixed = 0;
	dynhash.Clear();
	wideBuckets.Clear();
}

void FBlockThingsIterator::StartBlock(int x, int y)
{
	curx = x;
	cury = y;
	const FBlockmap& bmap = Level->blockmap;
	block = CellInside(bmap, x, y) && bmap.blocklinks.Size() > 0 ? BlockmapCellHead(Level, y * bmap.bmapwidth + x) : nullptr;
}

void FBlockThingsIterator::SwitchBlock(int x, int y)
{
	minx = maxx = x;
	miny = maxy = y;
	StartBlock(x, y);
}

int* FBlockThingsIterator::Chain(AActor* actor)
{
	const uintptr_t address = reinterpret_cast<uintptr_t>(actor);
	if (wideBuckets.Size() == 0)
	{
		return &buckets[(address >> 3) & 31];
	}
	const uint64_t mixed = uint64_t(address >> 3) * 0x9E3779B97F4A7C15ull;
	return &wideBuckets[unsigned(mixed >> 32) & (wideBuckets.Size() - 1)];
}

void FBlockThingsIterator::Widen(unsigned heads)
{
	wideBuckets.Resize(heads);
	for (int& head : wideBuckets) head = -1;
	const int count = numfixed + int(dynhash.Size());
	for (int index = 0; index < count; index++)
	{
		HashEntry& entry = Entry(index);
		int* chain = Chain(entry.thing);
		entry.next = *chain;
		*chain = index;
	}
}

bool FBlockThingsIterator::AddToHash(AActor* actor)
{
	int* chain = Chain(actor);
	for (int index = *chain; index >= 0;)
	{
		HashEntry& entry = Entry(index);
		if (entry.thing == actor)
		{
			return false;
		}
		index = entry.next;
	}
	int index;
	if (numfixed < 10)
	{
		index = numfixed++;
		fixedhash[index] = { actor, *chain };
	}
	else
	{
		if (dynhash.Size() == 0)
		{
			dynhash.Grow(50);
		}
		index = int(dynhash.Size()) + 10;
		dynhash.Push({ actor, *chain });
	}
	*chain = index;
	// 128 entries keep the 32 chains at four each.
	const unsigned count = unsigned(index) + 1;
	if (count >= 128 && count * 2 > wideBuckets.Size())
	{
		unsigned heads = 256;
		while (heads < count * 4) heads <<= 1;
		Widen(heads);
	}
	return true;
}

AActor* FBlockThingsIterator::Next(bool centeronly)
{
	for (;;)
	{
		while (block == nullptr)
		{
			if (!AdvanceCell(curx, cury, minx, maxx, maxy))
			{
				return nullptr;
			}
			StartBlock(curx, cury);
		}
		FBlockNode* node = block;
		AActor* actor = node->actor;
		block = node->cellnext;

		if (node->chainnext == nullptr && node->chainprev == &actor->BlockNodeList)
		{
			return actor;
		}
		if (centeronly)
		{
			const FBlockmap& bmap = Level->blockmap;
			const double left = bmap.bmaporgx + curx * 128.;
			const double bottom = bmap.bmaporgy + cury * 128.;
			if (actor->pos.X >= left && actor->pos.X < left + 128 && actor->pos.Y >= bottom && actor->pos.Y < bottom + 128)
			{
				return actor;
			}
			continue;
		}
		if (AddToHash(actor))
		{
			return actor;
		}
	}
}
