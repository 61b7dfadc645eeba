#pragma once
// Bouncing off walls and actors and reflecting off reflective actors.

#include "utility/vectors.h"

class AActor;

// True when the actor bounced off the wall (or floor or ceiling) that
// refused its move, or ended there.
bool P_BounceWall(AActor* mo);
// True when the mover bounced off (or passed) blocking; ontop: it landed
// on blocking's top.
bool P_BounceActor(AActor* mo, AActor* blocking, bool ontop);
// True when the missile reflected off blocking.
bool P_ReflectOffActor(AActor* mo, AActor* blocking);
