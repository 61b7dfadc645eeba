// The script class ActorIterator: the actors of one thing id that are of a
// class or derive from it, walked through the level's thing-id hash, and the
// level method that makes one.

#include "level/level_locals.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "objects/thinker.h"
#include "scripting/natives/native_adapter.h"
#include "world/actor.h"

// Scripts may keep one in a field across tics and saves, so unlike a plain
// walk over the hash it marks the actor it stands on, is never written to a
// save, and stops once the level it was made for may be gone.
class DActorIterator : public DObject
{
	DECLARE_CLASS(DActorIterator, DObject)
public:
	static DActorIterator* Create(FLevelLocals* level, int tid, PClass* type)
	{
		auto* iterator = new DActorIterator(level, tid, type);
		iterator->ObjectClass = RUNTIME_CLASS(DActorIterator);
		return iterator;
	}

	AActor* Next()
	{
		if (Filter == nullptr || Tid == 0 || Outlived())
		{
			return nullptr;
		}
		// An actor destroyed under the walk has left the hash; its chain
		// link means nothing now, so the walk ends here.
		if (Current != nullptr && GC::ReadBarrier(Current) == nullptr)
		{
			return nullptr;
		}
		for (;;)
		{
			AActor* candidate = Current == nullptr ? Hash[Tid & 127] : Current->tidNext;
			while (candidate != nullptr && candidate->tid != Tid)
			{
				candidate = candidate->tidNext;
			}
			Current = candidate;
			GC::WriteBarrier(this, Current);
			if (candidate == nullptr)
			{
				return nullptr;
			}
			if (candidate->IsKindOf(Filter))
			{
				return candidate;
			}
		}
	}

	void Reinit() { Current = nullptr; }

	size_t PropagateMark() override
	{
		GC::Mark(Current);
		return DObject::PropagateMark();
	}

private:
	DActorIterator(FLevelLocals* level, int tid, PClass* type)
		: Hash(level->TIDHash), Tid(tid), Filter(type), CreatedAt(FThinkerCollection::ClearCount)
	{
		Flags |= FlagTransient;
	}

	// Whether the level's thinkers were cleared since the iterator was made.
	bool Outlived() const { return FThinkerCollection::ClearCount != CreatedAt; }

	AActor** Hash;
	AActor* Current = nullptr;
	int Tid;
	PClass* Filter;
	uint32_t CreatedAt;
};

// Abstract: scripts get one only from the level.
IMPLEMENT_CLASS(DActorIterator, true, false)

namespace actoriterators
{

DActorIterator* CreateActorIterator(FLevelLocals* self, int tid, PClass* type)
{
	return DActorIterator::Create(self, tid, type);
}

// The script class's own Create, which scripts outside the level's scope
// call: over the current level.
DActorIterator* CreateOnCurrentLevel(int tid, PClass* type)
{
	if (Level == nullptr) NullParam("\"level\"");
	return DActorIterator::Create(Level, tid, type);
}

AActor* ActorIteratorNext(DActorIterator* self)
{
	return self->Next();
}

void ActorIteratorReinit(DActorIterator* self)
{
	self->Reinit();
}

}

VELMOR_NATIVE_METHOD(FLevelLocals, CreateActorIterator, actoriterators::CreateActorIterator)
VELMOR_NATIVE_STATIC(DActorIterator, Create, actoriterators::CreateOnCurrentLevel)
VELMOR_NATIVE_METHOD(DActorIterator, Next, actoriterators::ActorIteratorNext)
VELMOR_NATIVE_METHOD(DActorIterator, Reinit, actoriterators::ActorIteratorReinit)
