#pragma once
// What a move, a collision, a trace, a bounce, a crush or a bot does when it
// meets something, through the folders above movement: the actors' damage,
// poison, healing, pickups, friendship, missile damage, blood and missile
// impacts, and the specials' line activations and thing specials. Movement
// is the lowest folder of the world's behaviour; the actors and the
// specials include it, so it reaches up through this table, which each of
// them fills at start-up with its functions themselves (InstallActorHooks,
// simulation/actors/hook_fills.cpp; InstallSpecialsHooks,
// simulation/specials/hook_fills.cpp): a signature that changes there stops
// compiling there. A direct call is not to be had: the actors and the
// specials include movement, which may not include them back, and a program
// of movement's own links neither. The program links all three, so every
// entry is filled before the first tic.

#include "utility/name.h"
#include "utility/vectors.h"

class AActor;
struct DVector3;
struct FLevelLocals;
struct line_t;

struct FContactCalls
{
	// The actors' (simulation/actors/interactions.h and the missiles').
	int (*DamageMobj)(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags,
		double angle) = nullptr;
	void (*PoisonMobj)(AActor* target, AActor* inflictor, AActor* source, int damage, int duration, int period,
		FName type) = nullptr;
	void (*TouchSpecialThing)(AActor* special, AActor* toucher) = nullptr;
	// max 0: the body's own maximum.
	bool (*GiveBody)(AActor* actor, int num, int max) = nullptr;
	// False when either is missing.
	bool (*IsFriend)(const AActor* self, const AActor* other) = nullptr;
	int (*GetMissileDamage)(AActor* missile, int mask, int add) = nullptr;
	void (*BloodSplatter)(const TVector3<double>& pos, AActor* bleeder, DAngle hitangle) = nullptr;
	void (*RipperBlood)(AActor* missile, AActor* bleeder) = nullptr;
	void (*ExplodeMissile)(AActor* missile, line_t* line, AActor* target, bool onsky, FName damageType) = nullptr;
	bool (*ProjectileHitLinedef)(AActor* missile, line_t* line) = nullptr;
	// The health an item of that maximum heals the actor up to.
	int (*GetRealMaxHealth)(AActor* actor, int max) = nullptr;

	// The specials' (simulation/specials/actions). pos null: the
	// activator's own position.
	bool (*ActivateLine)(line_t* line, AActor* activator, int side, int activationType, const DVector3* pos) = nullptr;
	bool (*TestActivateLine)(line_t* line, AActor* activator, int side, int activationType,
		const DVector3* pos) = nullptr;
	bool (*PredictLine)(line_t* line, AActor* actor, int side, int activationType) = nullptr;
	int (*ExecuteSpecial)(FLevelLocals* level, int special, line_t* line, AActor* activator, bool backSide, int arg0,
		int arg1, int arg2, int arg3, int arg4) = nullptr;
};
extern FContactCalls ContactCalls;
