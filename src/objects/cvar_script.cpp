#include "objects/cvar_script.h"

#include "utility/cmdlib.h"
#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "objects/hook_fills.h"
#include "utility/engine_errors.h"
#include "utility/fstring.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"

FScriptCVarCalls ScriptCVarCalls = {&GetVirtualIndex, &VMCall};

namespace
{

constexpr uint32_t NoSlot = 0xFFFFFFFFu;

// What one value type's variables share: the script base class and the slot
// of "ModifyValue" in its virtual table, each looked up on first use.
struct FScriptBase
{
	const char* className;
	PClass* cls = nullptr;
	bool classLooked = false;
	uint32_t slot = NoSlot;
	bool slotLooked = false;
};

// Indexed by ECVarType: Bool, Int, Float, String, Color.
FScriptBase scriptBases[] = {
	{"CustomBoolCVar"},
	{"CustomIntCVar"},
	{"CustomFloatCVar"},
	{"CustomStringCVar"},
	{"CustomColorCVar"},
};

FScriptBase& BaseOf(ECVarType type)
{
	return scriptBases[int(type)];
}

PClass* BaseClass(ECVarType type)
{
	FScriptBase& base = BaseOf(type);
	if (!base.classLooked)
	{
		base.cls = PClass::FindClass(base.className);
		base.classLooked = true;
	}
	return base.cls;
}

uint32_t ModifyValueSlot(ECVarType type)
{
	FScriptBase& base = BaseOf(type);
	if (!base.slotLooked)
	{
		PClass* cls = BaseClass(type);
		base.slot = cls != nullptr ? ScriptCVarCalls.getVirtualIndex(cls, "ModifyValue") : NoSlot;
		base.slotLooked = true;
	}
	return base.slot;
}

// "ModifyValue" (handler, name, value) with one result of the value's type.
int CallModifyValue(VMFunction* func, DObject* handler, FName name, int value)
{
	VMValue params[3] = {VMValue(handler), VMValue(name.GetIndex()), VMValue(value)};
	int result = value;
	VMReturn ret(&result);
	ScriptCVarCalls.call(func, params, 3, &ret, 1);
	return result;
}

double CallModifyValue(VMFunction* func, DObject* handler, FName name, double value)
{
	VMValue params[3] = {VMValue(handler), VMValue(name.GetIndex()), VMValue(value)};
	double result = value;
	VMReturn ret(&result);
	ScriptCVarCalls.call(func, params, 3, &ret, 1);
	return result;
}

FString CallModifyValue(VMFunction* func, DObject* handler, FName name, const FString& value)
{
	// The argument is a copy: the script may not change the text it was given
	// through the parameter while it computes the result.
	FString argument = value;
	VMValue params[3] = {VMValue(handler), VMValue(name.GetIndex()), VMValue(&argument)};
	FString result = value;
	VMReturn ret(&result);
	ScriptCVarCalls.call(func, params, 3, &ret, 1);
	return result;
}

}

void C_ForgetScriptCVarClasses()
{
	for (FScriptBase& base : scriptBases)
	{
		base.cls = nullptr;
		base.classLooked = false;
		base.slot = NoSlot;
		base.slotLooked = false;
	}
}

// ---------------------------------------------------------------------------
// Shared parts.

void FScriptCVarHandler::Instantiate(const char* variableName, ECVarType type)
{
	PClass* base = BaseClass(type);
	PClass* cls = PClass::FindClass(handlerClass);
	if (cls == nullptr)
	{
		I_Error("Instantiating CVar '%s': Class '%s' %s", variableName, handlerClass.GetChars(), "does not exist");
	}
	if (base == nullptr || !cls->IsDescendantOf(base))
	{
		FString reason;
		reason.Format("is not a descendant of %s", BaseOf(type).className);
		I_Error("Instantiating CVar '%s': Class '%s' %s", variableName, handlerClass.GetChars(), reason.GetChars());
	}
	handler = cls->CreateNew();
	instantiated = true;
	// The variables are roots that only the marker function reaches.
	GC::WriteBarrier(handler);
}

VMFunction* FScriptCVarHandler::Filter(const char* variableName, ECVarType type, bool mustExist)
{
	if (handler != nullptr && (handler->Flags & FlagDestroyed))
	{
		handler = nullptr;
	}
	if (handler == nullptr)
	{
		if (!instantiated && !mustExist)
		{
			return nullptr;
		}
		I_Error("Handler for %s '%s' of class '%s' was Destroyed", BaseOf(type).className, variableName,
			handlerClass.GetChars());
	}
	const uint32_t slot = ModifyValueSlot(type);
	PClass* cls = handler->GetClass();
	if (cls == nullptr || slot >= cls->Virtuals.Size())
	{
		return nullptr;
	}
	return cls->Virtuals[slot];
}

void FScriptCVarHandler::Mark()
{
	GC::Mark(handler);
}

// ---------------------------------------------------------------------------
// Int.

FFNIntCVar::FFNIntCVar(const char* name, int defaultValue, uint32_t flags, FName handlerClass, const char* description)
	: FIntCVar(name, defaultValue, flags | CVarFlags::ScriptHandled, nullptr, description),
	  FScriptCVarHandler(name, handlerClass)
{
}

UCVarValue FFNIntCVar::GenericFNCVarCallback(UCVarValue incoming, ECVarType type)
{
	int converted = ToInt(incoming, type);
	if (VMFunction* func = Filter(GetName(), ECVarType::Int, false))
	{
		converted = CallModifyValue(func, handler, ownName, converted);
	}
	return FromInt(converted, ECVarType::Int);
}

void FFNIntCVar::InstantiateFNCVar()
{
	Instantiate(GetName(), ECVarType::Int);
	SetCallback(&CallCVarCallback);
}

void FFNIntCVar::MarkFNCVar()
{
	Mark();
}

void FFNIntCVar::CallCVarCallback(FBaseCVar& variable)
{
	auto& self = static_cast<FFNIntCVar&>(variable);
	if (VMFunction* func = self.Filter(self.GetName(), ECVarType::Int, true))
	{
		self.value = CallModifyValue(func, self.handler, self.ownName, int(self.value));
	}
}

// ---------------------------------------------------------------------------
// Float.

FFNFloatCVar::FFNFloatCVar(const char* name, float defaultValue, uint32_t flags, FName handlerClass,
	const char* description)
	: FFloatCVar(name, defaultValue, flags | CVarFlags::ScriptHandled, nullptr, description),
	  FScriptCVarHandler(name, handlerClass)
{
}

UCVarValue FFNFloatCVar::GenericFNCVarCallback(UCVarValue incoming, ECVarType type)
{
	double converted = ToFloat(incoming, type);
	if (VMFunction* func = Filter(GetName(), ECVarType::Float, false))
	{
		converted = CallModifyValue(func, handler, ownName, converted);
	}
	return FromFloat(float(converted), ECVarType::Float);
}

void FFNFloatCVar::InstantiateFNCVar()
{
	Instantiate(GetName(), ECVarType::Float);
	SetCallback(&CallCVarCallback);
}

void FFNFloatCVar::MarkFNCVar()
{
	Mark();
}

void FFNFloatCVar::CallCVarCallback(FBaseCVar& variable)
{
	auto& self = static_cast<FFNFloatCVar&>(variable);
	if (VMFunction* func = self.Filter(self.GetName(), ECVarType::Float, true))
	{
		self.value = float(CallModifyValue(func, self.handler, self.ownName, double(self.value)));
	}
}

// ---------------------------------------------------------------------------
// String.

FFNStringCVar::FFNStringCVar(const char* name, const char* defaultValue, uint32_t flags, FName handlerClass,
	const char* description)
	: FStringCVar(name, defaultValue, flags | CVarFlags::ScriptHandled, nullptr, description),
	  FScriptCVarHandler(name, handlerClass)
{
}

UCVarValue FFNStringCVar::GenericFNCVarCallback(UCVarValue incoming, ECVarType type)
{
	FString converted = ToString(incoming, type);
	if (VMFunction* func = Filter(GetName(), ECVarType::String, false))
	{
		converted = CallModifyValue(func, handler, ownName, converted);
	}
	UCVarValue rep;
	rep.String = copystring(converted.GetChars());
	return rep;
}

void FFNStringCVar::InstantiateFNCVar()
{
	Instantiate(GetName(), ECVarType::String);
	SetCallback(&CallCVarCallback);
}

void FFNStringCVar::MarkFNCVar()
{
	Mark();
}

void FFNStringCVar::CallCVarCallback(FBaseCVar& variable)
{
	auto& self = static_cast<FFNStringCVar&>(variable);
	if (VMFunction* func = self.Filter(self.GetName(), ECVarType::String, true))
	{
		self.value = CallModifyValue(func, self.handler, self.ownName, self.value);
	}
}

// ---------------------------------------------------------------------------
// Bool: the script sees and answers an int.

FFNBoolCVar::FFNBoolCVar(const char* name, bool defaultValue, uint32_t flags, FName handlerClass,
	const char* description)
	: FBoolCVar(name, defaultValue, flags | CVarFlags::ScriptHandled, nullptr, description),
	  FScriptCVarHandler(name, handlerClass)
{
}

UCVarValue FFNBoolCVar::GenericFNCVarCallback(UCVarValue incoming, ECVarType type)
{
	bool converted = ToBool(incoming, type);
	if (VMFunction* func = Filter(GetName(), ECVarType::Bool, false))
	{
		converted = CallModifyValue(func, handler, ownName, int(converted)) != 0;
	}
	return FromBool(converted, ECVarType::Bool);
}

void FFNBoolCVar::InstantiateFNCVar()
{
	Instantiate(GetName(), ECVarType::Bool);
	SetCallback(&CallCVarCallback);
}

void FFNBoolCVar::MarkFNCVar()
{
	Mark();
}

void FFNBoolCVar::CallCVarCallback(FBaseCVar& variable)
{
	auto& self = static_cast<FFNBoolCVar&>(variable);
	if (VMFunction* func = self.Filter(self.GetName(), ECVarType::Bool, true))
	{
		self.value = CallModifyValue(func, self.handler, self.ownName, int(self.value)) != 0;
	}
}

// ---------------------------------------------------------------------------
// Color: a packed 0xRRGGBB int.

FFNColorCVar::FFNColorCVar(const char* name, int defaultValue, uint32_t flags, FName handlerClass,
	const char* description)
	: FColorCVar(name, defaultValue, flags | CVarFlags::ScriptHandled, nullptr, description),
	  FScriptCVarHandler(name, handlerClass)
{
}

UCVarValue FFNColorCVar::GenericFNCVarCallback(UCVarValue incoming, ECVarType type)
{
	// Through the colour conversion: a text such as "ff 00 00" or a colour
	// name is a colour here, not a number.
	int converted = ToInt2(incoming, type);
	if (VMFunction* func = Filter(GetName(), ECVarType::Color, false))
	{
		converted = CallModifyValue(func, handler, ownName, converted);
	}
	return FromInt(converted, ECVarType::Int);
}

void FFNColorCVar::InstantiateFNCVar()
{
	Instantiate(GetName(), ECVarType::Color);
	SetCallback(&CallCVarCallback);
}

void FFNColorCVar::MarkFNCVar()
{
	Mark();
}

void FFNColorCVar::CallCVarCallback(FBaseCVar& variable)
{
	auto& self = static_cast<FFNColorCVar&>(variable);
	if (VMFunction* func = self.Filter(self.GetName(), ECVarType::Color, true))
	{
		self.value = CallModifyValue(func, self.handler, self.ownName, int(self.value));
	}
}

// ---------------------------------------------------------------------------

FBaseCVar* C_CreateFNCustomCVar(const char* name, ECVarType type, uint32_t flags, FName handlerClass)
{
	flags |= CVarFlags::ScriptHandled | CVarFlags::CreatedAtRunTime;
	// A name from a mod's CVARINFO that cannot travel as a server variable
	// would end the engine in the variable's constructor.
	if (!C_CVarNameFits(name, flags)) return nullptr;
	switch (type)
	{
	case ECVarType::Bool:
		return new FFNBoolCVar(name, false, flags, handlerClass);
	case ECVarType::Int:
		return new FFNIntCVar(name, 0, flags, handlerClass);
	case ECVarType::Float:
		return new FFNFloatCVar(name, 0.f, flags, handlerClass);
	case ECVarType::String:
		return new FFNStringCVar(name, "", flags, handlerClass);
	case ECVarType::Color:
		return new FFNColorCVar(name, 0, flags, handlerClass);
	default:
		return nullptr;
	}
}

void InstallObjectHooks()
{
	FBaseCVar::SetCollectorMarkerHook([](void (*marker)()) { GC::AddMarkerFunc(marker); });
}
