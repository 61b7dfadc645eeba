#pragma once
// The spawn numbers that map specials spawn by and the conversation numbers
// of Strife's dialogues, each naming an actor class. Filled after the actor
// definitions are loaded.

#include "world/states.h"
#include "utility/tarray.h"

extern TMap<int, PClassActor*> SpawnNumberMap;
extern TMap<int, PClassActor*> ConversationIDMap;
// Older names of the two tables, kept for the actor-class loader.
extern TMap<int, PClassActor*>& SpawnableThings;
extern TMap<int, PClassActor*>& StrifeTypes;

void ClearStrifeTypes();

// The class of a spawn number; a negative number is a negated name index,
// which names an actor class directly. Null when there is none.
PClassActor* P_GetSpawnableType(int spawnnum);
