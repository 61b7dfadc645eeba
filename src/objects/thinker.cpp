#include "objects/thinker.h"

#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "objects/thinker_profile.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"

IMPLEMENT_CLASS(DThinker, false, false)

ThinkerLevelCallbacks ThinkerLevelHooks;
DThinker* ThinkCursor = nullptr;
int FThinkerCollection::ThinkersTicked = 0;
cycle_t FThinkerCollection::ThinkCycles;
uint32_t FThinkerCollection::ClearCount = 0;

namespace
{

constexpr uint32_t NoThinkerSlot = 0xFFFFFFFFu;

// The script virtuals of class Thinker, looked up once per class registry.
struct ThinkerVirtuals
{
	// Non-null once looked up. The registry's shut-down clears it with the
	// other function caches, so a restarted registry (new classes, new
	// slots) is looked up again; its value is never called.
	VMFunction* lookedUp = nullptr;
	// Thinker's own "OnLoad", which a class must differ from to be called.
	VMFunction* ownOnLoad = nullptr;
	// Thinker's own "Tick" and "PostBeginPlay": natives that only call the
	// native virtual, which a class holding them runs directly rather than
	// through a VM call per thinker per tic.
	VMFunction* ownTick = nullptr;
	VMFunction* ownPostBeginPlay = nullptr;
	uint32_t tick = NoThinkerSlot;
	uint32_t postBeginPlay = NoThinkerSlot;
	uint32_t onLoad = NoThinkerSlot;
};

ThinkerVirtuals Virtuals;

// Stands in for a function in the looked-up mark; never called.
VMFunction* const LookedUpMark = reinterpret_cast<VMFunction*>(&Virtuals);

const ThinkerVirtuals& ThinkerSlots()
{
	if (Virtuals.lookedUp != nullptr)
	{
		return Virtuals;
	}
	PClass* thinker = RUNTIME_CLASS(DThinker);
	if (thinker == nullptr)
	{
		return Virtuals;
	}
	Virtuals.tick = GetVirtualIndex(thinker, "Tick");
	Virtuals.postBeginPlay = GetVirtualIndex(thinker, "PostBeginPlay");
	Virtuals.onLoad = GetVirtualIndex(thinker, "OnLoad");
	const auto own = [thinker](uint32_t slot) { return slot < thinker->Virtuals.Size() ? thinker->Virtuals[slot] : nullptr; };
	Virtuals.ownOnLoad = own(Virtuals.onLoad);
	// Only a native of Thinker's own is known to do no more than the virtual.
	const auto ownNative = [&own](uint32_t slot) {
		VMFunction* function = own(slot);
		return function != nullptr && (function->VarFlags & VARF_Native) ? function : nullptr;
	};
	Virtuals.ownTick = ownNative(Virtuals.tick);
	Virtuals.ownPostBeginPlay = ownNative(Virtuals.postBeginPlay);
	Virtuals.lookedUp = LookedUpMark;
	PClass::FunctionPtrList.Push(&Virtuals.lookedUp);
	for (VMFunction** function : {&Virtuals.ownOnLoad, &Virtuals.ownTick, &Virtuals.ownPostBeginPlay})
	{
		if (*function != nullptr)
		{
			PClass::FunctionPtrList.Push(function);
		}
	}
	return Virtuals;
}

// The function in a slot of the object's virtual table, or null.
VMFunction* VirtualIn(const DObject* object, uint32_t slot)
{
	const PClass* cls = object->GetClass();
	return slot < cls->Virtuals.Size() ? cls->Virtuals[slot] : nullptr;
}

void CallScriptVirtual(VMFunction* function, DThinker* self)
{
	VMValue param(self);
	VMCall(function, &param, 1, nullptr, 0);
}

FThinkerCollection* ThinkersOf(FLevelLocals* level)
{
	return level != nullptr && ThinkerLevelHooks.LevelThinkers != nullptr ? ThinkerLevelHooks.LevelThinkers(level) : nullptr;
}

int ClampStatnum(int statnum)
{
	return (statnum < 0 || statnum > MaxStatnum) ? MaxStatnum : statnum;
}

void Unlink(DThinker* thinker)
{
	if (ThinkCursor == thinker)
	{
		ThinkCursor = thinker->ListNext;
	}
	DThinker* next = thinker->ListNext;
	DThinker* prev = thinker->ListPrev;
	if (next == nullptr && prev == nullptr)
	{
		return;
	}
	// A half-linked thinker (restored state a list never took back) has
	// only the side it still holds patched.
	if (prev != nullptr)
	{
		prev->ListNext = next;
	}
	if (next != nullptr)
	{
		next->ListPrev = prev;
	}
	if (next != nullptr && prev != nullptr)
	{
		if (next->IsWhite() && prev->IsBlack())
		{
			GC::Barrier(prev, next);
		}
		if (prev->IsWhite() && next->IsBlack())
		{
			GC::Barrier(next, prev);
		}
	}
	thinker->ListNext = thinker->ListPrev = nullptr;
}

}

void DThinker::CallPostBeginPlay()
{
	Flags |= FlagSpawned;
	const ThinkerVirtuals& slots = ThinkerSlots();
	VMFunction* function = VirtualIn(this, slots.postBeginPlay);
	if (function != nullptr && function != slots.ownPostBeginPlay)
	{
		CallScriptVirtual(function, this);
	}
	else
	{
		PostBeginPlay();
	}
}

namespace
{

// Inline in the tick loop, which runs it for every thinker each tic.
[[gnu::always_inline]] inline void TickThinker(DThinker* thinker)
{
	const ThinkerVirtuals& slots = ThinkerSlots();
	VMFunction* function = VirtualIn(thinker, slots.tick);
	if (function != nullptr && function != slots.ownTick)
	{
		CallScriptVirtual(function, thinker);
	}
	else
	{
		thinker->Tick();
	}
}

} // namespace

void DThinker::CallTick()
{
	TickThinker(this);
}

void DThinker::CallPostSerialize()
{
	PostSerialize();
	const ThinkerVirtuals& slots = ThinkerSlots();
	VMFunction* function = VirtualIn(this, slots.onLoad);
	// Thinker's own OnLoad does nothing worth a script call per thinker.
	if (function != nullptr && function != slots.ownOnLoad)
	{
		CallScriptVirtual(function, this);
	}
}

void DThinker::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	// By level index, through the game serializer; a reader without a level
	// restores its own.
	if (ThinkerLevelHooks.SerializeLevel != nullptr)
	{
		ThinkerLevelHooks.SerializeLevel(arc, "level", Level);
	}
}

void DThinker::Remove()
{
	Unlink(this);
}

void DThinker::ChangeStatNum(int statnum)
{
	FThinkerCollection* thinkers = ThinkersOf(Level);
	if (thinkers == nullptr)
	{
		I_Error("ChangeStatNum: the thinker belongs to no level with thinker lists");
	}
	Unlink(this);
	thinkers->Link(this, ClampStatnum(statnum));
}

size_t DThinker::PropagateMark()
{
	// The ring links are marked here, not declared as pointers of the class:
	// declared pointers are also rewritten by pointer substitution, and a
	// respawned player's new body, taking the old one's place, was spliced
	// into the old body's ring that way, cutting the ring.
	GC::Mark(ListNext);
	GC::Mark(ListPrev);
	return Super::PropagateMark();
}

void DThinker::OnDestroy()
{
	if (ListNext != nullptr)
	{
		Unlink(this);
	}
}

void FThinkerList::AddTail(DThinker* thinker)
{
	if (RingHead == nullptr)
	{
		RingHead = static_cast<DThinker*>(RUNTIME_CLASS(DThinker)->CreateNew());
		RingHead->Flags |= FlagSentinel;
		RingHead->ListNext = RingHead->ListPrev = RingHead;
		GC::WriteBarrier(RingHead);
	}
	DThinker* sentinel = RingHead;
	DThinker* tail = sentinel->ListPrev;
	thinker->ListNext = sentinel;
	thinker->ListPrev = tail;
	tail->ListNext = thinker;
	sentinel->ListPrev = thinker;
	if (tail->IsWhite() && thinker->IsBlack())
	{
		GC::Barrier(thinker, tail);
	}
	if (sentinel->IsWhite() && thinker->IsBlack())
	{
		GC::Barrier(thinker, sentinel);
	}
	if (thinker->IsWhite() && tail->IsBlack())
	{
		GC::Barrier(tail, thinker);
	}
	if (thinker->IsWhite() && sentinel->IsBlack())
	{
		GC::Barrier(sentinel, thinker);
	}
}

DThinker* FThinkerList::GetHead() const
{
	if (RingHead == nullptr || RingHead->ListNext == RingHead)
	{
		return nullptr;
	}
	return RingHead->ListNext;
}

DThinker* FThinkerList::GetTail() const
{
	if (RingHead == nullptr || RingHead->ListPrev == RingHead)
	{
		return nullptr;
	}
	return RingHead->ListPrev;
}

int FThinkerList::TickThinkers(FThinkerList* dest)
{
	DThinker* node = GetHead();
	if (node == nullptr)
	{
		return 0;
	}
	int visited = 0;
	while (node != RingHead)
	{
		ThinkCursor = node->ListNext;
		bool skip = false;
		if (node->Flags & FlagJustSpawned)
		{
			if (dest != nullptr)
			{
				Unlink(node);
				dest->AddTail(node);
			}
			node->CallPostBeginPlay();
			skip = (node->Flags & FlagDestroyed) != 0;
		}
		else if (dest != nullptr)
		{
			I_Error("There is a thinker in the fresh list that has already ticked.\n");
		}
		else
		{
			skip = (node->Flags & FlagDestroyed) != 0;
		}
		if (!skip)
		{
			FThinkerCollection::ThinkersTicked++;
			if (ProfileMode != 0)
			{
				ProfiledTick(node);
			}
			else
			{
				TickThinker(node);
			}
			node->Flags &= ~uint32_t(FlagJustSpawned);
		}
		visited++;
		node = ThinkCursor;
	}
	return visited;
}

bool FThinkerList::DoDestroyThinkers()
{
	if (RingHead == nullptr)
	{
		return false;
	}
	TArray<DThinker*> taken;
	DThinker* node = RingHead->ListNext;
	while (node != RingHead)
	{
		DThinker* next = node->ListNext;
		if (ThinkCursor == node)
		{
			ThinkCursor = next;
		}
		node->ListNext = node->ListPrev = nullptr;
		taken.Push(node);
		node = next;
	}
	DThinker* sentinel = RingHead;
	// A finished tick loop leaves the cursor on the last sentinel it reached.
	if (ThinkCursor == sentinel)
	{
		ThinkCursor = nullptr;
	}
	sentinel->ListNext = sentinel->ListPrev = nullptr;
	RingHead = nullptr;
	sentinel->Destroy();

	bool error = false;
	for (DThinker* thinker : taken)
	{
		try
		{
			thinker->Destroy();
		}
		catch (CVMAbortException& err)
		{
			Printf("VM exception in DestroyThinkers:\n");
			VMMaybePrintMessage(err);
			Printf(PRINT_BOLD | PRINT_NONOTIFY, "%s", CVMAbortException::stacktrace.GetChars());
			error = true;
		}
		catch (const CRecoverableError& err)
		{
			Printf(PRINT_BOLD | PRINT_NONOTIFY, "Error in DestroyThinkers: %s\n", err.GetMessage());
			error = true;
		}
		// Other objects may still point at a thinker whose destruction failed,
		// so it is only marked dead and left for the collector to free.
		thinker->Flags |= FlagDestroyed;
	}
	return error;
}

void FThinkerList::DestroyThinkers()
{
	if (DoDestroyThinkers())
	{
		I_Error("DestroyThinkers failed");
	}
}

void FThinkerList::SaveList(FSerializer& arc)
{
	for (DThinker* node = GetHead(); node != nullptr && node != RingHead; node = node->ListNext)
	{
		DObject* object = node;
		Serialize(arc, nullptr, object, nullptr);
	}
}

void FThinkerCollection::SerializeThinkers(FSerializer& arc, bool hubLoad)
{
	if (arc.isWriting())
	{
		arc.BeginArray("thinkers");
		for (int i = 0; i <= MaxStatnum; i++)
		{
			arc.BeginArray(nullptr);
			NormalLists[i].SaveList(arc);
			FreshLists[i].SaveList(arc);
			arc.EndArray();
		}
		arc.EndArray();
		return;
	}
	if (!arc.BeginArray("thinkers"))
	{
		return;
	}
	for (int i = 0; i <= MaxStatnum; i++)
	{
		if (!arc.BeginArray(nullptr))
		{
			continue;
		}
		if (i != StatnumPersistent || !hubLoad)
		{
			const unsigned size = arc.ArraySize();
			for (unsigned j = 0; j < size; j++)
			{
				DObject* object = nullptr;
				Serialize(arc, nullptr, object, nullptr);
				if (object == nullptr)
				{
					continue;
				}
				// A damaged save must not make the lists link foreign objects.
				if (!object->IsKindOf(RUNTIME_CLASS(DThinker)))
				{
					arc.Warn("Object of class %s in the thinker list of statnum %d is not a thinker\n",
						object->GetClass()->TypeName(), i);
					continue;
				}
				auto* thinker = static_cast<DThinker*>(object);
				if (thinker->ListNext != nullptr)
				{
					Unlink(thinker);
				}
				if (thinker->Flags & FlagDestroyed)
				{
					continue;
				}
				if (thinker->Flags & FlagJustSpawned)
				{
					FreshLists[i].AddTail(thinker);
				}
				else
				{
					NormalLists[i].AddTail(thinker);
				}
				thinker->CallPostSerialize();
			}
		}
		arc.EndArray();
	}
	arc.EndArray();
}

void FThinkerCollection::Link(DThinker* thinker, int statnum)
{
	if ((thinker->Flags & FlagJustSpawned) && statnum >= FirstThinkingStatnum)
	{
		FreshLists[statnum].AddTail(thinker);
	}
	else
	{
		NormalLists[statnum].AddTail(thinker);
		if (statnum != StatnumTravel)
		{
			thinker->Flags &= ~uint32_t(FlagJustSpawned);
		}
	}
}

void FThinkerCollection::RunThinkers(FLevelLocals* level)
{
	ThinkersTicked = 0;
	ThinkCycles.Reset();
	ThinkCycles.Clock();
	const bool lightsActive = ThinkerLevelHooks.BeginTic != nullptr && ThinkerLevelHooks.BeginTic(level);
	const bool profiling = ProfileMode != 0;
	if (profiling)
	{
		ClearThinkerProfile();
	}
	for (int i = FirstThinkingStatnum; i <= MaxStatnum; i++)
	{
		NormalLists[i].TickThinkers(nullptr);
	}
	for (int pass = 0;; pass++)
	{
		if (pass == MaxFreshPasses)
		{
			DPrintf(1, "RunThinkers stopped after %d fresh-list passes\n", MaxFreshPasses);
			break;
		}
		int visited = 0;
		for (int i = FirstThinkingStatnum; i <= MaxStatnum; i++)
		{
			visited += FreshLists[i].TickThinkers(&NormalLists[i]);
		}
		if (visited == 0)
		{
			break;
		}
	}
	if (level != nullptr && ThinkerLevelHooks.EndTic != nullptr)
	{
		ThinkerLevelHooks.EndTic(level, lightsActive, profiling);
	}
	if (profiling)
	{
		PrintThinkerProfile();
	}
	ThinkCycles.Unclock();
}

void FThinkerCollection::DestroyAllThinkers(bool fullCollection)
{
	ClearCount++;
	bool error = false;
	for (int i = 0; i <= MaxStatnum; i++)
	{
		if (i != StatnumTravel && i != StatnumPersistent)
		{
			error |= NormalLists[i].DoDestroyThinkers();
			error |= FreshLists[i].DoDestroyThinkers();
		}
	}
	error |= NormalLists[MaxStatnum + 1].DoDestroyThinkers();
	if (fullCollection)
	{
		GC::FullGC();
	}
	if (error)
	{
		ClearGlobalVMStack();
		if (fullCollection)
		{
			I_Error("DestroyAllThinkers failed");
		}
		I_FatalError("DestroyAllThinkers failed");
	}
}

void FThinkerCollection::MarkRoots()
{
	for (int i = 0; i <= MaxStatnum; i++)
	{
		GC::Mark(NormalLists[i].RingHead);
		GC::Mark(FreshLists[i].RingHead);
	}
	GC::Mark(NormalLists[MaxStatnum + 1].RingHead);
}

DThinker* FThinkerCollection::FirstThinker(int statnum)
{
	int clamped = ClampStatnum(statnum);
	DThinker* first = NormalLists[clamped].GetHead();
	return first != nullptr ? first : FreshLists[clamped].GetHead();
}
