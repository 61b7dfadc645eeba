#pragma once
// The value and pointer natives of actors: health, count flags, species,
// teleport fogs, chase thresholds and the rearranging and transfer of
// actor pointers.

#include "objects/class_registry.h"
#include "world/states.h"
#include "utility/name.h"

class AActor;

void A_SetHealth(AActor* self, int health, int selector);
void A_ResetHealth(AActor* self, int selector);
// -1 leaves a flag as it is; any other non-zero value sets it.
void A_ChangeCountFlags(AActor* self, int kill, int item, int secret);
void A_SetSpecies(AActor* self, FName species, int selector);
void A_SetTeleFog(AActor* self, PClassActor* source, PClassActor* destination);
void A_SwapTeleFog(AActor* self);
void A_SetChaseThreshold(AActor* self, int threshold, bool setDefault, int selector);

void A_RearrangePointers(AActor* self, int newTarget, int newMaster, int newTracer, int flags);
void A_TransferPointer(AActor* self, int source, int recipient, int sourceField, int recipientField, int flags);
void A_CopyFriendliness(AActor* self, int selector);
