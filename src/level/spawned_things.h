#pragma once
// The things a map spawned, in map order, for the FraggleScript runtime: its
// scripts name map things by their number in this list.

class AActor;
struct FLevelLocals;

// Registers the actor (or null, which keeps the numbering) spawned for the
// next map thing of the level; a new level starts a new list.
void T_AddSpawnedThing(FLevelLocals* level, AActor* actor);
// The number of map things registered for the level; 0 for another level.
unsigned T_SpawnedThingCount(const FLevelLocals* level);
// The actor of map thing index; null when none was spawned for it, when it
// is gone, or when index is outside the list.
AActor* T_GetSpawnedThing(FLevelLocals* level, unsigned index);
void T_ClearSpawnedThings();
