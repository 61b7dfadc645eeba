// The level's thing-id hash: 128 chains of the actors that have a thing id,
// and the search for ids nobody uses.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "console/dispatch.h"
#include "console/printf.h"
#include "level/level_locals.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "utility/random.h"

static FRandom pr_uniquetid("UniqueTID");
// The console command runs on one machine only; drawing from the game's
// generator there would make the peers of a network game drift apart.
static FRandom pr_consoletid(true);

void AActor::AddToHash()
{
	if (tid == 0 || Level == nullptr)
	{
		tidNext = nullptr;
		tidPrevLink = nullptr;
		return;
	}
	AActor*& head = Level->TIDHash[tid & 127];
	tidPrevLink = &head;
	tidNext = head;
	if (tidNext != nullptr)
	{
		tidNext->tidPrevLink = &tidNext;
	}
	head = this;
}

void AActor::RemoveFromHash()
{
	if (tid != 0 && tidPrevLink != nullptr)
	{
		*tidPrevLink = tidNext;
		if (tidNext != nullptr)
		{
			tidNext->tidPrevLink = tidPrevLink;
		}
		tidNext = nullptr;
		tidPrevLink = nullptr;
	}
	tid = 0;
}

void AActor::SetTID(int newTID)
{
	RemoveFromHash();
	// An actor on its way out must not come back into the hash, where
	// lookups would find it after it is gone.
	if (Flags & FlagDestroyed)
	{
		return;
	}
	tid = newTID;
	AddToHash();
}

bool FLevelLocals::IsTIDUsed(int tid)
{
	for (AActor* actor = TIDHash[tid & 127]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid == tid)
		{
			return true;
		}
	}
	return false;
}

// The ids are counted in 64 bits so that a search near the top of the int
// range stops at 2147483647 instead of wrapping into negative ids, and a
// limit of 0 or less means "up to the top" rather than "for ever".
static int FindFreeTIDFrom(FLevelLocals* level, int start, int limit)
{
	const int64_t last = limit > 0 ? std::min<int64_t>(int64_t(start) + limit - 1, INT_MAX) : INT_MAX;
	for (int64_t id = start; id <= last; id++)
	{
		if (id != 0 && !level->IsTIDUsed(int(id)))
		{
			return int(id);
		}
	}
	return 0;
}

static int FindUniqueTIDWith(FLevelLocals* level, int start, int limit, FRandom& rng)
{
	if (start != 0)
	{
		return FindFreeTIDFrom(level, start, limit);
	}
	const int64_t tries = limit == 0 ? INT_MAX : limit;
	// Each draw looks at five ids in a row.
	for (int64_t tried = 0; tried < tries; tried += 5)
	{
		int first = int(rng.GenRand32() & 0x7fffffff);
		if (first == 0)
		{
			first = 1;
		}
		if (const int found = FindFreeTIDFrom(level, first, 5); found != 0)
		{
			return found;
		}
	}
	return 0;
}

int FLevelLocals::FindUniqueTID(int start, int limit)
{
	return FindUniqueTIDWith(this, start, limit, pr_uniquetid);
}

CCMD(utid)
{
	if (Level == nullptr)
	{
		return;
	}
	const int start = argv.argc() > 1 ? atoi(argv[1]) : 0;
	int limit = argv.argc() > 2 ? atoi(argv[2]) : 0;
	if (limit < 0)
	{
		limit = 0;
	}
	Printf("%s, %d\n", Level->MapName.GetChars(), FindUniqueTIDWith(Level, start, limit, pr_consoletid));
}

VELMOR_NATIVE(AActor, ChangeTid)
{
	VELMOR_NATIVE_SELF(AActor);
	self->SetTID(paramCount > 1 ? param[1].i : 0);
	return 0;
}

VELMOR_NATIVE(FLevelLocals, FindUniqueTid)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const int start = paramCount > 1 ? param[1].i : 0;
	const int limit = paramCount > 2 ? param[2].i : 0;
	return NativeReturnInt(ret, returnCount, self->FindUniqueTID(start, limit));
}
