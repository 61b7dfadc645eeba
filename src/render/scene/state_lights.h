#pragma once
// Dynamic lights named by state lines. A state keeps in its Light field the
// start of its run of names in StateLights, ended by None; the scene
// renderer binds the names to light definitions once those are read.

#include "utility/name.h"
#include "utility/tarray.h"

struct FState;

// Entry 0 is unused, so that a Light of 0 means no lights.
extern TArray<FName> StateLights;

void AddStateLight(FState* state, const char* lname);
// The names attached to a state, in the order they were written.
TArray<FName> GetStateLightNames(const FState* state);
