#pragma once
// The script override of a virtual that a native class declares, found by
// name once: the slot is looked up on the declaring class and kept until the
// class registry starts anew (a new declaring class).

#include <cstdint>

#include "objects/class_registry.h"
#include "objects/object.h"
#include "objects/virtual_index.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"

class FScriptVirtual
{
public:
	explicit constexpr FScriptVirtual(const char* name) : name(name) {}

	// The function in the object's slot; null when the declaring class has no
	// such virtual, and, with scriptOnly, when the slot holds a native (the
	// caller then runs the native form itself, without a trip through the VM).
	VMFunction* Find(const DObject* object, PClass* declaring, bool scriptOnly = false)
	{
		if (object == nullptr || declaring == nullptr)
		{
			return nullptr;
		}
		if (declaring != owner)
		{
			owner = declaring;
			slot = GetVirtualIndex(declaring, name);
		}
		PClass* cls = object->GetClass();
		if (cls == nullptr || slot >= cls->Virtuals.Size())
		{
			return nullptr;
		}
		VMFunction* function = cls->Virtuals[slot];
		if (function != nullptr && scriptOnly && (function->VarFlags & VARF_Native) != 0)
		{
			return nullptr;
		}
		return function;
	}

private:
	const char* name;
	PClass* owner = nullptr;
	uint32_t slot = 0xFFFFFFFFu;
};
