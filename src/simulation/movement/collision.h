#pragma once
// The small rules that position checks and moves consult: the collision and
// line-crossing script hooks, passing through friendly players, whether a
// missile may hurt its victim and what it deals on contact, an actor's own
// special, floor and ceiling finding at a spot, teleport placement and the
// friction under an actor.

#include <cstdint>

#include "utility/vectors.h"

class AActor;
struct FCheckPosition;
struct FLevelLocals;
struct line_t;

// Compatibility bits these rules read (first and second word).
enum : uint32_t
{
	COMPATF_NO_PASSMOBJ = 0x10,
	COMPATF_MISSILECLIP = 0x80000,
	COMPATF_NOBLOCKFRIENDS = 0x4000000,
	COMPATF2_TELEPORT = 0x20,
	COMPATF2_PUSHWINDOW = 0x40,
	COMPATF2_RAILING = 0x400,
	COMPATF2_NOMBF21 = 0x4000,
};

// Level flag bits these rules read (first and second word).
enum : uint32_t
{
	LEVEL_MONSTERSTELEFRAG = 0x400,
	LEVEL_ACTOWNSPECIAL = 0x800,
	LEVEL2_MISSILESACTIVATEIMPACT = 0x10,
	// Set by level loading: a killed actor keeps its special.
	LEVEL2_KEEPDEATHSPECIAL = 0x800000,
};

// Bits of AActor::activationtype.
enum : int
{
	THINGSPEC_Default = 0,
	THINGSPEC_ThingActs = 1,
	THINGSPEC_ThingTargets = 2,
	THINGSPEC_TriggerTargets = 4,
	THINGSPEC_MonsterTrigger = 8,
	THINGSPEC_MissileTrigger = 16,
	THINGSPEC_ClearSpecial = 32,
	THINGSPEC_NoDeathSpecial = 64,
	THINGSPEC_TriggerActs = 128,
	THINGSPEC_Activate = 256,
	THINGSPEC_Deactivate = 512,
	THINGSPEC_Switch = 1024,
};

// Flags of the floor and ceiling search.
enum : int
{
	FFCF_ONLYSPAWNPOS = 0x1,
	FFCF_SAMESECTOR = 0x2,
	FFCF_NOFLOOR = 0x20,
	FFCF_NOCEILING = 0x40,
};

// The friction of a plain floor, its move factor, and the friction in the air
// of a flying actor.
constexpr double ORIG_FRICTION = 0.90625;
constexpr double ORIG_FRICTION_FACTOR = 0.03125;
constexpr double FRICTION_FLY = 0.91796875;

// The move factor on a floor of the given friction for an actor moving at
// speed: on slippery floors the push grows with speed so that an actor can
// still get going. The thresholds are strict.
inline double SpeedScaledMoveFactor(double movefactor, double friction, double speed)
{
	if (friction >= ORIG_FRICTION) return movefactor;
	if (speed > 0.91552734375) return movefactor * 8;
	if (speed > 0.457763671875) return movefactor * 4;
	if (speed > 0.2288818359375) return movefactor * 2;
	return movefactor;
}

// A floor's friction scaled by the actor's own Friction, kept within 0..1.
inline double ScaledFriction(double friction, double actorFriction)
{
	const double scaled = friction * actorFriction;
	return scaled < 0 ? 0 : scaled > 1 ? 1 : scaled;
}

bool P_CanCollideWith(AActor* tmthing, AActor* thing);
void P_CollidedWith(AActor* collider, AActor* collidee);
bool P_CanCrossLine(AActor* mo, line_t* line, const TVector3<double>& next);
bool ShouldPassThroughPlayer(AActor* self, AActor* other);
bool CanAttackHurt(AActor* victim, AActor* shooter);
void P_DoMissileDamage(AActor* missile, AActor* victim);
bool P_ActivateThingSpecial(AActor* thing, AActor* trigger, bool death = false);

void P_GetFloorCeilingZ(FCheckPosition& tm, int flags);
void P_FindFloorCeiling(AActor* actor, int flags = 0);
bool P_TeleportMove(AActor* thing, const TVector3<double>& pos, bool telefrag, bool modifyactor = true);
void P_PlayerStartStomp(AActor* actor, bool mononly = false);

double P_GetFriction(const AActor* mo, double* frictionfactor);
double P_GetMoveFactor(const AActor* mo, double* frictionp);
