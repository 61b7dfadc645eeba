#pragma once
// What a sector's own properties do to the actors inside it: damage over
// time, healing, hazards, deadly exits and secrets; scripted sector damage;
// the damage of a terrain; the special of the 3D floor an actor is in.

#include "console/cvars.h"
#include "utility/name.h"

class AActor;
class PClass;
using PClassActor = PClass;
struct F3DFloor;
struct FLevelLocals;
struct sector_t;

// The per-tic effects of sector (null: the actor's own) on actor; floor is
// the 3D floor the actor stands in, or null.
void ActorInSpecialSector(AActor* actor, sector_t* sector, F3DFloor* floor);
// The terrain's damage to an actor standing on it.
void ActorOnSpecialFlat(AActor* actor, int terrain);
// Both of the model sector of the first 3D floor the actor stands on (a
// solid one) or in (a liquid one), once a tic.
void P_ActorOnSpecial3DFloor(AActor* actor);

// A secret found by actor (null: by a script): counted for the player and
// the level, announced when the local player sees it. sectorIndex names the
// sector in the announcement; -1 for none.
void P_GiveSecret(FLevelLocals* level, AActor* actor, bool printMessage, bool playSound, int sectorIndex);

// Bits of P_SectorDamage's flags.
enum : int
{
	DAMAGE_PLAYERS = 1,
	DAMAGE_NONPLAYERS = 2,
	DAMAGE_IN_AIR = 4,
	DAMAGE_SUBCLASSES_PROTECT = 8,
	DAMAGE_NO_ARMOR = 16,
};

// amount damage of type to every actor in the sectors of tag (and in the 3D
// floors those sectors control); actors holding protectClass are spared.
void P_SectorDamage(FLevelLocals* level, int tag, int amount, FName type, PClassActor* protectClass, int flags);

EXTERN_CVAR(Bool, cl_showsecretmessage)
EXTERN_CVAR(Bool, showsecretsector)
