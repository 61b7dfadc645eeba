#pragma once
// What happens to a projectile when its flight ends or changes (explosion,
// seeking), and the per-actor routines the movement code calls around
// landing: the floor splash and the nightmare respawn (the fake-floor
// triggers are simulation/movement/fake_floor_triggers.h, which the sector
// changes call too).
// The plane bounce, the bounce sound and the seek test are methods of the
// actor (world/actor.h) defined beside them.

#include "console/cvars.h"
#include "utility/name.h"
#include "utility/vectors.h"

class AActor;
struct line_t;

// Ends a missile's flight at line (may be null) or the actor hit (may be null).
void P_ExplodeMissile(AActor* missile, line_t* line, AActor* target, bool onsky = false, FName damageType = NAME_None);
// True when the actor hit a liquid or splashing surface.
bool P_HitFloor(AActor* thing);
// Turns the missile toward its tracer by at most turnMax once the angle
// left exceeds thresh (degrees); false when it has nothing to seek.
bool P_SeekerMissile(AActor* missile, double thresh, double turnMax, bool precise = false, bool usecurspeed = false);
// Brings a dead monster back at its spawn point (nightmare skill).
void P_NightmareRespawn(AActor* mobj);

EXTERN_CVAR(Bool, cl_missiledecals)
EXTERN_CVAR(Bool, addrocketexplosion)
