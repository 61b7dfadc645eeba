// The natives named after the actor's own operations: its start in the
// world, its activation, its fall and its first state. Each runs the engine's
// own rule, never the class's script override, so that overrides reach it as
// their super.

#include "scripting/vm/natives.h"
#include "simulation/movement/fake_floor_triggers.h"
#include "world/actor.h"

VELMOR_NATIVE(AActor, BeginPlay)
{
	VELMOR_NATIVE_SELF(AActor);
	self->BeginPlay();
	return 0;
}

VELMOR_NATIVE(AActor, Activate)
{
	VELMOR_NATIVE_SELF(AActor);
	self->Activate(paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr);
	return 0;
}

VELMOR_NATIVE(AActor, Deactivate)
{
	VELMOR_NATIVE_SELF(AActor);
	self->Deactivate(paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr);
	return 0;
}

VELMOR_NATIVE(AActor, FallAndSink)
{
	VELMOR_NATIVE_SELF(AActor);
	self->FallAndSink(paramCount > 1 ? param[1].f : 0, paramCount > 2 ? param[2].f : 0);
	return 0;
}

VELMOR_NATIVE(AActor, HandleSpawnFlags)
{
	VELMOR_NATIVE_SELF(AActor);
	self->HandleSpawnFlags();
	return 0;
}

// False when the actor is gone or did not survive the state it was sent to.
VELMOR_NATIVE(AActor, CheckNoDelay)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->CheckNoDelay());
}

VELMOR_NATIVE(AActor, CheckFakeFloorTriggers)
{
	VELMOR_NATIVE_SELF(AActor);
	P_CheckFakeFloorTriggers(self, paramCount > 1 ? param[1].f : 0, paramCount > 2 && param[2].i != 0);
	return 0;
}
