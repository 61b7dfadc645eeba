#pragma once
// The colour sets and pain flashes that player classes define.

#include <cstdint>

#include "utility/name.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"

class PClass;
using PClassActor = PClass;

// Player colour sets that PlayerPawn classes define.
struct FPlayerColorSet
{
	struct ExtraRange
	{
		uint8_t RangeStart;
		uint8_t RangeEnd;
		uint8_t FirstColor;
		uint8_t LastColor;
	};

	FName Name = NAME_None;
	int Lump = -1;
	uint8_t FirstColor = 0;
	uint8_t LastColor = 0;
	uint8_t RepresentativeColor = 0;
	uint8_t NumExtraRanges = 0;
	ExtraRange Extra[6] = {};
};

struct FColorSetEntry
{
	PClassActor* PlayerClass;
	int SetNumber;
	FPlayerColorSet Set;
};
extern TArray<FColorSetEntry> ColorSets;

// Screen flashes of player classes for particular damage types.
struct FPainFlashEntry
{
	PClassActor* PlayerClass;
	FName DamageType;
	PalEntry Color;
};
extern TArray<FPainFlashEntry> PainFlashes;
