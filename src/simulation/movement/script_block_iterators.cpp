// The script classes BlockLinesIterator and BlockThingsIterator and their
// natives.

#include "simulation/movement/script_block_iterators.h"

#include "objects/garbage_collector.h"
#include "objects/thinker.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"

// Abstract: scripts get one only from Create or CreateFromPos.
IMPLEMENT_CLASS(DBlockLinesIterator, true, false)
IMPLEMENT_CLASS(DBlockThingsIterator, true, false)

DBlockLinesIterator::DBlockLinesIterator(AActor* origin, double checkradius)
	: it(check, origin, checkradius), CreatedAt(FThinkerCollection::ClearCount)
{
	Flags |= FlagTransient;
}

DBlockLinesIterator::DBlockLinesIterator(FLevelLocals* level, double x, double y, double z, double height, double radius,
	sector_t* start)
	: it(check, level, x, y, z, height, radius, start), CreatedAt(FThinkerCollection::ClearCount)
{
	Flags |= FlagTransient;
}

DBlockLinesIterator* DBlockLinesIterator::Create(AActor* origin, double checkradius)
{
	if (origin == nullptr) NullParam("\"origin\"");
	auto* iterator = new DBlockLinesIterator(origin, checkradius);
	iterator->ObjectClass = RUNTIME_CLASS(DBlockLinesIterator);
	return iterator;
}

DBlockLinesIterator* DBlockLinesIterator::CreateFromPos(double x, double y, double z, double height, double radius,
	sector_t* start)
{
	if (Level == nullptr) NullParam("\"level\"");
	auto* iterator = new DBlockLinesIterator(Level, x, y, z, height, radius, start);
	iterator->ObjectClass = RUNTIME_CLASS(DBlockLinesIterator);
	return iterator;
}

bool DBlockLinesIterator::Next()
{
	FMultiBlockLinesIterator::CheckResult result;
	if (FThinkerCollection::ClearCount != CreatedAt || !it.Next(&result))
	{
		curline = nullptr;
		return false;
	}
	curline = result.line;
	position = result.position;
	portalflags = result.portalflags;
	return true;
}

DBlockThingsIterator::DBlockThingsIterator(AActor* origin, double checkradius, bool ignorerestricted)
	: it(check, origin, checkradius, ignorerestricted), CreatedAt(FThinkerCollection::ClearCount)
{
	Flags |= FlagTransient;
}

DBlockThingsIterator::DBlockThingsIterator(FLevelLocals* level, double x, double y, double z, double height,
	double radius, bool ignorerestricted)
	: it(check, level, x, y, z, height, radius, ignorerestricted, nullptr), CreatedAt(FThinkerCollection::ClearCount)
{
	Flags |= FlagTransient;
}

DBlockThingsIterator* DBlockThingsIterator::Create(AActor* origin, double checkradius, bool ignorerestricted)
{
	if (origin == nullptr) NullParam("\"origin\"");
	auto* iterator = new DBlockThingsIterator(origin, checkradius, ignorerestricted);
	iterator->ObjectClass = RUNTIME_CLASS(DBlockThingsIterator);
	return iterator;
}

DBlockThingsIterator* DBlockThingsIterator::CreateFromPos(double x, double y, double z, double height, double radius,
	bool ignorerestricted)
{
	if (Level == nullptr) NullParam("\"level\"");
	auto* iterator = new DBlockThingsIterator(Level, x, y, z, height, radius, ignorerestricted);
	iterator->ObjectClass = RUNTIME_CLASS(DBlockThingsIterator);
	return iterator;
}

bool DBlockThingsIterator::Next()
{
	FMultiBlockThingsIterator::CheckResult result;
	if (FThinkerCollection::ClearCount != CreatedAt || !it.Next(&result))
	{
		thing = nullptr;
		return false;
	}
	thing = result.thing;
	GC::WriteBarrier(this, thing);
	position = result.position;
	portalflags = result.portalflags;
	return true;
}

size_t DBlockThingsIterator::PropagateMark()
{
	// The actor last returned stays readable to the script; one destroyed
	// since reads as null instead of pointing at freed memory.
	GC::Mark(thing);
	return DObject::PropagateMark();
}

VELMOR_NATIVE_FIELD(DBlockLinesIterator, curline)
VELMOR_NATIVE_FIELD(DBlockLinesIterator, position)
VELMOR_NATIVE_FIELD(DBlockLinesIterator, portalflags)
VELMOR_NATIVE_FIELD(DBlockThingsIterator, thing)
VELMOR_NATIVE_FIELD(DBlockThingsIterator, position)
VELMOR_NATIVE_FIELD(DBlockThingsIterator, portalflags)

VELMOR_NATIVE(DBlockLinesIterator, Create)
{
	DBlockLinesIterator* made = DBlockLinesIterator::Create(paramCount > 0 ? static_cast<AActor*>(param[0].a) : nullptr,
		paramCount > 1 ? param[1].f : -1);
	return NativeReturnPointer(ret, returnCount, made);
}

VELMOR_NATIVE(DBlockLinesIterator, CreateFromPos)
{
	if (paramCount < 5) return 0;
	DBlockLinesIterator* made = DBlockLinesIterator::CreateFromPos(param[0].f, param[1].f, param[2].f, param[3].f,
		param[4].f, paramCount > 5 ? static_cast<sector_t*>(param[5].a) : nullptr);
	return NativeReturnPointer(ret, returnCount, made);
}

VELMOR_NATIVE(DBlockLinesIterator, Next)
{
	VELMOR_NATIVE_SELF(DBlockLinesIterator);
	return NativeReturnInt(ret, returnCount, self->Next());
}

VELMOR_NATIVE(DBlockThingsIterator, Create)
{
	DBlockThingsIterator* made = DBlockThingsIterator::Create(paramCount > 0 ? static_cast<AActor*>(param[0].a) : nullptr,
		paramCount > 1 ? param[1].f : -1, paramCount > 2 && param[2].i != 0);
	return NativeReturnPointer(ret, returnCount, made);
}

VELMOR_NATIVE(DBlockThingsIterator, CreateFromPos)
{
	if (paramCount < 5) return 0;
	DBlockThingsIterator* made = DBlockThingsIterator::CreateFromPos(param[0].f, param[1].f, param[2].f, param[3].f,
		param[4].f, paramCount > 5 && param[5].i != 0);
	return NativeReturnPointer(ret, returnCount, made);
}

VELMOR_NATIVE(DBlockThingsIterator, Next)
{
	VELMOR_NATIVE_SELF(DBlockThingsIterator);
	return NativeReturnInt(ret, returnCount, self->Next());
}
