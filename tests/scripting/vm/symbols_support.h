#pragma once
// Shared helpers of the symbol, scope and class-field tests: the class
// registry and the built-in types for one test, a capture of printed text and
// the disposal of objects the collector would free.

#include <gtest/gtest.h>
#include <string>

#include "console/cvars.h"
#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "console/printf.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "vm_test_support.h"

namespace symtest
{

using TextCapture = vmtest::VMPrintCapture;

// Frees what is left in the all-objects list (destroyed symbols that the
// collector would free), without the stray-free warning.
inline void FreeCollectorObjects()
{
	while (GC::Root != nullptr)
	{
		DObject* object = GC::Root;
		object->Release();
		delete object;
	}
}

// Starts classes and types as the engine does and shuts them down after the
// test, as the engine's clean-up does.
class ScriptWorld : public ::testing::Test
{
protected:
	void SetUp() override
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
		PType::StaticInit();
	}

	void TearDown() override
	{
		FreeCollectorObjects();
		PClass::StaticShutdown();
		PClass::bShutdown = false;
		PClass::bVMOperational = false;
		developer = 0;
	}
};

}
