// The script classes SectorTagIterator and LineIdIterator: the sectors of a
// tag and the lines of a line id, made by methods of the level.

#include "level/level_locals.h"
#include "objects/object.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "level/tag_iterators.h"
#include "level/tag_manager.h"

// Scripts get one only from the level: no constructor of their own, and the
// position is not saved (it is used within the tic that made it).
class DSectorTagIterator : public DObject, public FSectorTagIterator
{
	DECLARE_CLASS(DSectorTagIterator, DObject)
public:
	DSectorTagIterator(const FTagManager& tags, int tag, const line_t* line) : FSectorTagIterator(tags, tag, line)
	{
		Flags |= FlagTransient;
	}
	DSectorTagIterator(const FTagManager& tags, int tag) : FSectorTagIterator(tags, tag) { Flags |= FlagTransient; }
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
