// A_Jump and the three functions that give a definition expression a fixed
// type.

#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "simulation/actors/natives/action_conventions.h"
#include "simulation/actors/natives/random_generators.h"

// A chance of 256 or more always jumps and draws nothing, so definitions
// that jump for sure keep the random stream of older versions.
static FState* A_Jump(const FActionContext& context, int chance, int label)
{
	FState* state = ActionStateArgument(context, label);
	if (chance <= 255 && ActionRandomByte(pr_cajump) >= chance)
	{
		return nullptr;
	}
	return state;
}

VELMOR_NATIVE(AActor, A_Jump)
{
	const FActionContext context = ActionContext(param, paramCount);
	const int chance = paramCount > 3 ? param[3].i : 0;
	const int label = paramCount > 4 ? param[4].i : 0;
	return NativeReturnPointer(ret, returnCount, A_Jump(context, chance, label));
}

VELMOR_NATIVE(AActor, __zovavivo_internal_int__)
{
	return NativeReturnInt(ret, returnCount, paramCount > 0 ? param[0].i : 0);
}

VELMOR_NATIVE(AActor, __zovavivo_internal_bool__)
{
	return NativeReturnInt(ret, returnCount, paramCount > 0 && param[0].i != 0);
}

VELMOR_NATIVE(AActor, __zovavivo_internal_float__)
{
	return NativeReturnFloat(ret, returnCount, paramCount > 0 ? param[0].f : 0.0);
}
