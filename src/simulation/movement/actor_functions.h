#pragma once
// The actors' own functions that movement calls: for an actor standing on or
// in a 3D floor, its model sector's special (damage, healing, secrets, exits)
// and its terrain's damage; for the bots, the health an item heals up to.
// They live in simulation/actors, of movement's own sub-layer, whose code
// includes movement's headers; so that the two folders do not include each
// other both ways, movement declares here the few it uses.

class AActor;
struct F3DFloor;
struct sector_t;

// The per-tic effects of sector (null: the actor's own) on actor; floor is
// the 3D floor the actor stands in, or null.
void ActorInSpecialSector(AActor* actor, sector_t* sector, F3DFloor* floor);
// The terrain's damage to an actor standing on it.
void ActorOnSpecialFlat(AActor* actor, int terrain);
// The health a body heals up to for an item of that maximum (0: the body's
// own).
int P_GetRealMaxHealth(AActor* actor, int max);
