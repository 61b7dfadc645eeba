#pragma once
// What the thing, player and conversation specials do to actors with the
// actors' own code, which lies above the specials (actors call specials,
// not the other way round): damage, healing, removal, raising, noise,
// pickups, facing and the view's camera change. The actors fill the table
// at start-up (simulation/actors/special_actor_calls.cpp); until then these
// do nothing and report failure.

#include "utility/name.h"

class AActor;

struct FSpecialActorCalls
{
	int (*DamageMobj)(AActor* target, AActor* inflictor, AActor* source, int damage, FName type) = nullptr;
	// maximum 0: the actor's own.
	bool (*GiveBody)(AActor* actor, int amount, int maximum) = nullptr;
	void (*RemoveThing)(AActor* actor) = nullptr;
	bool (*ThingRaise)(AActor* thing, AActor* raiser, int flags) = nullptr;
	// maximumDistance 0: unlimited.
	void (*NoiseAlert)(AActor* emitter, AActor* target, bool splash, double maximumDistance) = nullptr;
	bool (*TryPickup)(AActor* item, AActor* toucher) = nullptr;
	void (*FaceTarget)(AActor* actor) = nullptr;
	// The camera changed: the view must not interpolate from the old one.
	void (*ClearPastViewer)(AActor* camera) = nullptr;
};
extern FSpecialActorCalls SpecialActorCalls;
