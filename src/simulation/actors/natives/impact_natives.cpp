// What scripts reach of puffs, blood and wall blood.

#include "scripting/vm/natives.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/puffs.h"
#include "simulation/movement/wall_blood.h"
#include "world/actor.h"

namespace
{

TVector3<double> VectorArgument(VMValue* param, int index)
{
	return TVector3<double>(param[index].f, param[index + 1].f, param[index + 2].f);
}

} // namespace

VELMOR_NATIVE(AActor, SpawnPuff)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 9) return 0;
	return NativeReturnPointer(ret, returnCount,
		P_SpawnPuff(self, static_cast<PClassActor*>(param[1].a), VectorArgument(param, 2), DAngle::fromDeg(param[5].f),
			DAngle::fromDeg(param[6].f), param[7].i, param[8].i,
			paramCount > 9 ? static_cast<AActor*>(param[9].a) : nullptr));
}

VELMOR_NATIVE(AActor, SpawnBlood)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 6) return 0;
	P_SpawnBlood(VectorArgument(param, 1), DAngle::fromDeg(param[4].f), param[5].i, self);
	return 0;
}

VELMOR_NATIVE(AActor, BloodSplatter)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 5) return 0;
	if (paramCount > 5 && param[5].i != 0) P_BloodSplatter2(VectorArgument(param, 1), self, DAngle::fromDeg(param[4].f));
	else P_BloodSplatter(VectorArgument(param, 1), self, DAngle::fromDeg(param[4].f));
	return 0;
}

VELMOR_NATIVE(AActor, TraceBleed)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 2) return 0;
	AActor* missile = paramCount > 2 ? static_cast<AActor*>(param[2].a) : nullptr;
	// Without a missile the blood flies in a random direction.
	if (missile != nullptr) P_TraceBleed(param[1].i, self, missile);
	else P_TraceBleed(param[1].i, self);
	return 0;
}

VELMOR_NATIVE(AActor, TraceBleedAngle)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 4) return 0;
	P_TraceBleed(param[1].i, self, DAngle::fromDeg(param[2].f), DAngle::fromDeg(param[3].f));
	return 0;
}
