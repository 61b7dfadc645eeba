#include "simulation/actors/teleport_fog.h"

#include "world/actor.h"

AActor* P_SpawnTeleportFog(AActor* mobj, const TVector3<double>& pos, bool beforeTele, bool setTarget)
{
	PClassActor* fogType = beforeTele ? mobj->TeleFogSourceType : mobj->TeleFogDestType;
	if (fogType == nullptr)
	{
		return nullptr;
	}
	AActor* fog = AActor::StaticSpawn(mobj->Level, fogType, pos, ALLOW_REPLACE);
	if (fog != nullptr && setTarget)
	{
		fog->target = mobj;
	}
	return fog;
}
