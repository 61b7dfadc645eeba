#pragma once
// What one actor does to another when they meet: damage, healing, poison,
// pickups, friendship, the missile's damage roll and the blood of a hit.

#include "utility/name.h"
#include "utility/vectors.h"
#include "world/damage_flags.h"

class AActor;

// Hurts target, through its class's "DamageMobj" when a script overrides
// it; answers the damage dealt. The hit's angle steers the kickback.
int P_DamageMobj(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags = 0,
	double angle = 0);
void P_PoisonMobj(AActor* target, AActor* inflictor, AActor* source, int damage, int duration, int period, FName type);
void P_TouchSpecialThing(AActor* special, AActor* toucher);
bool P_GiveBody(AActor* actor, int num, int max = 0);
bool IsFriend(const AActor* self, const AActor* other);
bool IsHostile(const AActor* self, const AActor* other);
FName GetSpecies(AActor* self);

// The damage a missile deals on contact: its damage formula when Damage is
// negative, else Damage times (add + a "MissileDamage" draw masked by mask),
// or add × Damage when mask is 0.
int GetMissileDamage(AActor* missile, int mask, int add);

// Blood of a hit actor (simulation/actors/blood.cpp): the blood class comes
// from the bleeder's "GetBloodType", particles follow cl_bloodtype. The
// blood actor, or null without a blood class.
AActor* P_SpawnBlood(const TVector3<double>& pos, DAngle direction, int damage, AActor* bleeder);
// The splatter of a missile hit and of an axe blow, around the hit angle.
void P_BloodSplatter(const TVector3<double>& pos, AActor* bleeder, DAngle hitangle);
void P_BloodSplatter2(const TVector3<double>& pos, AActor* bleeder, DAngle hitangle);
// What a ripping missile draws from what it passes through.
void P_RipperBlood(AActor* missile, AActor* bleeder);
