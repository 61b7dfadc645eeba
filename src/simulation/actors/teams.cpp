// Teams, hostility and the damage an actor's kind changes.

#include "scripting/vm/value.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/actor_hooks.h"

int AActor::GetGibHealth() const
{
	static FActorHook hook("GetGibHealth");
	int result = 0;
	VMReturn ret(&result);
	// The hook reads the actor only; the call passes it as any hook's self.
	if (hook.Call(const_cast<AActor*>(this), nullptr, 0, &ret, 1))
	{
		return result;
	}
	return -SpawnHealth();
}
