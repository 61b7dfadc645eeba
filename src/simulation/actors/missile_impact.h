#pragma once
// What happens to a projectile when its flight ends or changes, and the
// per-actor routines the movement code calls around landing: fake-floor
// triggers, the floor splash and the nightmare respawn. These are plain for
// now (a missile that hits something is removed, nothing splashes); the
// missile code grows them in place.

#include "utility/name.h"

class AActor;
struct line_t;

// Ends a missile's flight at line (may be null) or the actor hit (may be null).
void P_ExplodeMissile(AActor* missile, line_t* line, AActor* target, bool onsky = false, FName damageType = NAME_None);
// True when the actor hit a liquid or splashing surface.
bool P_HitFloor(AActor* thing);
// Runs the sector actions of a fake floor whose surface the actor's feet or
// eyes crossed since oldz.
void P_CheckFakeFloorTriggers(AActor* mo, double oldz, bool oldzHasViewheight = false);
// Brings a dead monster back at its spawn point (nightmare skill).
void P_NightmareRespawn(AActor* mobj);
