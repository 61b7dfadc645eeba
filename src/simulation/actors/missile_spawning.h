#pragma once
// Spawning projectiles: monster missiles aimed at a destination, missiles
// along an angle, sub-missiles, player missiles with autoaim, and the spawn
// check that moves a new missile out of its shooter and explodes, bounces or
// removes it when that first move fails. Null results mean that no missile is
// left for the caller.

#include "utility/vectors.h"

class AActor;
class PClass;
using PClassActor = PClass;
struct FLevelLocals;
struct FTranslatedLineTarget;

// Height above the shooter's origin at which monster missiles spawn.
constexpr double MISSILE_SPAWN_HEIGHT = 32;

// The missile's SeeSound, on itself, or with SPAWNSOUNDSOURCE on the
// spawner (at the missile's spot without one).
void P_PlaySpawnSound(AActor* missile, AActor* spawner);
// The class's speed, its "FastSpeed" when the skill has fast monsters and
// the class gives one; 0 for no class.
double GetDefaultSpeed(PClassActor* type);
// Moves the missile a little way along its velocity (at most maxdist) and
// explodes, bounces or removes it when that move fails; false then.
bool P_CheckMissileSpawn(AActor* missile, double maxdist);

AActor* P_SpawnMissileXYZ(const TVector3<double>& spawnPos, AActor* source, AActor* dest, PClassActor* type,
	bool checkspawn = true, AActor* owner = nullptr);
AActor* P_SpawnMissile(AActor* source, AActor* dest, PClassActor* type, AActor* owner = nullptr);
AActor* P_SpawnMissileZ(AActor* source, double z, AActor* dest, PClassActor* type);
// Returns the missile even when its spawn check consumed it.
AActor* P_OldSpawnMissile(AActor* source, AActor* owner, AActor* dest, PClassActor* type);
AActor* P_SpawnMissileZAimed(AActor* source, double z, AActor* dest, PClassActor* type);
AActor* P_SpawnMissileAngleZSpeed(AActor* source, double z, PClassActor* type, DAngle angle, double vz, double speed,
	AActor* owner = nullptr, bool checkspawn = true);
AActor* P_SpawnSubMissile(AActor* source, PClassActor* type, AActor* target);
// outMissile, when given, receives the missile at once and keeps it even
// when the spawn check consumes it.
AActor* P_SpawnPlayerMissile(AActor* source, double x, double y, double z, PClassActor* type, DAngle angle,
	FTranslatedLineTarget* pLineTarget = nullptr, AActor** outMissile = nullptr, bool nofreeaim = false,
	bool noautoaim = false, int aimflags = 0);

