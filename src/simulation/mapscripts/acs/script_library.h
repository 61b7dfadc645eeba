#pragma once
// The engine's script library functions ("ScriptUtil": inventory and weapon
// operations written in script) that map scripts call by name. The script
// natives fill the entry at start-up (InstallNativeHooks,
// scripting/natives/hook_fills.cpp); tests put recorders in. Unfilled, every call answers 0.

#include "scripting/vm/value.h"
#include "utility/name.h"

struct FACSScriptLibrary
{
	// The named function with the arguments; its integer result.
	int (*Exec)(FName function, const VMValue* args, int count) = nullptr;
};
extern FACSScriptLibrary ACSScriptLibrary;

// A call through the table with the arguments in order.
template <typename... Args>
int ACSLibraryCall(FName function, Args... args)
{
	if (ACSScriptLibrary.Exec == nullptr) return 0;
	const VMValue values[] = { VMValue(args)... };
	return ACSScriptLibrary.Exec(function, values, int(sizeof...(Args)));
}
