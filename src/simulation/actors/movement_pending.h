#pragma once
// Sliding and bouncing until the movement code provides them: a refused
// move neither slides nor bounces, and floors are walked as if flat.

#include "level/mapload/map_records.h"

class AActor;

inline bool P_BounceWall(AActor*)
{
	return false;
}

inline bool P_BounceActor(AActor*, AActor*, bool)
{
	return false;
}

inline bool P_ReflectOffActor(AActor*, AActor*)
{
	return false;
}

#include "simulation/actors/actor.h"

inline void P_SlideMove(AActor* mo, const DVector2&, int)
{
	mo->Vel.X = mo->Vel.Y = 0;
}

inline const secplane_t* P_CheckSlopeWalk(AActor*, DVector2&)
{
	return nullptr;
}
