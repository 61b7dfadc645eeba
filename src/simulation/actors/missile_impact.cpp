#include "simulation/actors/missile_impact.h"

#include "scripting/vm/value.h"
#include "world/actor.h"
#include "simulation/actors/actor_hooks.h"

void P_ExplodeMissile(AActor* missile, line_t* line, AActor* target, bool onsky, FName damageType)
{
	// Without explosion states and decals yet, an ended flight removes the
	// missile so that it never flies through what it hit. It stops and stops
	// being a missile first, as every explosion does, which tells an
	// explosion from a missile removed without one (into the sky).
	if (missile != nullptr && !(missile->Flags & FlagDestroyed))
	{
		missile->Vel.Zero();
		missile->effects = 0;
		missile->flags &= ~(MF_SHOOTABLE | MF_MISSILE);
		missile->Destroy();
	}
}

bool P_HitFloor(AActor* thing)
{
	return false;
}

void P_CheckFakeFloorTriggers(AActor* mo, double oldz, bool oldzHasViewheight)
{
}

void P_NightmareRespawn(AActor* mobj)
{
}

bool AActor::FloorBounceMissile(secplane_t& plane, bool is3DFloor)
{
	// No plane bounces anything until the bounce rules are in.
	return false;
}

int AActor::SpecialBounceHit(AActor* bounceMobj, line_t* line, secplane_t* plane, bool is3DFloor)
{
	static FActorHook hook("SpecialBounceHit");
	int result = -1;
	VMValue arguments[] = { VMValue(static_cast<DObject*>(bounceMobj)), VMValue(static_cast<void*>(line)),
		VMValue(static_cast<void*>(plane)), VMValue(int(is3DFloor)) };
	VMReturn ret(&result);
	if (!hook.Call(this, arguments, 4, &ret, 1))
	{
		return -1;
	}
	return result;
}

void AActor::PlayBounceSound(bool onfloor, double volume)
{
}
