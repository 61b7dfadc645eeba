#pragma once
// The spawn numbers that map specials spawn by and the conversation numbers
// of Strife's dialogues, each naming an actor class. Filled after the actor
// definitions are loaded.

#include "simulation/actors/info.h"
#include "utility/tarray.h"

extern TMap<int, PClassActor*> SpawnableThings;
extern TMap<int, PClassActor*> StrifeTypes;

void ClearStrifeTypes();
