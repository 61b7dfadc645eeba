#pragma once
// Shared pieces of the service, quaternion, system and ScriptUtil tests: the
// class registry with the native tables built, natives found by their
// registered names, and the engine's shut-down of the registry and the
// dispatcher after each test.

#include <cstring>
#include <gtest/gtest.h>

#include "../vm/symbols_support.h"
#include "scriptutil.h"
#include "services.h"
#include "vm.h"
#include "vmnatives.h"

namespace servicetest
{

// The VM function InitImports made for a registered native, or null.
inline VMNativeFunction* Native(const char* className, const char* functionName)
{
	for (const NativeFunctionRecord& record : NativeFunctionTable)
	{
		if (strcmp(record.ClassName, className) == 0 && strcmp(record.FunctionName, functionName) == 0)
		{
			return *record.Variable;
		}
	}
	return nullptr;
}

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

class EngineServices : public symtest::ScriptWorld
{
protected:
	void SetUp() override
	{
		ScriptWorld::SetUp();
		InitImports();
	}

	// The engine's clean-up empties the dispatcher and the services before
	// the registry goes.
	void TearDown() override
	{
		ScriptUtil::Clear();
		ClearServices();
		ScriptWorld::TearDown();
	}
};

}
