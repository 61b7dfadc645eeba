#pragma once
// States and the actor classes that own them. Each actor class owns one
// contiguous block of states; states made by DeHackEd beyond every block
// carry their DeHackEd number instead.

#include "utility/cycle_timer.h"

class PClass;
using PClassActor = PClass;

// Time spent in state action functions in the current tic; the thinker run
// resets it and the "think" statistics page shows it.
extern cycle_t ActionCycles;

struct FState
{
	// Negative for a state that DeHackEd did not create.
	int DehIndex = -1;

	// The class whose owned block holds the state, or null.
	static PClassActor* StaticFindStateOwner(const FState* state);
};

struct FStateBlock
{
	FState* States = nullptr;
	int NumOwnedStates = 0;
};

// The block is the caller's; it must outlive the class's use of it.
void SetOwnedStates(PClassActor* cls, FState* states, int count);
FStateBlock GetOwnedStates(const PClassActor* cls);
void ClearOwnedStates();
