// How a killed actor becomes a corpse.

#include "scripting/vm/value.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/actor_hooks.h"
#include "simulation/actors/state_labels.h"

void AActor::CallDie(AActor* source, AActor* inflictor, int dmgflags, FName meansOfDeath)
{
	static FActorHook hook("Die");
	VMValue arguments[] = { VMValue(static_cast<DObject*>(source)), VMValue(static_cast<DObject*>(inflictor)),
		VMValue(dmgflags), VMValue(int(meansOfDeath.GetIndex())) };
	if (!hook.Call(this, arguments, 4, nullptr, 0))
	{
		Die(source, inflictor, dmgflags, meansOfDeath);
	}
}

void AActor::Die(AActor* source, AActor* inflictor, int dmgflags, FName meansOfDeath)
{
	// The plain death: marked dead and into the death animation. Kill
	// counts, obituaries and the choice among death states come with the
	// damage code.
	flags6 |= MF6_KILLED;
	if (FState* death = FindState(GetClass(), NAME_Death))
	{
		SetState(death);
	}
}
