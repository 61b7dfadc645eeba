#include "world/actor_hooks.h"

#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "utility/checks.h"

VMFunction* FActorHook::Find(const AActor* self)
{
	if (LookedUp == nullptr)
	{
		PClass* root = DeclaringClass != nullptr ? PClass::FindClass(DeclaringClass) : RUNTIME_CLASS(AActor);
		if (root == nullptr)
		{
			return nullptr;
		}
		Slot = GetVirtualIndex(root, Name);
		LookedUp = reinterpret_cast<VMFunction*>(this);
		PClass::FunctionPtrList.Push(&LookedUp);
	}
	const PClass* cls = self->GetClass();
	return Slot < cls->Virtuals.Size() ? cls->Virtuals[Slot] : nullptr;
}

bool FActorHook::Call(AActor* self, VMValue* args, int argCount, VMReturn* results, int resultCount)
{
	VMFunction* function = Find(self);
	if (function == nullptr)
	{
		return false;
	}
	// The actor goes first; a small fixed frame covers every hook's arguments.
	constexpr int MaxArgs = 16;
	VELMOR_CHECK(argCount < MaxArgs);
	VMValue params[MaxArgs];
	params[0] = VMValue(self);
	for (int i = 0; i < argCount; i++)
	{
		params[i + 1] = args[i];
	}
	VMCall(function, params, argCount + 1, results, resultCount);
	return true;
}
