// The script classes SectorTagIterator and LineIdIterator: the sectors of a
// tag and the lines of a line id, made by methods of the level.

#include <climits>
#include <utility>

#include "level/level_locals.h"
#include "objects/object.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "level/tag_iterators.h"

namespace
{

// The sectors without any tag, which a search for tag 0 walks.
TArray<int> UntaggedSectors(const FLevelLocals& level)
{
	TArray<int> found;
	for (unsigned i = 0; i < level.sectors.Size(); i++)
	{
		if (!level.tagManager.SectorHasTags(int(i)))
		{
			found.Push(int(i));
		}
	}
	return found;
}

}

// Scripts get one only from the level: no constructor of their own, and the
// position is not saved (it is used within the tic that made it).
class DSectorTagIterator : public DObject, public FTagIndexIterator
{
	DECLARE_CLASS(DSectorTagIterator, DObject)
public:
	DSectorTagIterator(FLevelLocals* level, int tag, TArray<int> found)
		: FTagIndexIterator(std::move(found)), level(level), searchTag(tag)
	{
		Flags |= FlagTransient;
	}

	// The stair builder's old walk: the next sector after `sector` in index
	// order that carries the tag, without moving the iterator.
	int NextCompat(bool compatible, int sector)
	{
		if (!compatible)
		{
			return Next();
		}
		const int count = level != nullptr ? int(level->sectors.Size()) : 0;
		for (int i = sector < -1 ? 0 : sector + 1; i < count; i++)
		{
			if (level->tagManager.SectorHasTag(i, searchTag))
			{
				return i;
			}
		}
		return -1;
	}

private:
	FLevelLocals* level;
	int searchTag;
};

class DLineIdIterator : public DObject, public FLineIdIterator
{
	DECLARE_CLASS(DLineIdIterator, DObject)
public:
	DLineIdIterator(const FTagManager& tags, int id) : FLineIdIterator(tags, id) { Flags |= FlagTransient; }
};

IMPLEMENT_CLASS(DSectorTagIterator, true, false)
IMPLEMENT_CLASS(DLineIdIterator, true, false)

namespace
{

DSectorTagIterator* CreateSectorTagIterator(FLevelLocals* level, int tag, line_t* line)
{
	DSectorTagIterator* iterator;
	if (line != nullptr && tag == 0)
	{
		// A line's own sector: the front one, once, as the specials that act
		// on "the sector behind this line" expect.
		TArray<int> found;
		if (line->frontsector != nullptr)
		{
			found.Push(int(line->frontsector - level->sectors.Data()));
		}
		iterator = new DSectorTagIterator(level, INT_MIN, std::move(found));
	}
	else
	{
		iterator = new DSectorTagIterator(level, tag,
			tag == 0 ? UntaggedSectors(*level) : level->tagManager.SectorsWithTag(tag));
	}
	iterator->ObjectClass = RUNTIME_CLASS(DSectorTagIterator);
	return iterator;
}

DLineIdIterator* CreateLineIdIterator(FLevelLocals* level, int id)
{
	auto* iterator = new DLineIdIterator(level->tagManager, id);
	iterator->ObjectClass = RUNTIME_CLASS(DLineIdIterator);
	return iterator;
}

}

VELMOR_NATIVE_DIRECT(FLevelLocals, CreateSectorTagIterator, CreateSectorTagIterator)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const int tag = paramCount > 1 ? param[1].i : 0;
	auto* line = paramCount > 2 ? static_cast<line_t*>(param[2].a) : nullptr;
	return NativeReturnPointer(ret, returnCount, CreateSectorTagIterator(self, tag, line));
}

VELMOR_NATIVE_DIRECT(FLevelLocals, CreateLineIdIterator, CreateLineIdIterator)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	return NativeReturnPointer(ret, returnCount, CreateLineIdIterator(self, paramCount > 1 ? param[1].i : 0));
}

VELMOR_NATIVE(DSectorTagIterator, Next)
{
	VELMOR_NATIVE_SELF(DSectorTagIterator);
	return NativeReturnInt(ret, returnCount, self->Next());
}

VELMOR_NATIVE(DSectorTagIterator, NextCompat)
{
	VELMOR_NATIVE_SELF(DSectorTagIterator);
	const bool compatible = paramCount > 1 && param[1].i != 0;
	return NativeReturnInt(ret, returnCount, self->NextCompat(compatible, paramCount > 2 ? param[2].i : -1));
}

VELMOR_NATIVE(DLineIdIterator, Next)
{
	VELMOR_NATIVE_SELF(DLineIdIterator);
	return NativeReturnInt(ret, returnCount, self->Next());
}
