// Script natives of the actor's movement, water and portal crossing.

#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "simulation/actors/actor_movement.h"

VELMOR_NATIVE(AActor, CheckPortalTransition)
{
	VELMOR_NATIVE_SELF(AActor);
	self->CheckPortalTransition(paramCount > 1 ? param[1].i != 0 : true);
	return 0;
}

VELMOR_NATIVE(AActor, UpdateWaterLevel)
{
	VELMOR_NATIVE_SELF(AActor);
	self->UpdateWaterLevel(paramCount > 1 ? param[1].i != 0 : true);
	// Scripts written against the old return value test it; it never said
	// whether the actor entered water.
	return NativeReturnInt(ret, returnCount, 0);
}

VELMOR_NATIVE(AActor, AdjustFloorClip)
{
	VELMOR_NATIVE_SELF(AActor);
	self->AdjustFloorClip();
	return 0;
}

// Arguments: sector, position (three doubles), checkabove, alert, force,
// flags.
VELMOR_NATIVE(AActor, HitWater)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* sector = paramCount > 1 ? static_cast<sector_t*>(param[1].a) : nullptr;
	if (sector == nullptr) NullParam("\"sec\"");
	const TVector3<double> pos(paramCount > 2 ? param[2].f : 0, paramCount > 3 ? param[3].f : 0,
		paramCount > 4 ? param[4].f : 0);
	const bool checkabove = paramCount > 5 && param[5].i != 0;
	const bool alert = paramCount > 6 ? param[6].i != 0 : true;
	const bool force = paramCount > 7 && param[7].i != 0;
	const int flags = paramCount > 8 ? param[8].i : 0;
	return NativeReturnInt(ret, returnCount, P_HitWater(self, sector, pos, checkabove, alert, force, flags));
}
