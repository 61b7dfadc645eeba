// The actors' functions the specials call through their table: the specials
// sit below the actors and do not include them.

#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/specials/actor_calls.h"

namespace
{

const bool SpecialActorCallsFilled = [] {
	SpecialActorCalls.DamageMobj = P_DamageMobj;
	SpecialActorCalls.GiveBody = P_GiveBody;
	SpecialActorCalls.RemoveThing = P_RemoveThing;
	SpecialActorCalls.ThingRaise = P_Thing_Raise;
	SpecialActorCalls.NoiseAlert = P_NoiseAlert;
	SpecialActorCalls.TryPickup = CallTryPickup;
	SpecialActorCalls.FaceTarget = A_FaceTarget;
	SpecialActorCalls.ClearPastViewer = ClearPastViewer;
	return true;
}();

} // namespace
