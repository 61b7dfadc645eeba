#pragma once
// A fake of the script functions that game code looks up by name
// ("DoomCutscenes.BuildMapTransition", cutscene builders): functions
// registered by qualified name with their prototype, and a record of every
// call made through the screen-job call table.

#include <map>
#include <string>
#include <vector>

#include "../scripting/vm/vmcall_support.h"
#include "common/audio/movies/screen_job.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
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

	FakeScriptCalls() : saved(ScreenJobScriptCalls)
	{
		functions.clear();
		calls.clear();
		ScreenJobScriptCalls = {&Find, &Call};
	}
	~FakeScriptCalls()
	{
		ScreenJobScriptCalls = saved;
		functions.clear();
		calls.clear();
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

	static int Call(VMFunction* function, VMValue* params, int paramCount, VMReturn*, int)
	{
		FakeScriptCall call;
		call.function = function->FullName;
		call.arguments.assign(params, params + paramCount);
		calls.push_back(call);
		return 0;
	}

	// Calls go through Call above, never into the function itself.
	static int Unreached(VMValue*, int, VMReturn*, int)
	{
		return 0;
	}

	FScreenJobScriptCalls saved;
};

}
