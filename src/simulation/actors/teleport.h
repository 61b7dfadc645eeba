#pragma once
// Moving an actor to a new place in one step: the core every teleport goes
// through. The level's teleport starters (EV_Teleport and its family) and
// the TPF_ flags are declared with the level and defined in teleport.cpp.

#include "console/cvars.h"
#include "utility/vectors.h"

class AActor;


// Spawns the actor's fog class for leaving (beforeTele) or arriving at pos,
// raised by the game's fog height except for missiles; with setTarget the
// fog's target is the actor. Null when the class has no fog of that kind.
AActor* P_SpawnTeleportFog(AActor* mobj, const TVector3<double>& pos, bool beforeTele, bool setTarget);

// Moves thing to pos (a z of Z_ON_FLOOR: onto the floor there) facing angle
// (degrees); false when it does not fit or its class refuses.
bool P_Teleport(AActor* thing, TVector3<double> pos, double angle, int flags);

// Moves victim by the offset and turn that lead from source to dest; the
// floor flag puts it on the floor, else it keeps its height relative to
// source.
bool DoGroupForOne(AActor* victim, AActor* source, AActor* dest, bool floorz, bool fog);

EXTERN_CVAR(Bool, telezoom)
