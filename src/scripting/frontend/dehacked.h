#pragma once
// States that DeHackEd patches add beyond the actor classes' blocks, found
// by their DeHackEd number.

struct FState;

// Null when no state has that number.
FState* FindDehExtraState(int number);
void SetDehExtraState(int number, FState* state);
void ClearDehExtraStates();
