#pragma once
// The installed label tree of an actor class ("Spawn", "See", "Death.Fire"
// ...) and its lookups by label path. A class's tree is a copy of its
// parent's, changed by its own definition, so a lookup never climbs to the
// parent.

#include <cstdint>

#include "world/states.h"
#include "utility/name.h"
#include "utility/tarray.h"

class AActor;
struct FStateLabels;

struct FStateLabel
{
	FName Name;
	FState* State;        // may be null when only children matter
	FStateLabels* Children;
};

// One allocation: the count, then the entries sorted by name index.
struct alignas(alignof(FStateLabel)) FStateLabels
{
	int32_t Count;

	FStateLabel* Entries() { return reinterpret_cast<FStateLabel*>(this + 1); }
	const FStateLabel* Entries() const { return reinterpret_cast<const FStateLabel*>(this + 1); }

	// Binary search of this level; null when the name is missing.
	FStateLabel* FindLabel(FName name);
	// Frees every child block; the caller frees this one with M_Free.
	void Destroy();

	// A block for count entries, every entry zeroed.
	static FStateLabels* Allocate(int count);
};

// Splits a dotted label path into names. The four old death-state names
// expand into two ("XDeath" is "Death.Extreme") when they come first; an
// empty path is the single name None. The list is shared and refilled by
// the next call.
TArray<FName>& MakeStateNameList(const char* path);

// The class's installed tree, or null. Kept in the class's actor
// information; classes without one have no tree.
FStateLabels* GetStateLabelList(const PClassActor* cls);
// Frees the class's old tree; the class owns the new one.
void SetStateLabelList(PClassActor* cls, FStateLabels* list);
// Frees the tree of every class; done before the class data go away.
void ReleaseStateLabelLists();

// The state of a label path. Exact: every name must match; otherwise the
// deepest matched label gives its state, so "Death.Ice" finds "Death".
// The one-name form, FindState (cls, name), is in state_labels.h.
FState* FindState(const PClassActor* cls, int count, const FName* names, bool exact);
FState* FindStateByString(const PClassActor* cls, const char* path, bool exact = false);

// A "Death" label with at least one child that leads somewhere.
bool HasSpecialDeathStates(const AActor* actor);

// The console command dumpstates: every actor class's label tree, to the log.
void DumpStates();
