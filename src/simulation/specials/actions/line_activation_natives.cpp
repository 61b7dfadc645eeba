// Scripts activating a line as if an actor had crossed, used or shot it.

#include "level/level_locals.h"
#include "scripting/vm/natives.h"
#include "simulation/specials/actions/line_activation.h"
#include "world/actor.h"

VELMOR_NATIVE(_Line, Activate)
{
	VELMOR_NATIVE_SELF(line_t);
	auto* activator = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	const int side = paramCount > 2 ? param[2].i : 0;
	const int type = paramCount > 3 ? param[3].i : 0;
	return NativeReturnInt(ret, returnCount, P_ActivateLine(self, activator, side, type));
}

VELMOR_NATIVE(_Line, RemoteActivate)
{
	VELMOR_NATIVE_SELF(line_t);
	auto* activator = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	const int side = paramCount > 2 ? param[2].i : 0;
	const int type = paramCount > 3 ? param[3].i : 0;
	const DVector3 pos = paramCount > 6 ? DVector3(param[4].f, param[5].f, param[6].f) : DVector3(0, 0, 0);
	return NativeReturnInt(ret, returnCount, P_ActivateLine(self, activator, side, type, &pos));
}
