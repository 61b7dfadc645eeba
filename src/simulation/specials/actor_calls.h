#pragma once
// What the thing, player and conversation specials, the earthquakes and the
// exit check do to actors through the actors' own functions: damage,
// healing, removal, raising, noise, pickups, items taken, facing and the
// camera change the view must not interpolate across. The actors sit above
// the specials in the world's behaviour and include them, so the specials
// reach up through this table, which simulation/actors fills at start-up
// (InstallActorHooks, simulation/actors/hook_fills.cpp) with the functions
// themselves: a signature that changes there stops compiling there. The
// program links the actors with the specials; an entry left empty (a test
// program of the specials' own) does nothing and answers no damage, no
// healing, no pickup.

#include "utility/name.h"

class AActor;

struct FSpecialActorCalls
{
	int (*DamageMobj)(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags,
		double angle) = nullptr;
	// max 0: the body's own maximum.
	bool (*GiveBody)(AActor* actor, int num, int max) = nullptr;
	void (*RemoveThing)(AActor* actor) = nullptr;
	bool (*ThingRaise)(AActor* thing, AActor* raiser, int flags) = nullptr;
	// maxdist 0: unlimited.
	void (*NoiseAlert)(AActor* emitter, AActor* target, bool splash, double maxdist) = nullptr;
	bool (*TryPickup)(AActor* item, AActor* toucher, AActor** toucherOut) = nullptr;
	// An owned item leaves its owner and the game as its class says.
	void (*DepleteOrDestroy)(AActor* item) = nullptr;
	void (*FaceTarget)(AActor* self) = nullptr;
	void (*ClearPastViewer)(AActor* camera) = nullptr;
};
extern FSpecialActorCalls SpecialActorCalls;

// Calls an entry; an empty one answers the zero of its result.
template <typename Result, typename... Parameters, typename... Arguments>
Result CallActors(Result (*entry)(Parameters...), Arguments... arguments)
{
	return entry != nullptr ? entry(arguments...) : Result();
}
