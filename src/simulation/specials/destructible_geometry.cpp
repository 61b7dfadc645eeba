#include "simulation/specials/destructible_geometry.h"

bool P_ProjectileHitLinedef(AActor*, line_t*)
{
	return false;
}

bool P_ProjectileHitPlane(AActor*, int)
{
	return false;
}

void P_GeometryRadiusAttack(AActor*, AActor*, int, double, FName, double)
{
}

void P_InitHealthGroups(FLevelLocals*)
{
}
