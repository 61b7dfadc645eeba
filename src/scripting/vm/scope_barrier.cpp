#include "scripting/vm/scope_barrier.h"

#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/functions.h"

namespace
{
constexpr uint32_t SideFlagBits = VARF_UI | VARF_Play | VARF_VirtualScope | VARF_ClearScope;
constexpr uint32_t ObjectSideBits = Scope_UI | Scope_Play;
}

FScopeBarrier::FScopeBarrier(uint32_t flags1, uint32_t flags2, const char* name)
{
	AddFlags(flags1, flags2, name);
}

int FScopeBarrier::SideFromFlags(uint32_t flags)
{
	if (flags & VARF_UI)
	{
		return Side_UI;
	}
	if (flags & VARF_Play)
	{
		return Side_Play;
	}
	if (flags & VARF_VirtualScope)
	{
		return Side_VirtualScope;
	}
	if (flags & VARF_ClearScope)
	{
		return Side_ClearScope;
	}
	return Side_Data;
}

int FScopeBarrier::SideFromObjectFlags(EScopeFlags flags)
{
	if (flags & Scope_UI)
	{
		return Side_UI;
	}
	if (flags & Scope_Play)
	{
		return Side_Play;
	}
	return Side_Data;
}

uint32_t FScopeBarrier::FlagsFromSide(int side)
{
	switch (side)
	{
	case Side_UI:
		return VARF_UI;
	case Side_Play:
		return VARF_Play;
	case Side_VirtualScope:
		return VARF_VirtualScope;
	case Side_ClearScope:
		return VARF_ClearScope;
	default:
		return 0;
	}
}

EScopeFlags FScopeBarrier::ObjectFlagsFromSide(int side)
{
	switch (side)
	{
	case Side_UI:
		return Scope_UI;
	case Side_Play:
		return Scope_Play;
	default:
		return Scope_All;
	}
}

const char* FScopeBarrier::StringFromSide(int side)
{
	switch (side)
	{
	case Side_Data:
		return "data";
	case Side_UI:
		return "ui";
	case Side_Play:
		return "play";
	case Side_VirtualScope:
		return "virtualscope";
	case Side_ClearScope:
		return "clearscope";
	default:
		return "unknown";
	}
}

uint32_t FScopeBarrier::ChangeSideInFlags(uint32_t flags, int side)
{
	return (flags & ~SideFlagBits) | FlagsFromSide(side);
}

EScopeFlags FScopeBarrier::ChangeSideInObjectFlags(EScopeFlags flags, int side)
{
	return EScopeFlags((uint32_t(flags) & ~ObjectSideBits) | ObjectFlagsFromSide(side));
}

bool FScopeBarrier::CheckSidesForFunctionPointer(int from, int to)
{
	return to == -1 || from == Side_Data || from == Side_ClearScope || from == to;
}

void FScopeBarrier::AddFlags(uint32_t flags1, uint32_t flags2, const char* name)
{
	// The first error of an unreadable chain is the one worth reporting.
	if (!CanRead)
	{
		return;
	}

	// Only ui and play contexts are bound; virtualscope and clearscope
	// contexts act as data here.
	if (SideFrom < 0)
	{
		SideFrom = (flags1 & VARF_UI) ? Side_UI : (flags1 & VARF_Play) ? Side_Play : Side_Data;
	}
	if (SideLast < 0)
	{
		SideLast = SideFrom;
	}

	int accessedSide;
	if (flags2 & (VARF_UI | VARF_Play))
	{
		accessedSide = (flags2 & VARF_UI) ? Side_UI : Side_Play;
		SideLast = accessedSide;
	}
	else
	{
		// Plain data belongs to the side of whatever holds it.
		accessedSide = SideLast;
	}

	if (accessedSide == Side_UI && SideFrom != Side_UI)
	{
		CanRead = false;
		if (name != nullptr)
		{
			ReadError.Format("Can't read %s field %s from %s context", "ui", name, StringFromSide(SideFrom));
		}
	}

	if (CanRead)
	{
		if (CanWrite && accessedSide != SideFrom)
		{
			CanWrite = false;
			if (name != nullptr)
			{
				WriteError.Format("Can't write %s field %s from %s context", StringFromSide(accessedSide), name,
					StringFromSide(SideFrom));
			}
		}
		if (CanCall && !(flags2 & VARF_ReadOnly) && accessedSide != SideFrom)
		{
			CanCall = false;
			if (name != nullptr)
			{
				CallError.Format("Can't call %s function %s from %s context", StringFromSide(accessedSide), name,
					StringFromSide(SideFrom));
			}
		}
	}
	else
	{
		CanWrite = false;
		CanCall = false;
		if (name != nullptr)
		{
			WriteError.Format("Can't write %s field %s from %s context (not readable)", StringFromSide(accessedSide),
				name, StringFromSide(SideFrom));
			CallError.Format("Can't call %s function %s from %s context (not readable)", StringFromSide(accessedSide),
				name, StringFromSide(SideFrom));
		}
	}
}

void FScopeBarrier::ValidateNew(PClass* cls, int outerSide)
{
	if (cls->ScriptType == nullptr)
	{
		ThrowAbortException(X_OTHER, "Cannot instantiate invalid class %s", cls->TypeName());
	}
	const int innerSide = SideFromObjectFlags(EScopeFlags(cls->ScriptType->ObjectScope));
	if (innerSide != Side_Data && innerSide != outerSide)
	{
		ThrowAbortException(X_OTHER, "Cannot construct %s class %s from %s context", StringFromSide(innerSide),
			cls->TypeName(), StringFromSide(outerSide));
	}
}

void FScopeBarrier::ValidateCall(PClass* selfClass, VMFunction* func, int outerSide)
{
	// The caller passes the class of a live object, but a class without a
	// script type has no side to check against.
	if (selfClass == nullptr || selfClass->ScriptType == nullptr)
	{
		ThrowAbortException(X_OTHER, "Cannot call %s on an invalid class", func != nullptr ? func->DisplayName : "a function");
	}
	const int innerSide = SideFromObjectFlags(EScopeFlags(selfClass->ScriptType->ObjectScope));
	if (innerSide != Side_Data && innerSide != outerSide)
	{
		ThrowAbortException(X_OTHER, "Cannot call %s function %s from %s context", StringFromSide(innerSide),
			func->DisplayName, StringFromSide(outerSide));
	}
}
