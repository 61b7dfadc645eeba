#pragma once
// 3D floors as movement meets them: the checks that tell whether an actor
// touches one, and the openings they leave on a line. The slab records are
// the level's (level/extra_floors.h).

#include "level/extra_floors.h"
#include "level/level_locals.h"

class AActor;
struct FLineOpening;

bool P_CheckFor3DFloorHit(AActor* actor, double z, bool trigger);
bool P_CheckFor3DCeilingHit(AActor* actor, double z, bool trigger);

