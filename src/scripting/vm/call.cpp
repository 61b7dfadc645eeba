#include "scripting/vm/call.h"

#include "scripting/vm/symbols.h"
#include "scripting/vm/errors.h"

namespace
{

// The first words of two trivial bodies the compiler emits: ret with the
// final bit and nil (an empty function, typically a virtual a class leaves
// alone), and ret with the final bit of integer constant 0 ("return false").
// Calls of those skip the frame entirely.
constexpr uint32_t ReturnNothingWord = 0x00808065;
constexpr uint32_t ReturnKonstIntWord = 0x00048065;

// Keeps the script time right when the call ends in an abort. The decision
// to time is kept so that a statistics page opened meanwhile sees no half pair.
struct ScriptTimeScope
{
	ScriptTimeScope() : timed(VMScriptTimingOn())
	{
		if (timed)
		{
			VMCycles[0].Clock();
		}
	}
	~ScriptTimeScope()
	{
		if (timed)
		{
			VMCycles[0].Unclock();
		}
	}
	const bool timed;
	ScriptTimeScope(const ScriptTimeScope&) = delete;
	ScriptTimeScope& operator=(const ScriptTimeScope&) = delete;
};

// The script half of VMCall. Apart, so that a native's call is a jump to
// its routine: with the script path in the same function, the native's
// path saved and restored the five registers the script path keeps.
[[gnu::noinline]] int CallScriptFunction(VMScriptFunction* script, VMValue* params, int numparams, VMReturn* ret, int numret)
{
	if (script->Instructions == nullptr || script->InstructionCount <= 0)
	{
		return 0;
	}
	const uint32_t first = script->Instructions[0];
	if (first == ReturnNothingWord)
	{
		return 0;
	}
	if (first == ReturnKonstIntWord && script->NumKonstD > 0)
	{
		if (numret == 0)
		{
			return 0;
		}
		ret[0].SetInt(script->IntConstants[0]);
		return 1;
	}
	// The interpreter copies ArgCount slots into registers whatever count it
	// is given; fewer would read past the caller's array.
	if (numparams < script->ArgCount)
	{
		ThrowAbortException(X_OTHER, "Not enough arguments for %s (%d given, %d expected)", script->DisplayName,
			numparams, int(script->ArgCount));
	}
	ScriptTimeScope timing;
	return script->CallEntry(script, params, numparams, ret, numret);
}

}

int VMCall(VMFunction* func, VMValue* params, int numparams, VMReturn* ret, int numret)
{
	if (func->VarFlags & VARF_Native)
	{
		return static_cast<VMNativeFunction*>(func)->NativeEntry(params, numparams, ret, numret);
	}
	return CallScriptFunction(static_cast<VMScriptFunction*>(func), params, numparams, ret, numret);
}

int VMCallWithDefaults(VMFunction* func, TArray<VMValue>& params, VMReturn* ret, int numret)
{
	const unsigned given = params.Size();
	if (func->DefaultValues.Size() > given)
	{
		params.Resize(func->DefaultValues.Size());
		for (unsigned i = given; i < params.Size(); i++)
		{
			params[i] = func->DefaultValues[i].Value;
		}
	}
	return VMCall(func, params.Data(), int(params.Size()), ret, numret);
}
