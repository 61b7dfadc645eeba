#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "objects/object.h"
#include "symbols_support.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/call.h"
#include "vmcall_support.h"
#include "scripting/vm/natives.h"

using calltest::NewNativeFunction;
using calltest::NewScriptFunction;
using calltest::Word;
using symtest::ScriptWorld;

namespace
{

// What the last spied call received.
struct CallRecord
{
	int calls = 0;
	std::vector<int> ints;
	int numparams = -1;
	int numret = -1;
	void* self = nullptr;
};
CallRecord spied;

int SpyEntry(VMFunction*, VMValue* params, int numparams, VMReturn* ret, int numret)
{
	spied.calls++;
	spied.numparams = numparams;
	spied.numret = numret;
	spied.ints.assign(numparams, 0);
	for (int i = 0; i < numparams; i++)
	{
		spied.ints[i] = params[i].i;
	}
	if (numret > 0)
	{
		ret[0].SetInt(99);
		return 1;
	}
	return 0;
}

int SpyNative(VMValue* params, int numparams, VMReturn* ret, int numret)
{
	spied.self = numparams > 0 ? params[0].a : nullptr;
	return SpyEntry(nullptr, params, numparams, ret, numret);
}

class Calls : public ScriptWorld
{
protected:
	void SetUp() override
	{
		ScriptWorld::SetUp();
		spied = CallRecord();
	}

	// A script function whose code is the given words, bound to the spy in
	// place of an interpreter so that a run shows up without executing.
	VMScriptFunction* Script(const char* name, std::initializer_list<uint32_t> code, int argCount = 0,
		std::initializer_list<int> intConstants = {})
	{
		VMScriptFunction* function = NewScriptFunction(name);
		function->Alloc(int(code.size()), int(intConstants.size()), 0, 0, 0, 0);
		int i = 0;
		for (uint32_t word : code)
		{
			function->Instructions[i++] = word;
		}
		i = 0;
		for (int value : intConstants)
		{
			function->IntConstants[i++] = value;
		}
		function->ArgCount = uint8_t(argCount);
		function->CallEntry = &SpyEntry;
		return function;
	}

	static std::string AbortText(VMFunction* function, VMValue* params, int numparams)
	{
		try
		{
			VMCall(function, params, numparams, nullptr, 0);
		}
		catch (const CVMAbortException& error)
		{
			return error.GetMessage();
		}
		return "(no abort)";
	}
};

constexpr uint32_t ReturnNothing = 0x00808065;
constexpr uint32_t ReturnIntConst0 = 0x00048065;

TEST_F(Calls, TrivialBodiesAreAnsweredWithoutRunning)
{
	VMScriptFunction* empty = Script("Test.Empty", { ReturnNothing }, 2);
	int target = -5;
	VMReturn ret(&target);
	EXPECT_EQ(VMCall(empty, nullptr, 0, &ret, 1), 0) << "no argument check for a body that never runs";
	EXPECT_EQ(target, -5) << "the return-nothing body leaves ret alone";

	VMScriptFunction* constant = Script("Test.Constant", { ReturnIntConst0 }, 0, { 42 });
	EXPECT_EQ(VMCall(constant, nullptr, 0, &ret, 0), 0);
	EXPECT_EQ(target, -5);
	EXPECT_EQ(VMCall(constant, nullptr, 0, &ret, 1), 1);
	EXPECT_EQ(target, 42);

	VMScriptFunction* noCode = Script("Test.NoCode", {});
	EXPECT_EQ(VMCall(noCode, nullptr, 0, &ret, 1), 0);

	EXPECT_EQ(spied.calls, 0) << "none of these reaches the interpreter";
	EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);
}

TEST_F(Calls, OtherBodiesRunThroughTheCallEntry)
{
	// The same ret word with another slot is no shortcut.
	VMScriptFunction* function = Script("Test.Run", { Word(OP_RET, 0x81, 128, 0) }, 2);
	VMValue params[2] = { 7, 8 };
	int target = 0;
	VMReturn ret(&target);
	EXPECT_EQ(VMCall(function, params, 2, &ret, 1), 1);
	EXPECT_EQ(spied.calls, 1);
	EXPECT_EQ(spied.ints, (std::vector<int>{ 7, 8 }));
	EXPECT_EQ(target, 99);
}

TEST_F(Calls, TooFewArgumentsAbortBeforeAnyFrame)
{
	VMScriptFunction* function = Script("Test.NeedsThree", { Word(OP_NOP, 0, 0, 0) }, 3);
	VMValue params[3] = { 1, 2, 3 };
	EXPECT_EQ(AbortText(function, params, 2),
		"VM execution aborted: Not enough arguments for Test.NeedsThree (2 given, 3 expected)");
	EXPECT_EQ(AbortText(function, nullptr, 0),
		"VM execution aborted: Not enough arguments for Test.NeedsThree (0 given, 3 expected)");
	EXPECT_EQ(spied.calls, 0);
	EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);

	EXPECT_EQ(AbortText(function, params, 3), "(no abort)");
	EXPECT_EQ(spied.calls, 1);
}

TEST_F(Calls, DefaultsFillMissingTrailingArguments)
{
	VMNativeFunction* native = NewNativeFunction("Test.Defaults [Native]", &SpyNative);
	for (int value : { 10, 20, 30 })
	{
		VMDefaultValue entry;
		entry.Value = VMValue(value);
		native->DefaultValues.Push(entry);
	}

	struct Case
	{
		std::vector<int> given;
		std::vector<int> received;
	};
	const Case cases[] = {
		{ {}, { 10, 20, 30 } },
		{ { 1 }, { 1, 20, 30 } },
		{ { 1, 2, 3 }, { 1, 2, 3 } },
		{ { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
	};
	for (const Case& test : cases)
	{
		TArray<VMValue> params;
		for (int value : test.given)
		{
			params.Push(VMValue(value));
		}
		spied = CallRecord();
		VMCallWithDefaults(native, params, nullptr, 0);
		EXPECT_EQ(spied.ints, test.received) << test.given.size() << " given";
	}

	// A script function that would be short of arguments gets them too.
	VMScriptFunction* script = Script("Test.ScriptDefaults", { Word(OP_NOP, 0, 0, 0) }, 2);
	for (int value : { 5, 6 })
	{
		VMDefaultValue entry;
		entry.Value = VMValue(value);
		script->DefaultValues.Push(entry);
	}
	TArray<VMValue> one;
	one.Push(VMValue(4));
	spied = CallRecord();
	VMCallWithDefaults(script, one, nullptr, 0);
	EXPECT_EQ(spied.ints, (std::vector<int>{ 4, 6 }));
}

TEST_F(Calls, NativesAreCalledDirectly)
{
	VMNativeFunction* native = NewNativeFunction("Test.Native [Native]", &SpyNative);
	VMValue params[2] = { 3, 4 };
	int target = 0;
	VMReturn ret(&target);
	EXPECT_EQ(VMCall(native, params, 2, &ret, 1), 1);
	EXPECT_EQ(target, 99);
	EXPECT_EQ(VMCall(native, params, 2, &ret, 0), 0);
	EXPECT_EQ(spied.calls, 2);
}

// Object's natives, reached as scripts reach them.
class ObjectNatives : public Calls
{
protected:
	void SetUp() override
	{
		Calls::SetUp();
		InitImports();
	}

	void TearDown() override
	{
		PClass::bVMOperational = false;
		Calls::TearDown();
	}

	static VMNativeFunction* Native(const char* name)
	{
		const NativeFunctionRecord* record = FindFunction(NewClassType(RUNTIME_CLASS(DObject)), name);
		EXPECT_NE(record, nullptr) << name;
		return record != nullptr ? *record->Variable : nullptr;
	}
};

TEST_F(ObjectNatives, NullSelfAbortsOnlyTheScript)
{
	for (const char* name : { "GetNetworkID", "Destroy", "EnableNetworking" })
	{
		VMNativeFunction* native = Native(name);
		ASSERT_NE(native, nullptr);
		VMValue params[2] = { static_cast<DObject*>(nullptr), 1 };
		int target = 0;
		VMReturn ret(&target);
		EXPECT_EQ(AbortText(native, params, 2),
			"VM execution aborted: tried to read from address zero. In function parameter \"self\"") << name;
		EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);

		// Through the call entry the native prints the message once and
		// names itself in the stack trace.
		symtest::TextCapture printed;
		EXPECT_THROW(native->CallEntry(native, params, 2, &ret, 1), CVMAbortException);
		EXPECT_NE(printed.Text().find("In function parameter \"self\""), std::string::npos);
		EXPECT_EQ(std::string(CVMAbortException::stacktrace.GetChars()),
			std::string("Called from Object.") + name + " [Native]\n");
		EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);
	}
}

int onDestroyCalls;
DObject* onDestroySelf;
int CountOnDestroy(VMValue* params, int numparams, VMReturn*, int numret)
{
	onDestroyCalls++;
	onDestroySelf = numparams == 1 && numret == 0 ? static_cast<DObject*>(params[0].a) : nullptr;
	return 0;
}
int WrongOnDestroy(VMValue*, int, VMReturn*, int)
{
	ADD_FAILURE() << "the base class's OnDestroy ran instead of the override";
	return 0;
}

TEST_F(ObjectNatives, DestroyRunsTheScriptOverrideOnce)
{
	PClass* object = RUNTIME_CLASS(DObject);
	// The script type the front end would make for Object.
	ASSERT_NE(NewClassType(object), nullptr);
	TArray<PType*> none;
	VMNativeFunction* base = NewNativeFunction("Object.OnDestroy", &WrongOnDestroy);
	base->Prototype = NewPrototype(none, none);
	base->VirtualSlot = 0;
	auto* symbol = new PFunction(object->ScriptType, "OnDestroy");
	TArray<uint32_t> flags;
	TArray<FName> names;
	symbol->AddVariant(base->Prototype, flags, names, base, VARF_Method, 0);
	ASSERT_NE(object->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr);

	PClass* probe = object->CreateDerivedClass("OnDestroyProbe", sizeof(DObject));
	ASSERT_NE(probe, nullptr);
	probe->Virtuals.Push(NewNativeFunction("OnDestroyProbe.OnDestroy", &CountOnDestroy));

	onDestroyCalls = 0;
	DObject* quiet = new DObject(probe);
	quiet->Destroy();
	EXPECT_EQ(onDestroyCalls, 0) << "no script runs before the VM is operational";

	PClass::bVMOperational = true;
	DObject* loud = new DObject(probe);
	loud->Destroy();
	EXPECT_EQ(onDestroyCalls, 1);
	EXPECT_EQ(onDestroySelf, loud);

	// A class whose table has no entry there is skipped.
	PClass* bare = object->CreateDerivedClass("OnDestroyBare", sizeof(DObject));
	DObject* plain = new DObject(bare);
	plain->Destroy();
	EXPECT_EQ(onDestroyCalls, 1);

	for (DObject* done : { quiet, loud, plain })
	{
		done->Release();
		delete done;
	}
}

}
