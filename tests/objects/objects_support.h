#pragma once
// Shared pieces of the object tests: a registry that lives for one test, and
// a capture of printed text.

#include <gtest/gtest.h>
#include <string>

#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "scripting/vm/types.h"
#include "support/print_capture.h"
#include "console/printf.h"

namespace objectstest
{

using ::PrintCapture;

// What a writer wrote.
inline std::string Finish(FSerializer& arc)
{
	return arc.GetOutput();
}

// Runs one read on a document {"k": value} and reports what was printed,
// and "#n" after it for n errors.
template <class T>
std::string ReadOne(const std::string& jsonValue, T& value)
{
	const std::string json = "{\"k\":" + jsonValue + "}";
	PrintCapture capture;
	FSerializer arc;
	EXPECT_TRUE(arc.OpenReader(json.data(), json.size()));
	Serialize(arc, "k", value, (T*)nullptr);
	return capture.Text() + (arc.mErrors ? "#" + std::to_string(arc.mErrors) : "");
}

// Starts the class registry as the engine does.
inline void StartRegistry()
{
	// Earlier tests' collections (the shut-down runs two) leave the other
	// white current; every test starts from the process's initial colours.
	if (GC::Root == nullptr)
	{
		GC::CurrentWhite = FlagWhiteA | FlagFixed;
		GC::State = CollectorState::Pause;
	}
	NetworkEntityManager::NetIDStart = 9;
	PClass::StaticInit();
}

// Shuts the registry down as the engine's clean-up does, leaving it ready to
// start again.
inline void StopRegistry()
{
	PClass::StaticShutdown();
	PClass::bShutdown = false;
	PClass::bVMOperational = false;
}

// Frees every object still in the all-objects list, released first so that
// none warns of being freed outside the collector.
inline void FreeAllObjects()
{
	while (GC::Root != nullptr)
	{
		DObject* object = GC::Root;
		object->Release();
		delete object;
	}
}

// A registry that lives for one test. Every test leaves the all-objects list
// empty (WP_NOCHANGE is released), which TearDown checks.
class RegistryTest : public ::testing::Test
{
protected:
	void SetUp() override { StartRegistry(); }

	void TearDown() override
	{
		EXPECT_EQ(GC::Root, nullptr) << "a test left objects in the all-objects list";
		StopRegistry();
	}

	// Frees an object the way its owner would: released first, no warning.
	static void Free(DObject* object)
	{
		object->Release();
		delete object;
	}
};

// A registry with the script types, for tests of the saved forms of values.
class TypeRegistryTest : public RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		PType::StaticInit();
	}

	void TearDown() override
	{
		GC::FullGC();
		RegistryTest::TearDown();
	}

	// The document {"k": <value>} as one type writes it.
	static std::string WriteOne(const PType* type, const void* addr)
	{
		FSerializer arc;
		arc.OpenWriter();
		type->WriteValue(arc, "k", addr);
		return arc.GetOutput();
	}
};

}
