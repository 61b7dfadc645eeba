#pragma once
// What one actor does to another when they meet: damage, healing, poison,
// pickups, friendship, the missile's damage roll and the blood of a hit.

#include "utility/name.h"
#include "utility/vectors.h"

class AActor;

// Damage flags passed with P_DamageMobj.
enum : int
{
	DMG_NO_ARMOR = 1,
	DMG_INFLICTOR_IS_PUFF = 2,
	DMG_THRUSTLESS = 4,
	DMG_FORCED = 8,

	// Armour and other absorbing inventory are skipped.
	DAMF_NOARMOR = 0x1,
	DAMF_NOTHRUST = 0x4,
	// Skips invulnerability, god modes, damage factors, protection and the
	// buddha rules.
	DAMF_FORCED = 0x8,
	DAMF_NOFACTOR = 0x10,
	// The attack came from a player's weapon.
	DAMF_PLAYERATTACK = 0x20,
	DAMF_FOILINVUL = 0x40,
	DAMF_FOILBUDDHA = 0x80,
	DAMF_NOPROTECT = 0x100,
	DAMF_NOPAIN = 0x400,
	DAMF_NOENHANCE = 0x1000,
};

// A telefrag's damage: more than any actor's health.
constexpr int TELEFRAG_DAMAGE = 1000000;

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
