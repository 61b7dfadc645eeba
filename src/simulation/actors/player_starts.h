#pragma once
// Where a player's new pawn goes when the player enters a level or respawns,
// what the player record keeps across a new pawn, and the queue of dead
// players' bodies. The level object's own operations are declared with it
// (level/level_locals.h); this header holds what lies around them.

#include "console/cvars.h"
#include "utility/random.h"

class AActor;
struct FLevelLocals;
struct FPlayerStart;

// Flags of FLevelLocals::PickPlayerStart.
enum
{
	PPS_FORCERANDOM = 1,
	PPS_NOBLOCKINGCHECK = 2,
};

// How a player leaves a level, handed to the pawn's PlayerFinishLevel.
enum EFinishLevelType
{
	FINISH_SameHub,
	FINISH_NextHub,
	FINISH_NoHub,
};

// The start-spot choices draw from these; a network game depends on every
// node drawing the same numbers.
extern FRandom pr_dmspawn;
extern FRandom pr_pspawn;

// Calls the pawn's PlayerFinishLevel with the mode and the flags; nothing
// when the player has no pawn or the pawn class lacks the function.
void G_PlayerFinishLevel(int playernum, EFinishLevelType mode, int flags);

EXTERN_CVAR(Bool, cl_restartondeath)
