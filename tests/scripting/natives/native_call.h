#pragma once
// Calling registered natives the way compiled scripts call them: arguments
// as VM values, results through typed result slots, aborts caught.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../vm/symbols_support.h"
#include "../vm/vm_test_support.h"
#include "utility/fstring.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace nativetest
{

// Starts classes, types and the native tables as the engine does before any
// script runs.
class NativeWorld : public symtest::ScriptWorld
{
protected:
	void SetUp() override
	{
		symtest::ScriptWorld::SetUp();
		InitImports();
	}
};

// The record of a registered native, by the names it was registered under,
// or null.
inline const NativeFunctionRecord* NativeRecord(const char* className, const char* functionName)
{
	for (const NativeFunctionRecord& record : NativeFunctionTable)
	{
		if (strcmp(record.ClassName, className) == 0 && strcmp(record.FunctionName, functionName) == 0)
		{
			return &record;
		}
	}
	return nullptr;
}

// The VM function InitImports made for a registered native, or null.
inline VMNativeFunction* Native(const char* className, const char* functionName)
{
	const NativeFunctionRecord* record = NativeRecord(className, functionName);
	return record != nullptr ? *record->Variable : nullptr;
}

inline int Call(VMFunction* function, std::vector<VMValue> arguments, std::initializer_list<VMReturn> results = {})
{
	std::vector<VMReturn> slots(results);
	return VMCall(function, arguments.data(), int(arguments.size()), slots.empty() ? nullptr : slots.data(),
		int(slots.size()));
}

inline int CallInt(VMFunction* function, std::vector<VMValue> arguments)
{
	int result = 0x7EEEEEEE;
	Call(function, std::move(arguments), {VMReturn(&result)});
	return result;
}

inline std::string CallString(VMFunction* function, std::vector<VMValue> arguments)
{
	FString result = "(not written)";
	Call(function, std::move(arguments), {VMReturn(&result)});
	return std::string(result.GetChars(), result.Len());
}

// The abort's whole message, or "" when the call returned normally.
inline std::string AbortOf(VMFunction* function, std::vector<VMValue> arguments)
{
	vmtest::AbortResult result = vmtest::CatchAbort([&] { Call(function, arguments); });
	return result.Aborted ? result.Message : std::string();
}

}
