#pragma once
// The compact state labels of compiled scripts. A label argument is one
// 32-bit number that this storage decodes:
//   0                      no state
//   1 .. 0x0FFFFFFF        a record at byte (number - 1) * 4: an int32 count
//                          N, then either a state pointer (N = 0) or N name
//                          indices of a label path
//   0x10000000 and above   one top-level label, name index number - 0x10000000
//   negative               a fixed state plus an offset: bits 0-15 locate the
//                          pointer of a record at byte P * 4, bits 16-30 are
//                          the offset in states
// The script compiler writes the records; both sides keep to this layout.

#include <cstdint>

#include "world/states.h"
#include "utility/name.h"
#include "utility/tarray.h"

class FStateLabelStorage
{
public:
	static constexpr int NameBase = 0x10000000;

	// A record with a fixed state; the result is the number that names it.
	int AddPointer(FState* state);
	// A record with a label path; a single name takes no record.
	int AddNames(const TArray<FName>& names);
	// The number of a fixed state plus offset, from a number AddPointer gave;
	// 0 when the record lies beyond what the 16 bits can reach.
	static int MakeFixedState(int pointerNumber, int offset);

	// Null for 0, for numbers beyond the storage and for a fixed state whose
	// offset leaves the block of the class that owns it.
	FState* GetState(int number, PClassActor* cls, bool exact = false) const;

	void Clear() { Storage.Clear(); }
	unsigned Size() const { return Storage.Size(); }

private:
	bool ReadInt(size_t offset, int32_t& value) const;
	bool ReadPointer(size_t offset, FState*& value) const;
	int Align();

	TArray<uint8_t> Storage;
};

extern FStateLabelStorage StateLabels;
