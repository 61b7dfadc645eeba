// The actors' functions movement calls through its table: movement sits
// below the actors and does not include them.

#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_geometry.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/movement/contact_calls.h"

namespace
{

const bool MovementActorCallsFilled = [] {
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
	return true;
}();

} // namespace
