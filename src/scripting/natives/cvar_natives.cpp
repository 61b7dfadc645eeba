// Console variables as scripts see them ("CVar"): every script may read any
// variable, but only menu code may change the engine's own ones, so that a
// mod cannot rewrite the user's settings behind their back.

#include "console/cvars.h"
#include "utility/fstring.h"
#include "ui/menu/menu.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{
// Aborts the script, changing nothing, unless a menu is open or the
// variable belongs to the mod.
void CheckMenuGuard(const FBaseCVar* variable)
{
	if ((variable->GetFlags() & CVarFlags::ModDefined) == 0 && DMenu::InMenu == 0)
	{
		ThrowAbortException(X_OTHER, "Attempt to change CVAR '%s' outside of menu code", variable->GetName());
	}
}

void AssignFromScript(FBaseCVar* variable, UCVarValue value, ECVarType type)
{
	if ((variable->GetFlags() & CVarFlags::ScriptHandledCopy) == 0)
	{
		variable->SetGenericRep(value, type);
		return;
	}
	// The variable stands for a script-handled one, whose script decides
	// what the value becomes.
	FBaseCVar* handled = static_cast<FBaseCVar*>(variable->GetExtraDataPointer());
	const UCVarValue filtered = handled->GenericFNCVarCallback(value, type);
	const ECVarType handledType = handled->GetRealType();
	variable->SetGenericRep(filtered, handledType);
	if (handledType == ECVarType::String && filtered.String != nullptr)
	{
		delete[] filtered.String;
	}
}
}

VELMOR_NATIVE(_CVar, FindCVar)
{
	FBaseCVar* variable = FindCVar(NativeName(param[0].i).GetChars(), nullptr);
	return NativeReturnPointer(ret, returnCount, variable);
}

VELMOR_NATIVE(_CVar, GetInt)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	return NativeReturnInt(ret, returnCount, self->GetGenericRep(ECVarType::Int).Int);
}

VELMOR_NATIVE(_CVar, GetFloat)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	return NativeReturnFloat(ret, returnCount, self->GetGenericRep(ECVarType::Float).Float);
}

VELMOR_NATIVE(_CVar, GetString)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	return NativeReturnString(ret, returnCount, FString(self->GetGenericRep(ECVarType::String).String));
}

VELMOR_NATIVE(_CVar, GetDefaultInt)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	return NativeReturnInt(ret, returnCount, self->GetGenericRepDefault(ECVarType::Int).Int);
}

VELMOR_NATIVE(_CVar, GetDefaultFloat)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	return NativeReturnFloat(ret, returnCount, self->GetGenericRepDefault(ECVarType::Float).Float);
}

VELMOR_NATIVE(_CVar, GetDefaultString)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	return NativeReturnString(ret, returnCount, FString(self->GetGenericRepDefault(ECVarType::String).String));
}

VELMOR_NATIVE(_CVar, GetRealType)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	return NativeReturnInt(ret, returnCount, int(self->GetRealType()));
}

VELMOR_NATIVE(_CVar, SetInt)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	CheckMenuGuard(self);
	UCVarValue value;
	value.String = nullptr;
	value.Int = param[1].i;
	AssignFromScript(self, value, ECVarType::Int);
	return 0;
}

VELMOR_NATIVE(_CVar, SetFloat)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	CheckMenuGuard(self);
	UCVarValue value;
	value.String = nullptr;
	value.Float = float(param[1].f);
	AssignFromScript(self, value, ECVarType::Float);
	return 0;
}

VELMOR_NATIVE(_CVar, SetString)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	CheckMenuGuard(self);
	UCVarValue value;
	value.String = NativeStringParam(param, 1).GetChars();
	AssignFromScript(self, value, ECVarType::String);
	return 0;
}

VELMOR_NATIVE(_CVar, ResetToDefault)
{
	VELMOR_NATIVE_SELF(FBaseCVar);
	CheckMenuGuard(self);
	self->ResetToDefault();
	return 0;
}
