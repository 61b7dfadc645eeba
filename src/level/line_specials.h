#pragma once
// The catalogue of action specials: number, name and argument counts of each
// special that lines, things, scripts and the console can trigger.

#include <cstdint>

#include "utility/name.h"

struct FLineSpecial
{
	const char* name;
	int number;
	// -1 in both counts marks a special that only the map loader interprets.
	int8_t minArgs;
	int8_t maxArgs;
	// How many of the five arguments a map line may use.
	uint8_t mapArgs;
};

// The polyobject specials that the map loader and the node builder read
// from lines before any special runs.
enum
{
	Polyobj_StartLine = 1,
	Polyobj_ExplicitLine = 5,
};

// The number of the special with that name (case-insensitive), with its
// argument counts written through the pointers that are not null; 0 and
// nothing written when there is none.
int P_FindLineSpecial(const char* name, int* minArgs = nullptr, int* maxArgs = nullptr);

// The record of that number, null outside the catalogue.
const FLineSpecial* P_GetLineSpecialInfo(int number);

int P_GetMaxLineSpecial();

// How many records the catalogue holds.
int P_GetLineSpecialCount();

// The damage type of a numeric damage code of map data and specials; "None"
// for codes without one.
FName MODtoDamageType(int mod);
