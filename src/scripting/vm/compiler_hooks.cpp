#include "scripting/vm/compiler_hooks.h"

#include "objects/class_registry.h"
#include "scripting/vm/scope_barrier.h"
#include "scripting/vm/types.h"

namespace
{
FName RestrictionName(PType* type)
{
	if (type == nullptr || !type->isClassPointer())
	{
		return NAME_None;
	}
	PClass* restriction = static_cast<PClassPointer*>(type)->RestrictedTo;
	return restriction != nullptr ? restriction->ClassName : FName(NAME_None);
}
}

// The one game virtual whose override narrows an argument: Morph's class
// of the morphed monster (argument 3, self counted as 0) was declared as
// class<Actor> in the base while the engine archive's own overrides always
// said class<MorphedMonster>; both forms are accepted.
bool ShouldAllowGameSpecificVirtual(FName name, unsigned argIndex, PType* declaredType, PType* baseType)
{
	return name == FName("Morph") && argIndex == 3 && RestrictionName(baseType) == FName("Actor")
		&& RestrictionName(declaredType) == FName("MorphedMonster");
}

namespace
{

bool IsVoidFunctionPointer(PType* type)
{
	return static_cast<PFunctionPointer*>(type)->PointeeType == BuiltinVoid;
}

PPrototype* PointedPrototype(PType* type)
{
	return static_cast<PPrototype*>(static_cast<PFunctionPointer*>(type)->PointeeType);
}

bool SameArgumentFlags(PType* left, PType* right)
{
	const TArray<uint32_t>& a = static_cast<PFunctionPointer*>(left)->ArgumentFlags;
	const TArray<uint32_t>& b = static_cast<PFunctionPointer*>(right)->ArgumentFlags;
	if (a.Size() != b.Size())
	{
		return false;
	}
	for (unsigned i = 0; i < a.Size(); i++)
	{
		if (a[i] != b[i])
		{
			return false;
		}
	}
	return true;
}

bool Derives(const PClass* cls, const PClass* ancestor)
{
	return cls != nullptr && cls->IsDescendantOf(ancestor);
}

// One argument or result of two function-pointer prototypes: `wide` is the
// side that must accept what `narrow` hands over.
bool FunctionPointerMemberCompatible(PType* narrow, PType* wide)
{
	if (IsVoidFunctionPointer(wide))
	{
		return true;
	}
	if (IsVoidFunctionPointer(narrow))
	{
		return false;
	}
	const int narrowSide = static_cast<PFunctionPointer*>(narrow)->ScopeSide;
	const int wideSide = static_cast<PFunctionPointer*>(wide)->ScopeSide;
	return FScopeBarrier::CheckSidesForFunctionPointer(narrowSide, wideSide) &&
		ArePrototypesCompatible(PointedPrototype(wide), PointedPrototype(narrow)) && SameArgumentFlags(narrow, wide);
}

// One member of two prototypes. A class or object pointer may differ by
// derivation: an argument may take a base of what it took (contravariant),
// a result may give a class derived from what it gave (covariant).
bool PrototypeMemberCompatible(PType* fromType, PType* toType, bool isArgument)
{
	if (fromType == nullptr || toType == nullptr)
	{
		return fromType == toType;
	}
	PType* derived = isArgument ? toType : fromType;
	PType* base = isArgument ? fromType : toType;
	if (fromType->isFunctionPointer() && toType->isFunctionPointer())
	{
		return FunctionPointerMemberCompatible(fromType, toType);
	}
	if (fromType->isClassPointer() && toType->isClassPointer())
	{
		return Derives(static_cast<PClassPointer*>(derived)->RestrictedTo, static_cast<PClassPointer*>(base)->RestrictedTo);
	}
	if (fromType->isObjectPointer() && toType->isObjectPointer())
	{
		return Derives(static_cast<PObjectPointer*>(derived)->PointedClass(), static_cast<PObjectPointer*>(base)->PointedClass());
	}
	return fromType == toType;
}

} // namespace

bool ArePrototypesCompatible(PPrototype* to, PPrototype* from)
{
	if (to == nullptr || from == nullptr)
	{
		return to == from;
	}
	if (to->ArgTypes.Size() != from->ArgTypes.Size() || to->ResultTypes.Size() != from->ResultTypes.Size())
	{
		return false;
	}
	for (unsigned i = 0; i < from->ArgTypes.Size(); i++)
	{
		if (!PrototypeMemberCompatible(from->ArgTypes[i], to->ArgTypes[i], true))
		{
			return false;
		}
	}
	for (unsigned i = 0; i < from->ResultTypes.Size(); i++)
	{
		if (!PrototypeMemberCompatible(from->ResultTypes[i], to->ResultTypes[i], false))
		{
			return false;
		}
	}
	return true;
}

bool AreCompatiblePointerTypes(PType* dest, PType* source, bool forCompare)
{
	if (dest == nullptr || source == nullptr || !dest->isPointer() || !source->isPointer())
	{
		return false;
	}
	auto* destPointer = static_cast<PPointer*>(dest);
	auto* sourcePointer = static_cast<PPointer*>(source);
	// null converts to every pointer, and every pointer to the untyped one.
	if (source == BuiltinNullPointer || (destPointer->PointeeType == BuiltinVoid && !dest->isFunctionPointer()))
	{
		return true;
	}
	if (!forCompare && sourcePointer->ReadOnly && !destPointer->ReadOnly)
	{
		return false;
	}
	if (dest == source)
	{
		return true;
	}
	if (dest->isObjectPointer() && source->isObjectPointer())
	{
		PClass* from = static_cast<PObjectPointer*>(source)->PointedClass();
		PClass* to = static_cast<PObjectPointer*>(dest)->PointedClass();
		if (forCompare && Derives(to, from))
		{
			return true;
		}
		return Derives(from, to);
	}
	if (dest->isClassPointer() && source->isClassPointer())
	{
		PClass* from = static_cast<PClassPointer*>(source)->RestrictedTo;
		PClass* to = static_cast<PClassPointer*>(dest)->RestrictedTo;
		if (forCompare && Derives(to, from))
		{
			return true;
		}
		return Derives(from, to);
	}
	if (dest->isFunctionPointer() && source->isFunctionPointer())
	{
		if (IsVoidFunctionPointer(source))
		{
			return false;
		}
		if (IsVoidFunctionPointer(dest))
		{
			return true;
		}
		return ArePrototypesCompatible(PointedPrototype(dest), PointedPrototype(source)) &&
			SameArgumentFlags(dest, source) &&
			FScopeBarrier::CheckSidesForFunctionPointer(static_cast<PFunctionPointer*>(source)->ScopeSide,
				static_cast<PFunctionPointer*>(dest)->ScopeSide);
	}
	const bool destPlain = !dest->isClassPointer() && !dest->isFunctionPointer();
	const bool sourcePlain = !source->isClassPointer() && !source->isFunctionPointer();
	if (destPlain && sourcePlain)
	{
		return destPointer->PointeeType == sourcePointer->PointeeType;
	}
	return false;
}
