// The nightmare skill's respawn: a dead monster comes back as a new actor
// at its map spot, in a teleport flash, when the spot is free.

#include <algorithm>

#include "level/level_locals.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/teleport.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"

namespace
{

// The map thing's dormant bit, which a respawned monster loses.
constexpr uint32_t MTF_DORMANT = 0x10;
// Floor and ceiling found again from the spawn position, in the same sector,
// with the slabs.
constexpr int RespawnFloorFlags = 14;

} // namespace

void P_NightmareRespawn(AActor* mobj)
{
	mobj->skillrespawncount++;
	PClassActor* type = mobj->GetClass();
	const AActor* defaults = GetDefaultByType(type);
	double z;
	if (defaults->flags & MF_SPAWNCEILING)
	{
		z = Z_ON_CEILING;
	}
	else if (defaults->flags2 & MF2_SPAWNFLOAT)
	{
		z = Z_FLOAT_RANDOM;
	}
	else
	{
		z = Z_ON_FLOOR;
	}
	AActor* mo = AActor::StaticSpawn(mobj->Level, type, TVector3<double>(mobj->SpawnPoint.X, mobj->SpawnPoint.Y, z),
		NO_REPLACE, true);
	if (mo == nullptr || (mo->Flags & FlagDestroyed))
	{
		return;
	}
	mo->health = mobj->SpawnHealth();

	auto keepOnFloor = [mo] {
		mo->pos.Z = std::max(mo->floorz, std::min(mo->pos.Z, mo->ceilingz - mo->Height));
	};
	if (z == Z_ON_FLOOR)
	{
		mo->pos.Z += mobj->SpawnPoint.Z;
		keepOnFloor();
	}
	else if (z == Z_ON_CEILING)
	{
		mo->pos.Z -= mobj->SpawnPoint.Z;
	}
	P_FindFloorCeiling(mo, RespawnFloorFlags);
	if (z == Z_ON_FLOOR)
	{
		keepOnFloor();
	}

	if (!P_CheckPosition(mo, DVector2(mo->pos.X, mo->pos.Y), true))
	{
		mo->ClearCounters();
		mo->Destroy();
		return;
	}
	mo->SpawnPoint = mobj->SpawnPoint;
	mo->SpawnAngle = mobj->SpawnAngle;
	mo->SpawnFlags = mobj->SpawnFlags & ~MTF_DORMANT;
	mo->Angles.Yaw = DAngle::fromDeg(double(mobj->SpawnAngle));
	mo->HandleSpawnFlags();
	mo->reactiontime = 18;
	mo->CopyFriendliness(mobj, false, true);
	mo->Translation = mobj->Translation;
	mo->skillrespawncount = mobj->skillrespawncount;
	mo->Prev.Z = mo->pos.Z;

	P_SpawnTeleportFog(mobj, mobj->pos, true, true);
	P_SpawnTeleportFog(mobj, TVector3<double>(mobj->SpawnPoint.X, mobj->SpawnPoint.Y, mo->pos.Z), false, true);
	mobj->Destroy();
}
