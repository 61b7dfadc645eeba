#pragma once
// The play/ui separation of script code: which side an access comes from,
// which side the accessed field, function or object belongs to, and whether
// the access may read, write or call. The compiler checks accesses with it;
// two checks run while scripts run (construction with new, and calls on
// side-bound objects).

#include <cstdint>

#include "utility/fstring.h"

class PClass;
class VMFunction;

// Object form of a side, kept by struct and class types.
enum EScopeFlags : uint32_t
{
	Scope_All = 0,
	Scope_UI = 1,
	Scope_Play = 2,
};

struct FScopeBarrier
{
	enum Side : int
	{
		Side_Data = 0,
		Side_UI = 1,
		Side_Play = 2,
		Side_VirtualScope = 3,
		Side_ClearScope = 4,
	};

	bool CanCall = true;
	bool CanRead = true;
	bool CanWrite = true;
	FString CallError;
	FString ReadError;
	FString WriteError;
	// -1 until the first element of the chain sets it.
	int SideFrom = -1;
	int SideLast = -1;

	FScopeBarrier() = default;
	FScopeBarrier(uint32_t flags1, uint32_t flags2, const char* name);

	static int SideFromFlags(uint32_t flags);
	static int SideFromObjectFlags(EScopeFlags flags);
	static uint32_t FlagsFromSide(int side);
	static EScopeFlags ObjectFlagsFromSide(int side);
	static const char* StringFromSide(int side);
	static uint32_t ChangeSideInFlags(uint32_t flags, int side);
	static EScopeFlags ChangeSideInObjectFlags(EScopeFlags flags, int side);
	static bool CheckSidesForFunctionPointer(int from, int to);

	// One element of an access chain; a null name changes the verdicts but
	// makes no text.
	void AddFlags(uint32_t flags1, uint32_t flags2, const char* name);

	// Both abort the running script when the check fails.
	static void ValidateNew(PClass* cls, int outerSide);
	static void ValidateCall(PClass* selfClass, VMFunction* func, int outerSide);
};
