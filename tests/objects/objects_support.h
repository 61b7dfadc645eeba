#pragma once
// Shared pieces of the object tests: a registry that lives for one test, and
// a capture of printed text.

#include <gtest/gtest.h>
#include <string>

#include "dobject.h"
#include "dobjgc.h"
#include "dobjtype.h"
#include "printf.h"

namespace objectstest
{

// Takes every printed text for its lifetime.
class PrintCapture
{
public:
	PrintCapture() { previous = SetPrintStringHook(&PrintCapture::Take, this); }
	~PrintCapture() { SetPrintStringHook(previous.hook, previous.context); }
	PrintCapture(const PrintCapture&) = delete;
	PrintCapture& operator=(const PrintCapture&) = delete;

	const std::string& Text() const { return text; }

private:
	static void Take(void* context, int, const char* printed) { static_cast<PrintCapture*>(context)->text += printed; }

	PrintHookSlot previous;
	std::string text;
};

// Starts the class registry as the engine does and shuts it down after the
// test, as the engine's clean-up does. Every test leaves the all-objects
// list empty (WP_NOCHANGE is released), which TearDown checks.
class RegistryTest : public ::testing::Test
{
protected:
	void SetUp() override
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

	void TearDown() override
	{
		EXPECT_EQ(GC::Root, nullptr) << "a test left objects in the all-objects list";
		PClass::StaticShutdown();
		PClass::bShutdown = false;
		PClass::bVMOperational = false;
	}

	// Frees an object the way its owner would: released first, no warning.
	static void Free(DObject* object)
	{
		object->Release();
		delete object;
	}
};

}
