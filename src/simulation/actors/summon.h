#pragma once
// Actors summoned near a player by console command.

#include <cstdint>

#include "utility/name.h"

class AActor;
struct FLevelLocals;

enum class ESummonAllegiance
{
	Unchanged,
	Friendly,      // friendly to the summoning player
	FriendlyMBF,   // friendly, with the old friend behaviour
	Hostile,
};

struct FSummonSetup
{
	ESummonAllegiance allegiance = ESummonAllegiance::Unchanged;
	// Only with hasPlacement: the angle to subtract from the pawn's, the
	// TID (0 keeps none) and the special with its arguments.
	bool hasPlacement = false;
	int16_t angle = 0;
	int16_t tid = 0;
	uint8_t special = 0;
	int32_t args[5] = {};
};

// Spawns the class near the pawn of player (a missile is fired, a visual
// thinker created at the pawn); an unknown class does nothing.
void P_SummonActor(FLevelLocals* level, AActor* pawn, int player, FName className, const FSummonSetup& setup);
