// The script classes SectorTagIterator and LineIdIterator: the sectors of a
// tag and the lines of a line id, made by methods of the level.

#include "level/level_locals.h"
#include "objects/object.h"
#include "objects/thinker.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "level/tag_iterators.h"
#include "level/tag_manager.h"

// Scripts get one only from the level: no constructor of their own, and the
// position is not saved (it is used within the tic that made it). One kept
// beyond its level answers -1 without reading that level's tags again.
class DSectorTagIterator : public DObject, public FSectorTagIterator
{
	DECLARE_CLASS(DSectorTagIterator, DObject)
public:
	// Scripts that pass their activation line with tag 0 mean the sector in
	// front of it (where the line's user stands), unlike the specials' walk.
	DSectorTagIterator(const FTagManager& tags, int tag, const line_t* line)
		: FSectorTagIterator(tags, tag), FrontOnly(tag == 0),
		  FrontSector(line->frontsector != nullptr ? line->frontsector->sectornum : -1)
	{
		Flags |= FlagTransient;
	}
	DSectorTagIterator(const FTagManager& tags, int tag) : FSectorTagIterator(tags, tag) { Flags |= FlagTransient; }

	int Step()
	{
		if (Outlived()) return -1;
		if (!FrontOnly) return Next();
		const int sector = FrontSector;
		FrontSector = -1;
		return sector;
	}

	int StepCompat(bool compatible, int sector)
	{
		if (Outlived()) return -1;
		if (!FrontOnly) return NextCompat(compatible, sector);
		// No other sector carries the single sector's stand-in tag.
		return compatible ? -1 : Step();
	}

private:
	bool Outlived() const { return FThinkerCollection::ClearCount != CreatedAt; }

	bool FrontOnly = false;
	int FrontSector = -1;
	uint32_t CreatedAt = FThinkerCollection::ClearCount;
};

class DLineIdIterator : public DObject, public FLineIdIterator
{
	DECLARE_CLASS(DLineIdIterator, DObject)
public:
	DLineIdIterator(const FTagManager& tags, int id) : FLineIdIterator(tags, id) { Flags |= FlagTransient; }

	bool Outlived() const { return FThinkerCollection::ClearCount != CreatedAt; }

private:
	uint32_t CreatedAt = FThinkerCollection::ClearCount;
};

IMPLEMENT_CLASS(DSectorTagIterator, true, false)
IMPLEMENT_CLASS(DLineIdIterator, true, false)

namespace
{

DSectorTagIterator* CreateSectorTagIterator(FLevelLocals* level, int tag, line_t* line)
{
	auto* iterator = line != nullptr ? new DSectorTagIterator(level->tagManager, tag, line)
									 : new DSectorTagIterator(level->tagManager, tag);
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
	return NativeReturnInt(ret, returnCount, self->Step());
}

VELMOR_NATIVE(DSectorTagIterator, NextCompat)
{
	VELMOR_NATIVE_SELF(DSectorTagIterator);
	const bool compatible = paramCount > 1 && param[1].i != 0;
	const int sector = paramCount > 2 ? param[2].i : -1;
	return NativeReturnInt(ret, returnCount, self->StepCompat(compatible, sector));
}

VELMOR_NATIVE(DLineIdIterator, Next)
{
	VELMOR_NATIVE_SELF(DLineIdIterator);
	return NativeReturnInt(ret, returnCount, self->Outlived() ? -1 : self->Next());
}
