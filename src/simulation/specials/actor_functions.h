#pragma once
// The actors' own functions that the thing, player and conversation specials
// call: damage, healing, removal, raising, noise, pickups, facing and the
// view's camera change. They live in simulation/actors, of the specials' own
// sub-layer, whose code includes the specials' headers; so that the two
// folders do not include each other both ways, the specials declare here the
// few they use. The declarations repeat the actors' own without their default
// arguments, which may be given only once where both are seen.

#include "utility/name.h"

class AActor;

int P_DamageMobj(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags, double angle);
// max 0: the actor's own maximum.
bool P_GiveBody(AActor* actor, int num, int max);
void P_RemoveThing(AActor* actor);
bool P_Thing_Raise(AActor* thing, AActor* raiser, int flags);
// maxdist 0: unlimited.
void P_NoiseAlert(AActor* emitter, AActor* target, bool splash, double maxdist);
bool CallTryPickup(AActor* item, AActor* toucher, AActor** toucherOut);
void A_FaceTarget(AActor* self);
// The camera changed: the view must not interpolate from the old one.
void ClearPastViewer(AActor* camera);
