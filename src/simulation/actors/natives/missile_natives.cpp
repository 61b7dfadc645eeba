// What scripts reach of missiles: spawning them at a target, at an angle or
// from a player's aim, their spawn check and sound, and their end.

#include "scripting/vm/natives.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/missile_spawning.h"
#include "world/actor.h"

namespace
{

AActor* ActorArgument(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? static_cast<AActor*>(param[index].a) : nullptr;
}

// The actor a missile is fired at: the script aborts without one.
AActor* RequiredActor(VMValue* param, int paramCount, int index, const char* quotedName)
{
	AActor* actor = ActorArgument(param, paramCount, index);
	if (actor == nullptr)
	{
		NullParam(quotedName);
	}
	return actor;
}

PClassActor* ClassArgument(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? static_cast<PClassActor*>(param[index].a) : nullptr;
}

double FloatArgument(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

int IntArgument(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

// The angle scripts pass when they mean the shooter's own.
constexpr double OWN_ANGLE = 1e37;

} // namespace

VELMOR_NATIVE(AActor, ExplodeMissile)
{
	VELMOR_NATIVE_SELF(AActor);
	P_ExplodeMissile(self, paramCount > 1 ? static_cast<line_t*>(param[1].a) : nullptr, ActorArgument(param, paramCount, 2));
	return 0;
}

VELMOR_NATIVE(AActor, CanSeek)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* target = RequiredActor(param, paramCount, 1, "\"target\"");
	return NativeReturnInt(ret, returnCount, self->CanSeek(target));
}

VELMOR_NATIVE(AActor, HitFloor)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_HitFloor(self));
}

VELMOR_NATIVE(AActor, CheckMissileSpawn)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_CheckMissileSpawn(self, FloatArgument(param, paramCount, 1, 0)));
}

VELMOR_NATIVE(AActor, PlaySpawnSound)
{
	VELMOR_NATIVE_SELF(AActor);
	P_PlaySpawnSound(RequiredActor(param, paramCount, 1, "\"missile\""), self);
	return 0;
}

VELMOR_NATIVE(AActor, SpawnMissileXYZ)
{
	VELMOR_NATIVE_SELF(AActor);
	const TVector3<double> pos(FloatArgument(param, paramCount, 1, 0), FloatArgument(param, paramCount, 2, 0),
		FloatArgument(param, paramCount, 3, 0));
	AActor* dest = RequiredActor(param, paramCount, 4, "\"dest\"");
	return NativeReturnPointer(ret, returnCount,
		P_SpawnMissileXYZ(pos, self, dest, ClassArgument(param, paramCount, 5), IntArgument(param, paramCount, 6, 1) != 0,
			ActorArgument(param, paramCount, 7)));
}

VELMOR_NATIVE(AActor, SpawnMissile)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* dest = RequiredActor(param, paramCount, 1, "\"dest\"");
	return NativeReturnPointer(ret, returnCount,
		P_SpawnMissile(self, dest, ClassArgument(param, paramCount, 2), ActorArgument(param, paramCount, 3)));
}

VELMOR_NATIVE(AActor, SpawnMissileZ)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* dest = RequiredActor(param, paramCount, 2, "\"dest\"");
	return NativeReturnPointer(ret, returnCount,
		P_SpawnMissileZ(self, FloatArgument(param, paramCount, 1, 0), dest, ClassArgument(param, paramCount, 3)));
}

VELMOR_NATIVE(AActor, OldSpawnMissile)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* dest = RequiredActor(param, paramCount, 1, "\"dest\"");
	return NativeReturnPointer(ret, returnCount,
		P_OldSpawnMissile(self, ActorArgument(param, paramCount, 3), dest, ClassArgument(param, paramCount, 2)));
}

VELMOR_NATIVE(AActor, SpawnMissileZAimed)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* dest = RequiredActor(param, paramCount, 2, "\"dest\"");
	return NativeReturnPointer(ret, returnCount,
		P_SpawnMissileZAimed(self, FloatArgument(param, paramCount, 1, 0), dest, ClassArgument(param, paramCount, 3)));
}

VELMOR_NATIVE(AActor, SpawnMissileAngleZSpeed)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnPointer(ret, returnCount,
		P_SpawnMissileAngleZSpeed(self, FloatArgument(param, paramCount, 1, 0), ClassArgument(param, paramCount, 2),
			DAngle::fromDeg(FloatArgument(param, paramCount, 3, 0)), FloatArgument(param, paramCount, 4, 0),
			FloatArgument(param, paramCount, 5, 0), ActorArgument(param, paramCount, 6),
			IntArgument(param, paramCount, 7, 1) != 0));
}

VELMOR_NATIVE(AActor, SpawnSubMissile)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* target = RequiredActor(param, paramCount, 2, "\"target\"");
	return NativeReturnPointer(ret, returnCount, P_SpawnSubMissile(self, ClassArgument(param, paramCount, 1), target));
}

// Two results: the missile when it survived its spawn check, and the
// missile that was spawned whether or not it survived.
VELMOR_NATIVE(AActor, SpawnPlayerMissile)
{
	VELMOR_NATIVE_SELF(AActor);
	const double angle = FloatArgument(param, paramCount, 2, OWN_ANGLE);
	const DAngle aim = angle == OWN_ANGLE ? self->Angles.Yaw : DAngle::fromDeg(angle);
	auto* lineTarget = paramCount > 6 ? static_cast<FTranslatedLineTarget*>(param[6].a) : nullptr;
	AActor* spawned = nullptr;
	AActor* missile = P_SpawnPlayerMissile(self, FloatArgument(param, paramCount, 3, 0), FloatArgument(param, paramCount, 4, 0),
		FloatArgument(param, paramCount, 5, 0), ClassArgument(param, paramCount, 1), aim, lineTarget, &spawned,
		IntArgument(param, paramCount, 7, 0) != 0, IntArgument(param, paramCount, 8, 0) != 0,
		IntArgument(param, paramCount, 9, 0));
	const int written = NativeReturnPointer(ret, returnCount, missile);
	if (returnCount < 2)
	{
		return written;
	}
	ret[1].SetPointer(spawned);
	return 2;
}
