// The script class ThinkerIterator and its natives.

#include "scripting/natives/script_thinker_iterator.h"

#include "objects/garbage_collector.h"
#include "level/level_locals.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

// Abstract: scripts get one only from Create.
IMPLEMENT_CLASS(DThinkerIterator, true, false)

DThinkerIterator::DThinkerIterator(FLevelLocals* level, const PClass* type, int statnum)
	: FThinkerIterator(level, type, statnum), CreatedAt(FThinkerCollection::ClearCount)
{
	// A saved position would point into lists that a load rebuilds.
	Flags |= FlagTransient;
}

DThinkerIterator* DThinkerIterator::Create(const PClass* type, int statnum)
{
	auto* iterator = new DThinkerIterator(Level, type, statnum);
	iterator->ObjectClass = RUNTIME_CLASS(DThinkerIterator);
	GC::WriteBarrier(iterator, iterator->Current);
	return iterator;
}

DThinker* DThinkerIterator::Next(bool exact)
{
	if (Outlived())
	{
		// Never touch the old level again: it may be gone with its lists.
		Current = nullptr;
		OwnerLevel = nullptr;
		return nullptr;
	}
	DThinker* found = FThinkerIterator::Next(exact);
	GC::WriteBarrier(this, Current);
	return found;
}

void DThinkerIterator::Reinit()
{
	if (Outlived())
	{
		return;
	}
	FThinkerIterator::Reinit();
	GC::WriteBarrier(this, Current);
}

size_t DThinkerIterator::PropagateMark()
{
	// A destroyed thinker is dropped here before the collector frees it, and
	// the walk of its list ends there.
	GC::Mark(Current);
	return DObject::PropagateMark();
}

VELMOR_NATIVE(DThinkerIterator, Create)
{
	if (returnCount < 1)
	{
		return 0;
	}
	const auto* type = paramCount > 0 ? static_cast<const PClass*>(param[0].a) : nullptr;
	const int statnum = paramCount > 1 ? param[1].i : StatnumAll;
	ret[0].SetPointer(DThinkerIterator::Create(type, statnum));
	return 1;
}

VELMOR_NATIVE(DThinkerIterator, Next)
{
	VELMOR_NATIVE_SELF(DThinkerIterator);
	DThinker* found = self->Next(paramCount > 1 && param[1].i != 0);
	return NativeReturnPointer(ret, returnCount, found);
}

VELMOR_NATIVE(DThinkerIterator, Reinit)
{
	VELMOR_NATIVE_SELF(DThinkerIterator);
	self->Reinit();
	return 0;
}
