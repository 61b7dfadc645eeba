// The natives that read or set an actor's own fields and nothing else:
// height changes without a move, the camera height, the kill count rule and
// the spawn health. Plain methods: self first, then the arguments in
// declaration order.

#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

double FieldFloatArgument(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

// The camera height an actor has when its class sets none.
constexpr double UnsetCameraHeight = -2147483648.0;

}

// Without moving, the previous z follows, so the change shows at once
// instead of being interpolated.
VELMOR_NATIVE(AActor, AddZ)
{
	VELMOR_NATIVE_SELF(AActor);
	self->pos.Z += FieldFloatArgument(param, paramCount, 1, 0);
	if (paramCount < 3 || param[2].i == 0)
	{
		self->Prev.Z = self->pos.Z;
	}
	return 0;
}

VELMOR_NATIVE(AActor, SetZ)
{
	VELMOR_NATIVE_SELF(AActor);
	self->pos.Z = FieldFloatArgument(param, paramCount, 1, self->pos.Z);
	return 0;
}

// The actor is not relinked: callers that move it across lines relink it
// themselves.
VELMOR_NATIVE(AActor, SetXYZ)
{
	VELMOR_NATIVE_SELF(AActor);
	self->pos = TVector3<double>(FieldFloatArgument(param, paramCount, 1, self->pos.X),
		FieldFloatArgument(param, paramCount, 2, self->pos.Y), FieldFloatArgument(param, paramCount, 3, self->pos.Z));
	return 0;
}

VELMOR_NATIVE(AActor, GetCameraHeight)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnFloat(ret, returnCount,
		self->CameraHeight == UnsetCameraHeight ? self->Height / 2 : self->CameraHeight);
}

VELMOR_NATIVE(AActor, CountsAsKill)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, (self->flags & MF_COUNTKILL) && !(self->flags & MF_FRIENDLY));
}

VELMOR_NATIVE(AActor, SpawnHealth)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->SpawnHealth());
}
