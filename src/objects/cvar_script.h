#pragma once
// Console variables whose every value a mod's script decides. A mod declares
// such a variable together with a handler class; once the script classes are
// compiled, FBaseCVar::InitFNCallbacks gives each variable one handler object,
// and from then on every change is passed through the handler's script
// virtual "ModifyValue" (variable name, new value) whose result is the value
// kept. Each value type has its own script base class that declares the
// virtual: "CustomIntCVar", "CustomFloatCVar", "CustomStringCVar",
// "CustomBoolCVar" and "CustomColorCVar".

#include <cstdint>

#include "console/cvars.h"
#include "utility/name.h"

class DObject;
class PClass;
class VMFunction;
struct VMValue;
struct VMReturn;

// How the variables reach the handler's virtual: the slot lookup and the
// call. The engine uses GetVirtualIndex and VMCall; tests put fakes here.
struct FScriptCVarCalls
{
	uint32_t (*getVirtualIndex)(PClass* cls, const char* name);
	int (*call)(VMFunction* func, VMValue* params, int paramCount, VMReturn* returns, int returnCount);
};
extern FScriptCVarCalls ScriptCVarCalls;

// The base classes and the slot of "ModifyValue" are looked up once and kept;
// they belong to one set of compiled classes, so whoever rebuilds the classes
// must forget them.
void C_ForgetScriptCVarClasses();

// The parts every script-handled class shares: the handler, the variable's
// own name (the first argument of "ModifyValue") and the handler's class.
class FScriptCVarHandler
{
public:
	FScriptCVarHandler(const char* name, FName handlerClass) : ownName(name), handlerClass(handlerClass) {}

	DObject* GetHandler() const { return handler; }
	FName GetHandlerClass() const { return handlerClass; }

protected:
	// Creates the handler object; errors name the variable and the class.
	void Instantiate(const char* variableName, ECVarType type);
	// The handler's "ModifyValue", or null when its class has none; a handler
	// destroyed meanwhile is an error. Before instantiation, null too when
	// mustExist is false.
	VMFunction* Filter(const char* variableName, ECVarType type, bool mustExist);
	void Mark();

	DObject* handler = nullptr;
	// Set once a handler was made: a null handler afterwards means the
	// collector dropped a destroyed one.
	bool instantiated = false;
	FName ownName;
	FName handlerClass;
};

class FFNIntCVar : public FIntCVar, public FScriptCVarHandler
{
public:
	using FIntCVar::operator=;
	FFNIntCVar(const char* name, int defaultValue, uint32_t flags, FName handlerClass,
		const char* description = nullptr);

	UCVarValue GenericFNCVarCallback(UCVarValue value, ECVarType type) override;
	void InstantiateFNCVar() override;
	void MarkFNCVar() override;
	static void CallCVarCallback(FBaseCVar& variable);
};

class FFNFloatCVar : public FFloatCVar, public FScriptCVarHandler
{
public:
	using FFloatCVar::operator=;
	FFNFloatCVar(const char* name, float defaultValue, uint32_t flags, FName handlerClass,
		const char* description = nullptr);

	UCVarValue GenericFNCVarCallback(UCVarValue value, ECVarType type) override;
	void InstantiateFNCVar() override;
	void MarkFNCVar() override;
	static void CallCVarCallback(FBaseCVar& variable);
};

class FFNStringCVar : public FStringCVar, public FScriptCVarHandler
{
public:
	using FStringCVar::operator=;
	FFNStringCVar(const char* name, const char* defaultValue, uint32_t flags, FName handlerClass,
		const char* description = nullptr);

	// The result text is a new array that the caller frees with delete[].
	UCVarValue GenericFNCVarCallback(UCVarValue value, ECVarType type) override;
	void InstantiateFNCVar() override;
	void MarkFNCVar() override;
	static void CallCVarCallback(FBaseCVar& variable);
};

class FFNBoolCVar : public FBoolCVar, public FScriptCVarHandler
{
public:
	using FBoolCVar::operator=;
	FFNBoolCVar(const char* name, bool defaultValue, uint32_t flags, FName handlerClass,
		const char* description = nullptr);

	UCVarValue GenericFNCVarCallback(UCVarValue value, ECVarType type) override;
	void InstantiateFNCVar() override;
	void MarkFNCVar() override;
	static void CallCVarCallback(FBaseCVar& variable);
};

class FFNColorCVar : public FColorCVar, public FScriptCVarHandler
{
public:
	using FColorCVar::operator=;
	FFNColorCVar(const char* name, int defaultValue, uint32_t flags, FName handlerClass,
		const char* description = nullptr);

	UCVarValue GenericFNCVarCallback(UCVarValue value, ECVarType type) override;
	void InstantiateFNCVar() override;
	void MarkFNCVar() override;
	static void CallCVarCallback(FBaseCVar& variable);
};

// A variable of the type's script-handled class with a zero default, marked
// ScriptHandled and CreatedAtRunTime; null for a type without such a class and
// for a name that does not fit the flags (C_CVarNameFits).
FBaseCVar* C_CreateFNCustomCVar(const char* name, ECVarType type, uint32_t flags, FName handlerClass);
