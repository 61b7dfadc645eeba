#pragma once
// The native registries: every native function and native field registers a
// plain record in a data section ("areg", "freg"); InitImports gathers them
// into sorted tables that the script compiler searches by class and name.

#include <cstddef>
#include <cstdint>

#include "objects/registration_sections.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "scripting/vm/value.h"

class PClass;
class PContainerType;
class VMFunction;
class VMNativeFunction;

// The native VM entry: reads its arguments by position, writes at most
// returnCount results and returns how many it wrote.
using VMNativeEntryFunc = int (*)(VMValue* params, int paramCount, VMReturn* returns, int returnCount);

// One native function; five 8-byte slots.
struct NativeFunctionRecord
{
	const char* ClassName;          // with its one-letter prefix: "DObject", "AActor"
	const char* FunctionName;
	VMNativeEntryFunc Entry;
	VMNativeFunction** Variable;    // receives the function made for the record
	void* DirectEntry;              // the same native with typed parameters, or null
};
static_assert(sizeof(NativeFunctionRecord) == 40, "a native function record is five 8-byte slots");

// One native field, or a global variable when ClassName is empty.
struct NativeFieldRecord
{
	const char* ClassName;
	const char* FieldName;
	uintptr_t FieldOffset;          // offset in the object, or the global's address
	uint32_t FieldSize;
	uint32_t BitValue;              // the bit of a boolean packed in an integer, else 0
};
static_assert(sizeof(NativeFieldRecord) == 32, "a native field record is 32 bytes");

extern TArray<NativeFunctionRecord> NativeFunctionTable;
extern TArray<NativeFieldRecord> NativeFieldTable;

// Builds both tables from the registration sections and makes one native
// function object per function record; a second call starts over.
void InitImports();

// Binary searches of the tables; class names without their prefix, case-insensitive.
const NativeFunctionRecord* FindFunction(PContainerType* cls, const char* name);
const NativeFieldRecord* FindField(PContainerType* cls, const char* name);

// The implementation of the first variant of a script-visible function of the
// class or its ancestors; null when there is none.
VMFunction* FindVMFunction(PClass* cls, const char* name);
// "Class.Function".
VMFunction* FindVMFunction(const char* qualifiedName);

// The abort that natives raise for a null argument that must not be null.
[[noreturn]] void NullParam(const char* paramName);

// Hooks of a just-in-time compiler, which this build does not have.
FString JitCaptureStackTrace(int framesToSkip, bool includeNativeFrames, int maxFrames);
void JitRelease();

inline void* NativeDirectEntry(std::nullptr_t) { return nullptr; }
template<class Function>
void* NativeDirectEntry(Function function)
{
	return reinterpret_cast<void*>(function);
}

// A string argument: the VM passes strings by address.
inline const FString& NativeStringParam(VMValue* param, int index)
{
	return *static_cast<const FString*>(param[index].a);
}

// A name argument: scripts pass names as their index into the name table.
// An index outside it, which only hand-made bytecode can hold, reads as None.
inline FName NativeName(int index)
{
	return index >= 0 && index < FName::NameData.NumNames ? FName(ENamedName(index)) : FName(NAME_None);
}

// Write one result only when the caller asked for one, and say how many
// were written.
inline int NativeReturnInt(VMReturn* ret, int returnCount, int value)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(value);
	return 1;
}

inline int NativeReturnFloat(VMReturn* ret, int returnCount, double value)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetFloat(value);
	return 1;
}

inline int NativeReturnString(VMReturn* ret, int returnCount, const FString& value)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetString(value);
	return 1;
}

inline int NativeReturnPointer(VMReturn* ret, int returnCount, void* value)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetPointer(value);
	return 1;
}

// Defines the VM entry of a native and registers it. The body reads
// param[0..paramCount) and writes returns[0..returnCount).
#define VELMOR_NATIVE_RECORD(cls, name, direct) \
	static int VMNative_##cls##_##name(VMValue* param, int paramCount, VMReturn* ret, int returnCount); \
	VMNativeFunction* cls##_##name##_VMPtr = nullptr; \
	static NativeFunctionRecord cls##_##name##_Record = { #cls, #name, &VMNative_##cls##_##name, \
		&cls##_##name##_VMPtr, NativeDirectEntry(direct) }; \
	static NativeFunctionRecord* cls##_##name##_Slot VELMOR_REGISTRATION(areg) = &cls##_##name##_Record; \
	static int VMNative_##cls##_##name([[maybe_unused]] VMValue* param, [[maybe_unused]] int paramCount, \
		[[maybe_unused]] VMReturn* ret, [[maybe_unused]] int returnCount)

#define VELMOR_NATIVE(cls, name) VELMOR_NATIVE_RECORD(cls, name, nullptr)
#define VELMOR_NATIVE_DIRECT(cls, name, direct) VELMOR_NATIVE_RECORD(cls, name, direct)

// Reads the object a method is called on, aborting for a null one.
#define VELMOR_NATIVE_SELF(type) \
	if (paramCount < 1 || param[0].a == nullptr) NullParam("\"self\""); \
	type* self = static_cast<type*>(param[0].a)

// Registers a native field of a class (offset within the object).
#define VELMOR_NATIVE_FIELD(cls, field) \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
	static NativeFieldRecord cls##_##field##_FieldRecord = { #cls, #field, offsetof(cls, field), \
		uint32_t(sizeof(cls::field)), 0 }; \
	_Pragma("GCC diagnostic pop") \
	static NativeFieldRecord* cls##_##field##_FieldSlot VELMOR_REGISTRATION(freg) = &cls##_##field##_FieldRecord;

// Registers a global variable under a script name.
#define VELMOR_NATIVE_GLOBAL(name, variable) \
	static NativeFieldRecord Global_##name##_FieldRecord = { "", #name, reinterpret_cast<uintptr_t>(&variable), \
		uint32_t(sizeof(variable)), 0 }; \
	static NativeFieldRecord* Global_##name##_FieldSlot VELMOR_REGISTRATION(freg) = &Global_##name##_FieldRecord;

// Registers a global engine array (a TArray) that scripts declare as a
// native Array; as with VELMOR_NATIVE_ARRAY_AS, no size is compared.
#define VELMOR_NATIVE_GLOBAL_ARRAY(name, variable) \
	static NativeFieldRecord Global_##name##_FieldRecord = { "", #name, reinterpret_cast<uintptr_t>(&variable), \
		~0u, 0 }; \
	static NativeFieldRecord* Global_##name##_FieldSlot VELMOR_REGISTRATION(freg) = &Global_##name##_FieldRecord;

// Registers a member of an engine record whose C++ names differ from the
// script's: scriptClass carries the one-letter prefix the registry drops
// ("_Sector" for sector_t), and member may reach into a nested record.
#define VELMOR_NATIVE_FIELD_AS(type, scriptClass, member, scriptName) \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
	static NativeFieldRecord scriptClass##_##scriptName##_FieldRecord = { #scriptClass, #scriptName, \
		offsetof(type, member), uint32_t(sizeof(static_cast<type*>(nullptr)->member)), 0 }; \
	_Pragma("GCC diagnostic pop") \
	static NativeFieldRecord* scriptClass##_##scriptName##_FieldSlot VELMOR_REGISTRATION(freg) = \
		&scriptClass##_##scriptName##_FieldRecord;

// Registers an engine array that scripts declare as a native Array: a
// TArray, or a data pointer with its 32-bit count 8 bytes after it. The
// script's type describes that layout rather than the member's C++ type, so
// its size is not compared with the member's.
#define VELMOR_NATIVE_ARRAY_AS(type, scriptClass, member, scriptName) \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
	static NativeFieldRecord scriptClass##_##scriptName##_FieldRecord = { #scriptClass, #scriptName, \
		offsetof(type, member), ~0u, 0 }; \
	_Pragma("GCC diagnostic pop") \
	static NativeFieldRecord* scriptClass##_##scriptName##_FieldSlot VELMOR_REGISTRATION(freg) = \
		&scriptClass##_##scriptName##_FieldRecord;

// Registers one bit of an integer member as a boolean field.
#define VELMOR_NATIVE_FLAG_AS(type, scriptClass, member, scriptName, bit) \
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
	static NativeFieldRecord scriptClass##_##scriptName##_FieldRecord = { #scriptClass, #scriptName, \
		offsetof(type, member), uint32_t(sizeof(static_cast<type*>(nullptr)->member)), uint32_t(bit) }; \
	_Pragma("GCC diagnostic pop") \
	static NativeFieldRecord* scriptClass##_##scriptName##_FieldSlot VELMOR_REGISTRATION(freg) = \
		&scriptClass##_##scriptName##_FieldRecord;
