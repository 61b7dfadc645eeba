#pragma once
// Missiles exploding against destructible geometry: the line they hit, the
// planes beside it, their 3D floor, or the floor or ceiling that stopped
// them, damaged by the missile's own damage.

class AActor;
struct line_t;

// True when the missile damaged the line, the planes beside it or its 3D floor.
bool P_ProjectileHitLinedef(AActor* missile, line_t* line);
// plane: 0 floor, 1 ceiling, -1 the plane that blocked the missile.
// True when the missile hit a destructible floor, ceiling or 3D floor.
bool P_ProjectileHitPlane(AActor* missile, int plane);
