#pragma once
// The attacks actor scripts make: projectiles, seeking, hitscan bullets,
// melee and combined attacks, railguns, the distance-and-dodge hitscan,
// explosion self-damage, refiring, recoil, bursting and debris.

#include "common/audio/sound/sound_engine.h"
#include "utility/name.h"

class AActor;
class PClass;
using PClassActor = PClass;
struct FState;

// Flags of A_Explode.
enum : int
{
	XF_HURTSOURCE = 1,
	XF_NOTMISSILE = 4,
	XF_EXPLICITDAMAGETYPE = 8,
	XF_NOSPLASH = 16,
	XF_THRUSTZ = 32,
	XF_THRUSTLESS = 64,
	XF_NOALLIES = 128,
	XF_CIRCULAR = 256,
};

// Flags of A_SpawnProjectile.
enum : int
{
	CMF_AIMMODE = 0x3,
	CMF_TRACKOWNER = 0x4,
	CMF_CHECKTARGETDEAD = 0x8,
	CMF_ABSOLUTEPITCH = 0x10,
	CMF_OFFSETPITCH = 0x20,
	CMF_SAVEPITCH = 0x40,
	CMF_ABSOLUTEANGLE = 0x80,
	CMF_BADPITCH = 0x100,
};

// Flags of A_SeekerMissile.
enum : int
{
	SMF_LOOK = 0x1,
	SMF_PRECISE = 0x2,
	SMF_CURSPEED = 0x4,
};

// Flags of A_CustomRailgun read by the attack itself.
enum : int
{
	CRF_EXPLICITANGLE = 0x4,
	CRF_AIMHEIGHT = 0x10,
};

// Flags of A_WolfAttack and A_RadiusDamageSelf.
enum : int
{
	WAF_NORANDOM = 0x1,
	WAF_USEPUFF = 0x2,
	RDSF_BFGDAMAGE = 0x1,
};

struct FCustomRailgun
{
	int damage = 0;
	int spawnofs_xy = 0;
	int color1 = 0;
	int color2 = 0;
	int flags = 0;
	int aim = 0;
	double maxdiff = 0;
	PClassActor* pufftype = nullptr;
	double spread_xy = 0;
	double spread_z = 0;
	double range = 0;
	int duration = 0;
	double sparsity = 1.0;
	double driftspeed = 1.0;
	PClassActor* spawnclass = nullptr;
	double spawnofs_z = 0;
	int SpiralOffset = 270;
	double veleffect = 0;
};

struct FWolfAttack
{
	int flags = 0;
	FSoundID sound;
	double snipe = 1.0;
	int maxdamage = 64;
	int blocksize = 128;
	int pointblank = 2;
	int longrange = 4;
	double runspeed = 160.0;
	PClassActor* pufftype = nullptr;
};

AActor* A_SpawnProjectile(AActor* self, PClassActor* missileType, double spawnHeight, double spawnOffsetXY,
	double angle, int flags, double pitch, int selector);
// The explosion of self; damage below 0 takes the class's own explosion.
// The number of actors hurt.
int A_Explode(AActor* self, int damage, int distance, int flags, bool alert, int fulldamagedistance, int nails,
	int naildamage, PClassActor* pufftype, FName damagetype);
void A_SeekerMissile(AActor* self, int threshold, int turnMax, int flags, int chance, int distance);
void A_BulletAttack(AActor* self);
void A_CustomMeleeAttack(AActor* self, int damage, FSoundID hitSound, FSoundID missSound, FName damageType, bool bleed);
void A_CustomComboAttack(AActor* self, PClassActor* missileType, double spawnHeight, int damage, FSoundID hitSound,
	FName damageType, bool bleed);
void A_CustomRailgun(AActor* self, const FCustomRailgun& rail);
void A_WolfAttack(AActor* self, const FWolfAttack& attack);
void A_RadiusDamageSelf(AActor* self, int damage, double distance, int flags, PClassActor* flashType);
// The state to stop firing with, or null to keep firing.
FState* A_MonsterRefire(AActor* self, int chance, FState* stopState);
void A_Recoil(AActor* self, double force);
// Destroys the actor after spawning its chunks.
void A_Burst(AActor* self, PClassActor* chunkType);
void A_SpawnDebris(AActor* self, PClassActor* debrisType, bool transferTranslation, double horizontalFactor,
	double verticalFactor);
