#pragma once
// The flash that marks where something left or arrived by teleport.

#include "utility/vectors.h"

class AActor;

// Spawns the actor's fog class for leaving (beforeTele) or arriving at pos;
// with setTarget the fog's target is the actor. Null when the class has no
// fog of that kind.
AActor* P_SpawnTeleportFog(AActor* mobj, const TVector3<double>& pos, bool beforeTele, bool setTarget);
