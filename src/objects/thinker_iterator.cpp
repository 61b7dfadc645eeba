#include "objects/thinker_iterator.h"

#include "objects/class_registry.h"
#include "objects/thinker.h"

FThinkerIterator::FThinkerIterator(FLevelLocals* level, const PClass* type, int statnum)
	: ClassFilter(type), OwnerLevel(level),
	  Thinkers(level != nullptr && ThinkerLevelHooks.LevelThinkers != nullptr ? ThinkerLevelHooks.LevelThinkers(level) : nullptr)
{
	if (static_cast<unsigned>(statnum) > MaxStatnum)
	{
		Statnum = FirstThinkingStatnum;
		AllStatnums = true;
	}
	else
	{
		Statnum = static_cast<uint8_t>(statnum);
	}
	Current = FirstOf(false);
}

FThinkerIterator::FThinkerIterator(FLevelLocals* level, const PClass* type, int statnum, DThinker* previous)
	: FThinkerIterator(level, type, statnum)
{
	if (previous != nullptr && previous->ListNext != nullptr && !(previous->ListNext->Flags & FlagSentinel))
	{
		Current = previous->ListNext;
	}
}

DThinker* FThinkerIterator::FirstOf(bool fresh) const
{
	// A walk whose level was taken from it (its level ended) finds nothing.
	if (OwnerLevel == nullptr || Thinkers == nullptr)
	{
		return nullptr;
	}
	// An empty ring's first thinker is its sentinel, where the walk stops.
	const DThinker* sentinel = fresh ? Thinkers->FreshLists[Statnum].RingHead : Thinkers->NormalLists[Statnum].RingHead;
	return sentinel != nullptr ? sentinel->ListNext : nullptr;
}

bool FThinkerIterator::StatnumEmpty(int statnum) const
{
	if (OwnerLevel == nullptr || Thinkers == nullptr)
	{
		return true;
	}
	const auto empty = [](const FThinkerList& list) { return list.RingHead == nullptr || list.RingHead->ListNext == list.RingHead; };
	return empty(Thinkers->NormalLists[statnum]) && empty(Thinkers->FreshLists[statnum]);
}

void FThinkerIterator::Reinit()
{
	Current = FirstOf(false);
	InFreshList = false;
}

DThinker* FThinkerIterator::NextOfAnyClass(bool exact)
{
	if (ClassFilter == nullptr)
	{
		return nullptr;
	}
	for (;;)
	{
		while (Current != nullptr && !(Current->Flags & FlagSentinel))
		{
			DThinker* thinker = Current;
			Current = thinker->ListNext;
			FetchAhead();
			const PClass* type = thinker->GetClass();
			if (exact)
			{
				if (type == ClassFilter)
				{
					return thinker;
				}
				continue;
			}
			if (Passed[PassedSlot(type)] == type)
			{
				return thinker;
			}
			if (type == LastRefused)
			{
				continue;
			}
			if (type->IsDescendantOf(ClassFilter))
			{
				Passed[PassedSlot(type)] = type;
				return thinker;
			}
			LastRefused = type;
		}
		if (!InFreshList)
		{
			InFreshList = true;
			Current = FirstOf(true);
			continue;
		}
		if (AllStatnums)
		{
			// Most statnums hold nothing: they are passed over without the
			// two ring visits each would otherwise take.
			do
			{
				Statnum = Statnum >= MaxStatnum ? FirstThinkingStatnum : Statnum + 1;
			} while (Statnum != FirstThinkingStatnum && StatnumEmpty(Statnum));
		}
		Current = FirstOf(false);
		InFreshList = false;
		if (!AllStatnums || Statnum == FirstThinkingStatnum)
		{
			return nullptr;
		}
	}
}
