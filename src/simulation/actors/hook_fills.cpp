#include "simulation/actors/hook_fills.h"

#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_geometry.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/movement/contact_calls.h"
#include "simulation/specials/actor_calls.h"

void InstallActorHooks()
{
	// Movement sits below the actors and does not include them.
	ContactCalls.DamageMobj = P_DamageMobj;
	ContactCalls.PoisonMobj = P_PoisonMobj;
	ContactCalls.TouchSpecialThing = P_TouchSpecialThing;
	ContactCalls.GiveBody = P_GiveBody;
	ContactCalls.IsFriend = IsFriend;
	ContactCalls.GetMissileDamage = GetMissileDamage;
	ContactCalls.BloodSplatter = P_BloodSplatter;
	ContactCalls.RipperBlood = P_RipperBlood;
	ContactCalls.ExplodeMissile = P_ExplodeMissile;
	ContactCalls.ProjectileHitLinedef = P_ProjectileHitLinedef;
	ContactCalls.GetRealMaxHealth = P_GetRealMaxHealth;
	// Nor do the specials.
	SpecialActorCalls.DamageMobj = P_DamageMobj;
	SpecialActorCalls.GiveBody = P_GiveBody;
	SpecialActorCalls.RemoveThing = P_RemoveThing;
	SpecialActorCalls.ThingRaise = P_Thing_Raise;
	SpecialActorCalls.NoiseAlert = P_NoiseAlert;
	SpecialActorCalls.TryPickup = CallTryPickup;
	SpecialActorCalls.DepleteOrDestroy = DepleteOrDestroy;
	SpecialActorCalls.FaceTarget = A_FaceTarget;
	SpecialActorCalls.ClearPastViewer = ClearPastViewer;
}
