#pragma once
// A fake of the script functions that game code looks up by name
// ("DoomCutscenes.BuildMapTransition", cutscene builders): functions
// registered by qualified name with their prototype, the virtuals of a
// runner class, the answers some of them give, and a record of every call
// made through the screen-job call table.

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "../scripting/vm/vmcall_support.h"
#include "common/audio/movies/screen_job.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"

namespace gametest
{

struct FakeScriptCall
{
	std::string function;
	std::vector<VMValue> arguments;
};

class FakeScriptCalls
{
public:
	static inline std::map<std::string, VMFunction*> functions;
	static inline std::vector<FakeScriptCall> calls;
	// The integer a function answers with, by qualified name (none: 0).
	static inline std::map<std::string, int> answers;

	FakeScriptCalls() : saved(ScreenJobScriptCalls)
	{
		functions.clear();
		calls.clear();
		answers.clear();
		ScreenJobScriptCalls = {&Find, &Call};
	}
	~FakeScriptCalls()
	{
		ScreenJobScriptCalls = saved;
		functions.clear();
		calls.clear();
		answers.clear();
	}
	FakeScriptCalls(const FakeScriptCalls&) = delete;
	FakeScriptCalls& operator=(const FakeScriptCalls&) = delete;

	// A function "Class.Function" taking the argument types and returning
	// the result types; static unless told otherwise.
	static VMFunction* Add(const char* qualifiedName, std::vector<PType*> arguments, std::vector<PType*> results = {},
		bool isStatic = true)
	{
		VMNativeFunction* function = calltest::NewNativeFunction(qualifiedName, &Unreached);
		TArray<PType*> args, rets;
		for (PType* type : arguments)
		{
			args.Push(type);
		}
		for (PType* type : results)
		{
			rets.Push(type);
		}
		function->Prototype = NewPrototype(rets, args);
		function->VarFlags = isStatic ? VARF_Static : VARF_Method;
		function->FullName = qualifiedName;
		functions[qualifiedName] = function;
		return function;
	}

	// A virtual "Class.Name" declared on the class in its next slot.
	static VMFunction* AddVirtual(PClass* cls, const char* name, std::vector<PType*> results = {})
	{
		const std::string qualified = std::string(cls->TypeName()) + "." + name;
		VMFunction* function = Add(FName(qualified.c_str()).GetChars(), {}, std::move(results), false);
		function->VirtualSlot = cls->Virtuals.Size();
		auto* declared = new PFunction(cls->ScriptType, FName(name));
		TArray<uint32_t> flags;
		TArray<FName> names;
		declared->AddVariant(function->Prototype, flags, names, function, VARF_Method, 0);
		cls->ScriptType->MemberSymbols.AddSymbol(declared);
		cls->Virtuals.Push(function);
		return function;
	}

	static std::vector<std::string> CalledNames()
	{
		std::vector<std::string> names;
		for (const FakeScriptCall& call : calls)
		{
			names.push_back(call.function);
		}
		return names;
	}

private:
	static VMFunction* Find(FName className, FName functionName)
	{
		auto found = functions.find(std::string(className.GetChars()) + "." + functionName.GetChars());
		return found != functions.end() ? found->second : nullptr;
	}

	static int Call(VMFunction* function, VMValue* params, int paramCount, VMReturn* returns, int returnCount)
	{
		FakeScriptCall call;
		call.function = function->FullName;
		call.arguments.assign(params, params + paramCount);
		calls.push_back(call);
		auto answer = answers.find(call.function);
		if (answer == answers.end() || returns == nullptr || returnCount < 1)
		{
			return 0;
		}
		returns[0].SetInt(answer->second);
		return 1;
	}

	// Calls go through Call above, never into the function itself.
	static int Unreached(VMValue*, int, VMReturn*, int)
	{
		return 0;
	}

	FScreenJobScriptCalls saved;
};

}
