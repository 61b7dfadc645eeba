#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "../vm/vm_test_support.h"
#include "../vm/vmcall_support.h"
#include "utility/engine_errors.h"
#include "engineservice_support.h"

using servicetest::EngineServices;

namespace
{

// What the last call of a probe function received.
std::vector<VMValue> received;
// The buffer's size while the nested function ran.
unsigned nestedBufferSize = 0;

int RecordArguments(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
{
	received.assign(param, param + paramCount);
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(100 + paramCount);
	return 1;
}

int OtherFunction(VMValue*, int, VMReturn* ret, int returnCount)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(-1);
	return 1;
}

int ReturnNothing(VMValue*, int, VMReturn*, int)
{
	return 0;
}

int Abort(VMValue*, int, VMReturn*, int)
{
	ThrowAbortException(X_OTHER, "probe abort");
}

// Calls back into the dispatcher as map-script code run from a script
// function would, and reads its own arguments only afterwards. The shared
// buffer is left without spare room first, so the inner call moves it.
int CallNested(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
{
	ScriptUtil::Arguments.ShrinkToFit();
	const int inner = ScriptUtil::Exec(FName("Record"), ScriptUtil::Int, 99, ScriptUtil::End);
	nestedBufferSize = ScriptUtil::Arguments.Size();
	const int sum = paramCount == 2 ? param[0].i + param[1].i : -1;
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(sum * 1000 + inner);
	return 1;
}

class ScriptUtilDispatch : public EngineServices
{
protected:
	void SetUp() override
	{
		EngineServices::SetUp();
		received.clear();
		nestedBufferSize = 0;
		PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass("ScriptUtil", sizeof(DObject));
		ASSERT_NE(cls, nullptr);
		ASSERT_NE(NewClassType(cls), nullptr);
		record = AddFunction(cls, "Record", &RecordArguments);
		AddFunction(cls, "Nothing", &ReturnNothing);
		AddFunction(cls, "Abort", &Abort);
		AddFunction(cls, "Nest", &CallNested);
	}

	PFunction* AddFunction(PClass* cls, const char* name, VMNativeFunction::NativeCallType entry)
	{
		auto* function = new PFunction(cls->ScriptType, name);
		TArray<uint32_t> argumentFlags;
		TArray<FName> argumentNames;
		TArray<PType*> none;
		function->AddVariant(NewPrototype(none, none), argumentFlags, argumentNames,
			calltest::NewNativeFunction(name, entry), VARF_Static, 0);
		EXPECT_NE(cls->ScriptType->MemberSymbols.AddSymbol(function), nullptr);
		return function;
	}

	PFunction* record = nullptr;
};

TEST_F(ScriptUtilDispatch, TaggedArgumentsArriveInOrder)
{
	int object = 0;
	int classProbe = 0;
	int address = 0;
	const int result = ScriptUtil::Exec(FName("Record"), ScriptUtil::Pointer, &object, ScriptUtil::Int, 42,
		ScriptUtil::Float, 2.5, ScriptUtil::Class, &classProbe, ScriptUtil::Address, &address, ScriptUtil::Int, -7,
		ScriptUtil::End);
	EXPECT_EQ(result, 106) << "the function's integer result";
	ASSERT_EQ(received.size(), 6u);
	EXPECT_EQ(received[0].a, &object);
	EXPECT_EQ(received[1].i, 42);
	EXPECT_EQ(received[2].f, 2.5);
	EXPECT_EQ(received[3].a, &classProbe);
	EXPECT_EQ(received[4].a, &address);
	EXPECT_EQ(received[5].i, -7);
	EXPECT_EQ(ScriptUtil::Arguments.Size(), 0u) << "the buffer is cut back";
}

TEST_F(ScriptUtilDispatch, EndAloneCallsWithoutArguments)
{
	received.assign(3, VMValue(1));
	EXPECT_EQ(ScriptUtil::Exec(FName("Record"), ScriptUtil::End), 100);
	EXPECT_TRUE(received.empty());
	EXPECT_EQ(ScriptUtil::Exec(FName("Nothing"), ScriptUtil::End), 0) << "no result reads as 0";
}

TEST_F(ScriptUtilDispatch, UnknownTagsAreSkippedAlone)
{
	// 9 is no tag: skipped, and the 1 after it is the next tag.
	EXPECT_EQ(ScriptUtil::Exec(FName("Record"), 9, 1, 42, 0), 101);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].i, 42);

	EXPECT_EQ(ScriptUtil::Exec(FName("Record"), -3, 1, 5, 77, 3, 0.5, 0), 102);
	ASSERT_EQ(received.size(), 2u);
	EXPECT_EQ(received[0].i, 5);
	EXPECT_EQ(received[1].f, 0.5);
}

TEST_F(ScriptUtilDispatch, UnknownFunctionIsARecoverableError)
{
	ScriptUtil::Arguments.Push(VMValue(5));
	try
	{
		ScriptUtil::Exec(FName("Nope"), ScriptUtil::Int, 1, ScriptUtil::End);
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Call to undefined function ScriptUtil.Nope");
	}
	ASSERT_EQ(ScriptUtil::Arguments.Size(), 1u) << "the caller's entries stay, the call's are gone";
	EXPECT_EQ(ScriptUtil::Arguments[0].i, 5);

	try
	{
		ScriptUtil::Exec(FName("Nope"), 0);
		FAIL() << "no error without arguments either";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Call to undefined function ScriptUtil.Nope");
	}
	EXPECT_EQ(ScriptUtil::Functions.CheckKey(FName("Nope")), nullptr) << "a failed lookup is not cached";
}

TEST_F(ScriptUtilDispatch, FunctionsAreLookedUpOnce)
{
	EXPECT_EQ(ScriptUtil::Exec(FName("Record"), ScriptUtil::End), 100);
	// A second lookup would now find the other function.
	record->Variants[0].Implementation = calltest::NewNativeFunction("Other", &OtherFunction);
	EXPECT_EQ(ScriptUtil::Exec(FName("Record"), ScriptUtil::End), 100);
	EXPECT_EQ(ScriptUtil::Functions.CountUsed(), 1u);

	// Clear forgets what was found.
	ScriptUtil::Clear();
	EXPECT_EQ(ScriptUtil::Exec(FName("Record"), ScriptUtil::End), -1);
}

TEST_F(ScriptUtilDispatch, AnAbortLeavesTheBufferAsItWas)
{
	ScriptUtil::Arguments.Push(VMValue(11));
	ScriptUtil::Arguments.Push(VMValue(2.25));
	const vmtest::AbortResult abort = vmtest::CatchAbort(
		[] { ScriptUtil::Exec(FName("Abort"), ScriptUtil::Int, 1, ScriptUtil::Float, 3.0, ScriptUtil::End); });
	EXPECT_TRUE(abort.Aborted);
	EXPECT_NE(abort.Message.find("probe abort"), std::string::npos) << abort.Message;
	ASSERT_EQ(ScriptUtil::Arguments.Size(), 2u);
	EXPECT_EQ(ScriptUtil::Arguments[0].i, 11);
	EXPECT_EQ(ScriptUtil::Arguments[1].f, 2.25);
}

TEST_F(ScriptUtilDispatch, CallsNest)
{
	const int result = ScriptUtil::Exec(FName("Nest"), ScriptUtil::Int, 3, ScriptUtil::Int, 4, ScriptUtil::End);
	EXPECT_EQ(result, 7 * 1000 + 101) << "the outer function saw its own two arguments";
	ASSERT_EQ(received.size(), 1u) << "the inner function saw only its own";
	EXPECT_EQ(received[0].i, 99);
	EXPECT_EQ(nestedBufferSize, 2u) << "the inner call cut back to the outer call's entries";
	EXPECT_EQ(ScriptUtil::Arguments.Size(), 0u);
}

TEST_F(ScriptUtilDispatch, ClearKeepsTheBuffersMemory)
{
	for (int i = 0; i < 20; i++)
	{
		ScriptUtil::Arguments.Push(VMValue(i));
	}
	ScriptUtil::Exec(FName("Record"), ScriptUtil::End);
	const unsigned capacity = ScriptUtil::Arguments.Max();
	ScriptUtil::Clear();
	EXPECT_EQ(ScriptUtil::Arguments.Size(), 0u);
	EXPECT_EQ(ScriptUtil::Arguments.Max(), capacity);
	EXPECT_EQ(ScriptUtil::Functions.CountUsed(), 0u);
}

class ScriptUtilWithoutClass : public EngineServices
{
};

TEST_F(ScriptUtilWithoutClass, NoScriptUtilClassIsAnUndefinedFunction)
{
	EXPECT_THROW(ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, nullptr, ScriptUtil::End),
		CRecoverableError);
	EXPECT_EQ(ScriptUtil::Arguments.Size(), 0u);
}

}
