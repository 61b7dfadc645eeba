#pragma once
// One actor's movement in a tic: horizontal steps through the position
// checker, gravity, landing and the ceiling, water and splashes, and the
// hooks a landing player runs.

#include "utility/name.h"
#include "utility/vectors.h"

class AActor;
struct player_t;
struct sector_t;

// Moves the actor horizontally for one tic with the floor scroll carry;
// returns the floorz it had before moving.
double P_MoveXY(AActor* mo, double scrollx, double scrolly);
// Moves the actor vertically for one tic; oldfloorz is the floor it stood on
// before the horizontal move.
void P_MoveZ(AActor* mo, double oldfloorz);

// Counts the horizontal moves of all actors; line pushers compare it to tell
// one push from the next.
extern int MovementPassCount;

// Flags of P_HitWater.
enum : int
{
	THW_SMALL = 0x1,
	THW_NOVEL = 0x2,
};
// The splash of thing reaching the surface at pos in sector; true when the
// terrain there is liquid.
bool P_HitWater(AActor* thing, sector_t* sec, const TVector3<double>& pos, bool checkabove = false, bool alert = true,
	bool force = false, int flags = 0);
// The terrain the actor stands on.
int P_GetThingFloorType(AActor* thing);

// The squat and grunt of a player landing hard, on the ground or on onmobj.
void PlayerLandingHooks(AActor* self, AActor* onmobj);
// How fast the view height returns to the pawn's own, per tic.
double ViewHeightDelta(const player_t* player);
// Whether the sector's special hurts the actor this tic.
bool TakesSectorDamage(AActor* actor, sector_t* sector);

// A double script variable of the actor's class, or fallback when the class
// declares none of that name.
double ActorScriptDouble(AActor* actor, FName name, double fallback);
