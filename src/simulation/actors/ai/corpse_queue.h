#pragma once
// The level's bounded queue of corpses, and the pickup message that items
// print when taken.

#include "console/cvars.h"
#include "utility/fstring.h"

class AActor;
class FSerializer;
struct FLevelLocals;

void A_QueueCorpse(AActor* self);
void A_DeQueueCorpse(AActor* self);
// Destroys the oldest queued corpses of the current level until at most
// size remain.
void TrimCorpseQueue(int size);
// The level's queue in a savegame, under "corpsequeue", oldest first.
void SerializeCorpseQueue(FSerializer& arc, FLevelLocals* level);
void PrintPickupMessage(bool localview, const FString& text);

EXTERN_CVAR(Int, sv_corpsequeuesize)
