#pragma once
// Walks a level's thinker rings for the thinkers of one class, in one statnum
// or in every ticked statnum.

#include <cstdint>

#include "objects/thinker.h"

class FThinkerIterator
{
public:
	// A statnum outside 0..127 (negative ones included) walks every ticked
	// statnum, starting at the first.
	FThinkerIterator(FLevelLocals* level, const PClass* type, int statnum = StatnumAll);
	// Continues after previous, which must be linked; when previous ends its
	// ring the walk starts over at the head of the normal list.
	FThinkerIterator(FLevelLocals* level, const PClass* type, int statnum, DThinker* previous);

	// The common step, a thinker of a class the filter has passed before, is
	// inline: the walks over every actor each tic take it for nearly every
	// thinker.
	DThinker* Next(bool exact = false)
	{
		DThinker* thinker = Current;
		if (!exact && ClassFilter != nullptr && thinker != nullptr && !(thinker->Flags & FlagSentinel))
		{
			const PClass* type = thinker->GetClass();
			if (Passed[PassedSlot(type)] == type)
			{
				Current = thinker->ListNext;
				FetchAhead();
				return thinker;
			}
		}
		return NextOfAnyClass(exact);
	}
	// Restarts in the statnum the walk has reached, not at the first one.
	void Reinit();

protected:
	const PClass* ClassFilter;
	FLevelLocals* OwnerLevel;
	// The level's lists, looked up once: a walk of every statnum visits two
	// hundred rings.
	FThinkerCollection* Thinkers = nullptr;
	// Held before the current thinker is returned, so a caller may destroy or
	// move what it was given.
	DThinker* Current = nullptr;
	// Classes the filter passed, each in the slot of its address, and the last
	// one it refused: a walk meets a few dozen classes, mixed in the order
	// things were spawned, and climbs the class tree once for most of them.
	static constexpr unsigned PassedSlotBits = 6;
	static constexpr unsigned PassedSlots = 1u << PassedSlotBits;
	const PClass* Passed[PassedSlots] = {};
	const PClass* LastRefused = nullptr;
	uint8_t Statnum = FirstThinkingStatnum;
	bool AllStatnums = false;
	bool InFreshList = false;

private:
	static unsigned PassedSlot(const PClass* type)
	{
		// Fibonacci hashing: the top bits of the address times 2^64 / phi.
		const auto address = uint64_t(reinterpret_cast<uintptr_t>(type));
		return unsigned((address * 0x9E3779B97F4A7C15ull) >> (64 - PassedSlotBits));
	}
	DThinker* FirstOf(bool fresh) const;
	// Whether neither ring of the statnum holds a thinker.
	bool StatnumEmpty(int statnum) const;
	DThinker* NextOfAnyClass(bool exact);
	// The next thinker's header (class, flags, link) is fetched while the
	// caller works on this one: the walks over every actor each tic otherwise
	// wait on a cache miss per thinker.
	void FetchAhead() const
	{
		if (Current != nullptr)
		{
			__builtin_prefetch(&Current->ObjectClass);
			__builtin_prefetch(&Current->ListNext);
		}
	}
};

template <class T>
class TThinkerIterator : public FThinkerIterator
{
public:
	explicit TThinkerIterator(FLevelLocals* level, int statnum = StatnumAll)
		: FThinkerIterator(level, RUNTIME_CLASS(T), statnum)
	{
	}
	TThinkerIterator(FLevelLocals* level, int statnum, DThinker* previous)
		: FThinkerIterator(level, RUNTIME_CLASS(T), statnum, previous)
	{
	}
	T* Next(bool exact = false) { return static_cast<T*>(FThinkerIterator::Next(exact)); }
};
