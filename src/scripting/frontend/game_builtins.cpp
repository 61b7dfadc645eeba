#include "scripting/frontend/game_builtins.h"

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/scope_barrier.h"
#include "simulation/specials/actions/specials.h"
#include "utility/printf.h"

CVAR(Bool, vm_warnthinkercreation, false, 0)

int BuiltinCallLineSpecial(int special, AActor* activator, int arg1, int arg2, int arg3, int arg4, int arg5)
{
	if (currentVMLevel == nullptr)
	{
		return 0;
	}
	return P_ExecuteSpecial(currentVMLevel, special, nullptr, activator, false, arg1, arg2, arg3, arg4, arg5);
}

DObject* BuiltinNewDoom(PClass* cls, int outerside, int compatible)
{
	if (cls == nullptr)
	{
		ThrowAbortException(X_OTHER, "New without a class");
	}
	if (cls->NativeConstructor == nullptr)
	{
		ThrowAbortException(X_OTHER, "Class %s requires native construction", cls->TypeName());
	}
	if (cls->IsAbstract)
	{
		ThrowAbortException(X_OTHER, "Cannot instantiate abstract class %s", cls->TypeName());
	}
	if (cls->IsDescendantOf(FName("Actor")))
	{
		ThrowAbortException(X_OTHER, "Cannot create actors with 'new'");
	}
	if (cls->IsDescendantOf(FName("VisualThinker")))
	{
		ThrowAbortException(X_OTHER,
			"Cannot create VisualThinker or inheriting classes with 'new'. Use 'VisualThinker.Spawn' instead.");
	}
	const bool thinker = cls->IsDescendantOf(RUNTIME_CLASS(DThinker));
	// A thinker needs a level to live in: without one it would be linked
	// into no list and never ticked, serialized or destroyed with a level.
	if (thinker && currentVMLevel == nullptr)
	{
		ThrowAbortException(X_OTHER, "Cannot create thinkers with 'new' while no level is loaded");
	}
	if (thinker && (compatible == 0 || vm_warnthinkercreation))
	{
		Printf("Using 'new' to create thinkers is deprecated.\n");
	}
	if (outerside != 0)
	{
		FScopeBarrier::ValidateNew(cls, outerside - 1);
	}
	DObject* object = cls->CreateNew();
	if (thinker)
	{
		auto* made = static_cast<DThinker*>(object);
		made->Flags |= FlagJustSpawned;
		currentVMLevel->Thinkers.Link(made, StatnumDefault);
		made->Level = currentVMLevel;
	}
	return object;
}

VELMOR_NATIVE_DIRECT(DObject, BuiltinCallLineSpecial, BuiltinCallLineSpecial)
{
	int args[7] = {};
	for (int i = 0; i < paramCount && i < 7; i++)
	{
		args[i] = i == 1 ? 0 : param[i].i;
	}
	auto* activator = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	const int result = BuiltinCallLineSpecial(args[0], activator, args[2], args[3], args[4], args[5], args[6]);
	return NativeReturnInt(ret, returnCount, result);
}

VELMOR_NATIVE_DIRECT(DObject, BuiltinNewDoom, BuiltinNewDoom)
{
	if (paramCount < 2)
	{
		ThrowAbortException(X_OTHER, "New without a class");
	}
	const int compatible = paramCount > 2 ? param[2].i : 1;
	return NativeReturnPointer(ret, returnCount,
		BuiltinNewDoom(static_cast<PClass*>(param[0].a), param[1].i, compatible));
}
