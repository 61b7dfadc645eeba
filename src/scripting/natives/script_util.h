#pragma once
// Calls from native code into the static functions of the script class
// "ScriptUtil" (inventory and weapon operations that are written in script),
// by name, with a tagged argument list:
//   ScriptUtil::Exec(NAME_GiveInventory, ScriptUtil::Pointer, actor,
//       ScriptUtil::Int, itemName, ScriptUtil::Int, amount, ScriptUtil::End);
// Arguments are built in one process-wide buffer: each call appends above its
// caller's entries and cuts back to them when it returns, so calls nest.

#include <cstdarg>

#include "utility/name.h"
#include "utility/tarray.h"
#include "scripting/vm/vm.h"

class ScriptUtil
{
public:
	// Each tag is followed by its value, except End. A tag outside these is
	// skipped alone, and the next word is read as a tag again.
	enum ArgumentTag
	{
		End = 0,
		Int = 1,      // int
		Pointer = 2,  // object or other pointer
		Float = 3,    // double
		Address = 4,  // pointer-sized value
		Class = 5,    // class descriptor
	};

	// Calls the function with the tagged arguments; returns its integer
	// result, 0 when it returns nothing. An unknown function is a
	// recoverable error; the buffer is cut back also when the call throws.
	static int Exec(FName functionName, ...);
	// Appends one argument per tag up to End.
	static void BuildParameters(va_list arguments);
	// Calls the function with the buffer's entries from first on.
	static int RunFunction(FName functionName, unsigned first, VMReturn& ret);
	// Empties the buffer (keeping its memory) and forgets every function
	// found; called before the class registry shuts down, whose shut-down
	// ends the functions.
	static void Clear();

	static TArray<VMValue> Arguments;
	static TMap<FName, VMFunction*> Functions;
};
