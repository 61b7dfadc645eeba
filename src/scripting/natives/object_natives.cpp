#include "scripting/natives/object_natives.h"

#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/natives.h"

PFunction* FindFunctionPointer(PClass* cls, FName name)
{
	if (cls == nullptr)
	{
		return nullptr;
	}
	auto* function = dynamic_cast<PFunction*>(cls->FindSymbol(name, true));
	if (function == nullptr || function->Variants.Size() == 0)
	{
		return nullptr;
	}
	// An action function needs the state call's hidden arguments, and a
	// virtual one would be called without its dispatch: a pointer can hold
	// neither.
	if (function->Variants[0].Flags & (VARF_Action | VARF_Virtual))
	{
		return nullptr;
	}
	return function;
}

int ValidateNameIndex(int index)
{
	return NativeName(index).GetIndex();
}

VELMOR_NATIVE_DIRECT(DObject, FindFunction, FindFunctionPointer)
{
	PFunction* function = FindFunctionPointer(static_cast<PClass*>(param[0].a), NativeName(param[1].i));
	return NativeReturnPointer(ret, returnCount, function);
}

VELMOR_NATIVE_DIRECT(DObject, ValidateNameIndex, ValidateNameIndex)
{
	return NativeReturnInt(ret, returnCount, ValidateNameIndex(param[0].i));
}
