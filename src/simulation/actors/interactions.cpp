#include "simulation/actors/interactions.h"

#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "simulation/actors/actor_helpers.h"
#include "simulation/actors/damage.h"
#include "utility/random.h"


static FRandom pr_missiledamage("MissileDamage");

int P_DamageMobj(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags, double angle)
{
	return DamageMobjByHook(target, inflictor, source, damage, mod, flags, angle);
}

void P_PoisonMobj(AActor* target, AActor* inflictor, AActor* source, int damage, int duration, int period, FName type)
{
	PoisonActor(target, inflictor, source, damage, duration, period, type);
}

void P_TouchSpecialThing(AActor* special, AActor* toucher)
{
	TouchSpecialThingCore(special, toucher);
}

bool P_GiveBody(AActor* actor, int num, int max)
{
	return GiveBodyRule(actor, num, max);
}

bool IsFriend(const AActor* self, const AActor* other)
{
	return self != nullptr && other != nullptr && self->IsFriend(other);
}

bool IsHostile(const AActor* self, const AActor* other)
{
	return self->IsHostile(other);
}

FName GetSpecies(AActor* self)
{
	return self->GetSpecies();
}

int GetMissileDamage(AActor* missile, int mask, int add)
{
	if (missile->Damage < 0)
	{
		// A formula's negative answer is kept: it heals the victim.
		if (missile->DamageFunc == nullptr)
		{
			return 0;
		}
		int result = 0;
		VMValue self(static_cast<DObject*>(missile));
		VMReturn ret(&result);
		VMCall(missile->DamageFunc, &self, 1, &ret, 1);
		return result;
	}
	if (mask == 0)
	{
		return add * missile->Damage;
	}
	return (add + (pr_missiledamage() & mask)) * missile->Damage;
}
