// Fills the specials' table of calls into the actors' code.

#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/specials/actor_calls.h"

namespace
{
// Part of every program that has actors, tests included.
struct InstallSpecialActorCalls
{
	InstallSpecialActorCalls()
	{
		SpecialActorCalls.DamageMobj = [](AActor* target, AActor* inflictor, AActor* source, int damage, FName type) {
			return P_DamageMobj(target, inflictor, source, damage, type);
		};
		SpecialActorCalls.GiveBody = [](AActor* actor, int amount, int maximum) {
			return P_GiveBody(actor, amount, maximum);
		};
		SpecialActorCalls.RemoveThing = P_RemoveThing;
		SpecialActorCalls.ThingRaise = P_Thing_Raise;
		SpecialActorCalls.NoiseAlert = P_NoiseAlert;
		SpecialActorCalls.TryPickup = [](AActor* item, AActor* toucher) { return CallTryPickup(item, toucher); };
		SpecialActorCalls.FaceTarget = A_FaceTarget;
		SpecialActorCalls.ClearPastViewer = [](AActor* camera) {
			if (ActorNativeServices.ClearPastViewer != nullptr) ActorNativeServices.ClearPastViewer(camera);
		};
	}
} installSpecialActorCalls;
}
