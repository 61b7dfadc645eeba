#pragma once
// Functions for the call, native and disassembler tests, made the way the
// engine makes them: in the class-data arena, so that the registry's
// shut-down may end them.

#include <new>

#include "scripting/vm/vm.h"
#include "vm_builder.h"
#include "scripting/vm/functions.h"

namespace calltest
{

inline VMScriptFunction* NewScriptFunction(const char* displayName)
{
	void* memory = ClassDataAllocator.Alloc(sizeof(VMScriptFunction));
	auto* function = ::new (memory) VMScriptFunction(FName(displayName));
	function->DisplayName = displayName;
	return function;
}

inline VMNativeFunction* NewNativeFunction(const char* displayName, VMNativeFunction::NativeCallType entry)
{
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	auto* function = ::new (memory) VMNativeFunction(entry, FName(displayName));
	function->DisplayName = displayName;
	return function;
}

using vmtest::Word;
using vmtest::WordABC;
using vmtest::WordBC;

}
