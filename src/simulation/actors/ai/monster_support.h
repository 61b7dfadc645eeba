#pragma once
// What the monster actions share about actors: friendship, distances and
// directions on the map, teams and walks of a thing-id chain.

#include <cmath>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"

// Game tics per second: delays in map arguments are given in seconds.
constexpr int TICRATE = 35;

// The team of a player's actor, or of a friend of a player; TEAM_NONE
// otherwise.
int ActorTeam(const AActor* actor);

inline double Distance2D(const AActor* a, const AActor* b)
{
	return TVector2<double>(b->pos.X - a->pos.X, b->pos.Y - a->pos.Y).Length();
}

inline DAngle AngleTo(const AActor* from, const AActor* to)
{
	return DAngle::fromRad(dm_atan2(to->pos.Y - from->pos.Y, to->pos.X - from->pos.X));
}

// The actors of the level's chain for tid after from (from the chain head
// when from is null); null at the chain's end.
AActor* NextWithTid(FLevelLocals* level, int tid, AActor* from);
// The first actor with the tid whose class is cls or derives from it; null
// for tid 0 or a null class.
AActor* FirstWithTidOfClass(FLevelLocals* level, int tid, PClass* cls);

// The actor class of that name, or null when there is none or it is not an
// actor class.
PClass* FindActorClass(const char* name);
