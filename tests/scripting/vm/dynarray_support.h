#pragma once
// Shared helpers of the dynamic-array and dictionary tests: the script world
// with the native registry built, and calls of registered natives by their
// script class and method names.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "symbols_support.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "vm_test_support.h"
#include "scripting/vm/natives.h"

namespace arraytest
{

class NativeWorld : public symtest::ScriptWorld
{
protected:
	void SetUp() override
	{
		ScriptWorld::SetUp();
		InitImports();
	}

	// The record a script call of cls.method binds to; cls as scripts name it.
	static const NativeFunctionRecord* Record(const char* cls, const char* method)
	{
		PStruct* container = NewStruct(cls, nullptr, true);
		return FindFunction(container, method);
	}

	static VMFunction* Native(const char* cls, const char* method)
	{
		const NativeFunctionRecord* record = Record(cls, method);
		EXPECT_NE(record, nullptr) << cls << "." << method;
		return record != nullptr ? *record->Variable : nullptr;
	}

	static void Call(VMFunction* function, std::initializer_list<VMValue> args)
	{
		std::vector<VMValue> params(args);
		VMCall(function, params.data(), int(params.size()), nullptr, 0);
	}

	static int CallInt(VMFunction* function, std::initializer_list<VMValue> args)
	{
		std::vector<VMValue> params(args);
		int result = -12345;
		VMReturn ret(&result);
		VMCall(function, params.data(), int(params.size()), &ret, 1);
		return result;
	}

	static std::string CallString(VMFunction* function, std::initializer_list<VMValue> args)
	{
		std::vector<VMValue> params(args);
		FString result = "(unset)";
		VMReturn ret(&result);
		VMCall(function, params.data(), int(params.size()), &ret, 1);
		return result.GetChars();
	}

	static void* CallPointer(VMFunction* function, std::initializer_list<VMValue> args)
	{
		std::vector<VMValue> params(args);
		void* result = nullptr;
		VMReturn ret(&result);
		VMCall(function, params.data(), int(params.size()), &ret, 1);
		return result;
	}
};

inline constexpr const char* NullSelfMessage = "VM execution aborted: tried to read from address zero. In function parameter \"self\"";

}
