// The parts of a player's thinking that the actor's movement calls.

#include "simulation/actors/actor.h"
#include "simulation/actors/actor_hooks.h"
#include "simulation/actors/player.h"

void P_FallingDamage(AActor*)
{
	// Players take falling damage only under the game settings that the
	// player's thinking reads; until it lands, landings hurt nobody.
}

void PlayIdle(AActor* actor)
{
	static FActorHook hook("PlayIdle", "PlayerPawn");
	hook.Call(actor, nullptr, 0, nullptr, 0);
}
