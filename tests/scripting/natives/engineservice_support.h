#pragma once
// Shared pieces of the service, quaternion, system and ScriptUtil tests: the
// class registry with the native tables built, natives found by their
// registered names, and the engine's shut-down of the registry and the
// dispatcher after each test.

#include <gtest/gtest.h>

#include "native_call.h"
#include "scripting/natives/script_util.h"
#include "scripting/natives/services.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace servicetest
{

using nativetest::Native;
using nativetest::NativeRecord;

class EngineServices : public nativetest::NativeWorld
{
protected:
	// The engine's clean-up empties the dispatcher and the services before
	// the registry goes.
	void TearDown() override
	{
		ScriptUtil::Clear();
		ClearServices();
		NativeWorld::TearDown();
	}
};

}
