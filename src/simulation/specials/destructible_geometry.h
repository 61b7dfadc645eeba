#pragma once
// Lines and sector planes with health that missiles can damage. Until the
// health groups exist no geometry is destructible, so nothing is ever hit.

#include "utility/name.h"

class AActor;
struct line_t;

// True when the missile damaged the line's health group.
bool P_ProjectileHitLinedef(AActor* missile, line_t* line);
// plane: 0 floor, 1 ceiling, -1 the plane found from the missile's position.
// True when the missile hit a destructible floor or ceiling.
bool P_ProjectileHitPlane(AActor* missile, int plane);

// Damages the destructible lines and planes within distance of the spot.
void P_GeometryRadiusAttack(AActor* spot, AActor* source, int damage, double distance, FName damagetype,
	double fulldamagedistance);

struct FLevelLocals;

// Groups the lines and sectors of the level that share health.
void P_InitHealthGroups(FLevelLocals* level);
