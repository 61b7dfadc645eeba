#pragma once
// The things a map spawned, in map order, for the FraggleScript runtime: its
// scripts name map things by their number in this list.

#include "utility/tarray.h"

class AActor;
struct FLevelLocals;

// Registers the actor (or null, which keeps the numbering) spawned for the
// next map thing of the level; a new level starts a new list.
void T_AddSpawnedThing(FLevelLocals* level, AActor* actor);
// The list of the level; empty for any other level. Destroyed things read as
// null once the collector has run.
const TArray<AActor*>& T_SpawnedThings(const FLevelLocals* level);
void T_ClearSpawnedThings();
