#pragma once
// The level's bounded queue of corpses, and the pickup message that items
// print when taken.

#include "utility/fstring.h"

class AActor;

void A_QueueCorpse(AActor* self);
void A_DeQueueCorpse(AActor* self);
// Destroys the oldest queued corpses of the current level until at most
// size remain.
void TrimCorpseQueue(int size);
void PrintPickupMessage(bool localview, const FString& text);
