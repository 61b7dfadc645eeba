#include "simulation/actors/interactions.h"

#include "console/cvars.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/actor_hooks.h"
#include "utility/random.h"

EXTERN_CVAR(Int, deathmatch)

static FRandom pr_missiledamage("MissileDamage");

namespace
{

int PlainDamageMobj(AActor* target, AActor*, AActor*, int damage, FName, int)
{
	if (target == nullptr)
	{
		return 0;
	}
	target->health -= damage;
	return damage;
}

void PlainPoisonMobj(AActor* target, AActor*, AActor*, int damage, int duration, int period, FName type)
{
	if (target == nullptr)
	{
		return;
	}
	target->PoisonDamageReceived = damage;
	target->PoisonDurationReceived = duration;
	target->PoisonPeriodReceived = period;
	target->PoisonDamageTypeReceived = type;
}

void PlainTouchSpecialThing(AActor* special, AActor* toucher)
{
	static FActorHook touch("Touch");
	VMValue argument(static_cast<DObject*>(toucher));
	touch.Call(special, &argument, 1, nullptr, 0);
}

bool PlainGiveBody(AActor* actor, int num, int)
{
	// Actors without a player heal up to their spawn health, whatever the
	// caller's maximum.
	if (actor->health < 1)
	{
		return false;
	}
	num = num < -65536 ? -65536 : num > 65536 ? 65536 : num;
	const int most = actor->SpawnHealth();
	if (num < 0)
	{
		const int wanted = -(num * most) / 100;
		if (actor->health >= wanted)
		{
			return false;
		}
		actor->health = wanted;
		return true;
	}
	if (actor->health >= most)
	{
		return false;
	}
	actor->health = actor->health + num < most ? actor->health + num : most;
	return true;
}

// Friends stand on the players' side together; in deathmatch only the
// friends of the same player are friends of each other.
bool PlainIsFriend(const AActor* self, const AActor* other)
{
	if (self == nullptr || other == nullptr || !(self->flags & MF_FRIENDLY) || !(other->flags & MF_FRIENDLY))
	{
		return false;
	}
	return !deathmatch || self->FriendPlayer == other->FriendPlayer;
}

bool PlainIsHostile(const AActor* self, const AActor* other)
{
	return ((self->flags ^ other->flags) & MF_FRIENDLY) != 0;
}

FName PlainGetSpecies(AActor* self)
{
	return self->GetClass()->ClassName;
}

int PlainSpecialMissileHit(AActor*, AActor*)
{
	return -1;
}

void PlainPlayPushSound(AActor*)
{
}

void PlainCheckSectorTransition(AActor* actor, sector_t* oldsector)
{
	actor->CheckSectorTransition(oldsector);
}


int PlainMissileDamage(AActor* missile, int mask, int add);

} // namespace

FActorInteractions DefaultActorInteractions()
{
	return { PlainDamageMobj, PlainPoisonMobj, PlainTouchSpecialThing, PlainGiveBody, PlainIsFriend, PlainIsHostile,
		PlainGetSpecies, PlainSpecialMissileHit, PlainPlayPushSound, PlainMissileDamage, PlainCheckSectorTransition };
}

FActorInteractions ActorInteractions = DefaultActorInteractions();

int P_DamageMobj(AActor* target, AActor* inflictor, AActor* source, int damage, FName mod, int flags)
{
	return ActorInteractions.DamageMobj(target, inflictor, source, damage, mod, flags);
}

void P_PoisonMobj(AActor* target, AActor* inflictor, AActor* source, int damage, int duration, int period, FName type)
{
	ActorInteractions.PoisonMobj(target, inflictor, source, damage, duration, period, type);
}

void P_TouchSpecialThing(AActor* special, AActor* toucher)
{
	ActorInteractions.TouchSpecialThing(special, toucher);
}

bool P_GiveBody(AActor* actor, int num, int max)
{
	return ActorInteractions.GiveBody(actor, num, max);
}

bool IsFriend(const AActor* self, const AActor* other)
{
	return ActorInteractions.IsFriend(self, other);
}

bool IsHostile(const AActor* self, const AActor* other)
{
	return ActorInteractions.IsHostile(self, other);
}

FName GetSpecies(AActor* self)
{
	return ActorInteractions.GetSpecies(self);
}

int GetMissileDamage(AActor* missile, int mask, int add)
{
	return ActorInteractions.GetMissileDamage(missile, mask, add);
}

namespace
{

int PlainMissileDamage(AActor* missile, int mask, int add)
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

} // namespace
