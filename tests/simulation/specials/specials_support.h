#pragma once
// Shared by the specials tests.

#include <new>

#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "../../scripting/frontend/actor_world.h"

// The native's VM entry as the VM would call it: in the class-data arena,
// which the registry's shut-down ends.
inline VMNativeFunction* NativeEntry(const char* className, const char* name)
{
	const NativeFunctionRecord* record = actortest::FindNativeRecord(className, name);
	if (record == nullptr) return nullptr;
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	return ::new (memory) VMNativeFunction(record->Entry, FName(name));
}
