// What scripts reach of moving, sliding and bouncing.

#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "simulation/movement/bounce.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/try_move.h"

namespace
{

int TryMoveDirect(AActor* self, double x, double y, int dropoff, int missilecheck, FCheckPosition* tm)
{
	if (tm == nullptr)
	{
		return P_TryMove(self, { x, y }, dropoff, nullptr, missilecheck != 0);
	}
	return P_TryMove(self, { x, y }, dropoff, nullptr, *tm, missilecheck != 0);
}

int CheckMoveDirect(AActor* self, double x, double y, int flags, FCheckPosition* tm)
{
	if (tm == nullptr)
	{
		return P_CheckMove(self, { x, y }, flags);
	}
	return P_CheckMove(self, { x, y }, *tm, flags);
}

// A line given by the script stands in for the blocking line during the
// bounce only; the actor's own blocking line is back afterwards either way.
int BounceWallDirect(AActor* self, line_t* line)
{
	line_t* const blocking = self->BlockingLine;
	if (line != nullptr)
	{
		self->BlockingLine = line;
	}
	const bool bounced = P_BounceWall(self);
	self->BlockingLine = blocking;
	return bounced;
}

int BounceActorDirect(AActor* self, AActor* blocking, int ontop)
{
	return P_BounceActor(self, blocking, ontop != 0);
}

int ReflectOffActorDirect(AActor* self, AActor* blocking)
{
	if (blocking == nullptr) NullParam("\"blocking\"");
	return P_ReflectOffActor(self, blocking);
}

} // namespace

VELMOR_NATIVE_DIRECT(AActor, TryMove, TryMoveDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		TryMoveDirect(self, param[1].f, param[2].f, param[3].i, paramCount > 4 ? param[4].i : 0,
			paramCount > 5 ? static_cast<FCheckPosition*>(param[5].a) : nullptr));
}

VELMOR_NATIVE_DIRECT(AActor, CheckMove, CheckMoveDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		CheckMoveDirect(self, param[1].f, param[2].f, paramCount > 3 ? param[3].i : 0,
			paramCount > 4 ? static_cast<FCheckPosition*>(param[4].a) : nullptr));
}

VELMOR_NATIVE_DIRECT(AActor, BounceWall, BounceWallDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, BounceWallDirect(self, paramCount > 1 ? static_cast<line_t*>(param[1].a) : nullptr));
}

VELMOR_NATIVE_DIRECT(AActor, BounceActor, BounceActorDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		BounceActorDirect(self, paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr,
			paramCount > 2 ? param[2].i : 0));
}

VELMOR_NATIVE_DIRECT(AActor, ReflectOffActor, ReflectOffActorDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		ReflectOffActorDirect(self, paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr));
}
