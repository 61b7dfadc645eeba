#pragma once
// Functions for the call, native and disassembler tests, made the way the
// engine makes them: in the class-data arena, so that the registry's
// shut-down may end them.

#include <new>

#include "vm.h"
#include "vmfunction.h"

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

// Builds an instruction word from its four bytes.
constexpr uint32_t Word(int op, int a, int b, int c)
{
	return uint32_t(op) | (uint32_t(a) << 8) | (uint32_t(b) << 16) | (uint32_t(c) << 24);
}

constexpr uint32_t WordBC(int op, int a, int bc)
{
	return uint32_t(op) | (uint32_t(a) << 8) | (uint32_t(bc & 0xFFFF) << 16);
}

constexpr uint32_t WordABC(int op, int abc)
{
	return uint32_t(op) | (uint32_t(abc) << 8);
}

}
