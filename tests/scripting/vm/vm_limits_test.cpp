// The limits on a thread's scripts: calls nested past the entry limit or the
// frame bytes overflow the VM stack, and a call from native code that takes
// more backward jumps and script calls than the runaway limit is ended; both
// are script errors after which the stack is empty and the next call runs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vm_builder.h"
#include "vm_test_support.h"

using namespace vmtest;

namespace
{

// Lowers the runaway limit for one test, so that a sanitized build reaches
// it in a moment.
struct RunawayLimit
{
	explicit RunawayLimit(int64_t limit) : saved(VMRunawayLimit) { VMRunawayLimit = limit; }
	~RunawayLimit() { VMRunawayLimit = saved; }
	const int64_t saved;
};

// A native made for one test, taken off the list of all functions again.
struct TestNative : VMNativeFunction
{
	TestNative(NativeCallType entry, const char* name, const char* displayName) : VMNativeFunction(entry, FName(name))
	{
		DisplayName = displayName;
	}
	~TestNative() override
	{
		for (unsigned i = 0; i < AllFunctions.Size(); ++i)
		{
			if (AllFunctions[i] == this)
			{
				AllFunctions.Delete(i);
				break;
			}
		}
	}
};

// The head of int f(int n) that calls itself: n == 0 jumps over the six
// words that follow to the last one, and d1 = n - 1 is pushed. Answers the
// constant that is to hold the function itself.
int SelfCallHead(FunctionBuilder& b)
{
	b.Regs(2, 0, 0, 0);
	b.MaxParam = 1;
	b.ArgTypes = {REGT_INT};
	const int self = b.KonstA(nullptr);
	b.Emit(OP_EQ_K, CMP_CHECK, 0, b.KonstD(0));
	b.EmitABC(OP_JMP, 6);
	b.Emit(OP_ADDI, 1, 0, -1);
	b.EmitBC(OP_PARAM, REGT_INT, 1);
	return self;
}

int CountOf(const std::string& text, const std::string& part)
{
	int count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
	{
		++count;
	}
	return count;
}

class VMLimits : public ::testing::TestWithParam<Engine>
{
protected:
	void TearDown() override
	{
		EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr) << "an abort left a frame behind";
		EXPECT_EQ(GlobalVMStack.Entries, 0) << "an abort left an entry counted";
	}

	// int f(int n) { return n == 0 ? 0 : f(n - 1) + 1; } with extra bytes of
	// locals in each frame.
	ScriptFunctionPtr Recurse(const char* name, int extra = 0)
	{
		FunctionBuilder b;
		b.ExtraSpace = extra;
		const int self = SelfCallHead(b);
		b.Emit(OP_CALL_K, self, 1, 1);
		b.Emit(OP_RESULT, 0, REGT_INT, 1);
		b.Emit(OP_ADDI, 1, 1, 1);
		b.Emit(OP_RET, FinalSlot0, REGT_INT, 1);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		b.Line(0, 5);
		ScriptFunctionPtr func = b.Make(name);
		func->AddressConstants[self] = func.get();
		func->CallEntry = GetParam().Exec;
		return func;
	}

	// do { n--; } while (0 < n); one backward jump fewer than n.
	ScriptFunctionPtr CountDown(const char* name)
	{
		FunctionBuilder b;
		b.Regs(1, 0, 0, 0);
		b.ArgTypes = {REGT_INT};
		b.Emit(OP_ADDI, 0, 0, -1);
		b.Emit(OP_LT_KR, CMP_CHECK, b.KonstD(0), 0);
		b.EmitJump(0);
		b.EmitBC(OP_RETI, FinalSlot0, 1);
		b.Line(0, 9);
		ScriptFunctionPtr func = b.Make(name);
		func->CallEntry = GetParam().Exec;
		return func;
	}

	int Call(VMScriptFunction* func, int argument)
	{
		VMValue arg(argument);
		int result = -1;
		VMReturn ret(&result);
		GetParam().Exec(func, &arg, 1, &ret, 1);
		return result;
	}
};

}

TEST_P(VMLimits, EndlessRecursionOverflowsTheStackAndTheNextCallRuns)
{
	ScriptFunctionPtr func = Recurse("Test.Recurse");
	EXPECT_EQ(Call(func.get(), 1000), 1000);
	AbortResult abort = CatchAbort([&] { Call(func.get(), 1000000); });
	EXPECT_EQ(abort.Message, "VM execution aborted: VM stack overflow calling Test.Recurse");
	EXPECT_EQ(abort.Printed, "\034GVM execution aborted: VM stack overflow calling Test.Recurse\n");
	// One line for every frame, however the interpreter nested them.
	const int lines = CountOf(abort.StackTrace, "Called from Test.Recurse at test.fn, line 5\n");
	EXPECT_EQ(lines, CountOf(abort.StackTrace, "\n"));
	EXPECT_GE(lines, VMMaxEntries);
	EXPECT_LT(lines, 100 * VMMaxEntries);
	EXPECT_EQ(GlobalVMStack.Entries, 0);
	EXPECT_EQ(Call(func.get(), 1000), 1000);
}

namespace
{

// The script calls the native, which calls the script again while any
// calls remain: each turn is one more interpreter entry.
int reentriesLeft = 0;
VMScriptFunction* reentered = nullptr;

int Reenter(VMValue*, int, VMReturn*, int)
{
	if (reentriesLeft-- > 0)
	{
		VMCall(reentered, nullptr, 0, nullptr, 0);
	}
	return 0;
}

}

TEST_P(VMLimits, NativesBetweenScriptsNestEntries)
{
	TestNative native(&Reenter, "Reenter", "Test.Reenter [Native]");
	FunctionBuilder b;
	b.Emit(OP_CALL_K, b.KonstA(&native), 0, 0);
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	b.Line(0, 3);
	ScriptFunctionPtr script = b.Make("Test.Script");
	script->CallEntry = GetParam().Exec;
	reentered = script.get();

	// The outermost entry and as many again as the limit leaves.
	reentriesLeft = VMMaxEntries - 1;
	EXPECT_FALSE(CatchAbort([&] { GetParam().Exec(script.get(), nullptr, 0, nullptr, 0); }).Aborted);
	EXPECT_EQ(reentriesLeft, -1);

	reentriesLeft = VMMaxEntries;
	AbortResult abort = CatchAbort([&] { GetParam().Exec(script.get(), nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, "VM execution aborted: VM stack overflow calling Test.Script");
	EXPECT_EQ(CountOf(abort.StackTrace, "Called from Test.Script at test.fn, line 3\n"), VMMaxEntries);
	EXPECT_EQ(CountOf(abort.StackTrace, "Called from Test.Reenter [Native]\n"), VMMaxEntries);
	EXPECT_EQ(abort.StackTrace.rfind("Called from Test.Script at test.fn, line 3\n"),
		abort.StackTrace.size() - strlen("Called from Test.Script at test.fn, line 3\n"));

	reentriesLeft = 3;
	EXPECT_FALSE(CatchAbort([&] { GetParam().Exec(script.get(), nullptr, 0, nullptr, 0); }).Aborted);
}

TEST_P(VMLimits, FramesPastTheirBytesOverflowTheStack)
{
	// A megabyte of locals in each frame: the bytes run out long before
	// the entries do.
	ScriptFunctionPtr func = Recurse("Test.Big", 1 << 20);
	EXPECT_EQ(Call(func.get(), 20), 20);
	AbortResult abort = CatchAbort([&] { Call(func.get(), 1000); });
	EXPECT_EQ(abort.Message, "VM execution aborted: VM stack overflow calling Test.Big");
	const int lines = CountOf(abort.StackTrace, "Called from Test.Big at test.fn, line 5\n");
	EXPECT_GE(lines, int(VMMaxFrameBytes >> 20) - 2);
	EXPECT_LE(lines, int(VMMaxFrameBytes >> 20));
	EXPECT_EQ(Call(func.get(), 20), 20);
}

TEST_P(VMLimits, AnEndlessLoopIsEndedAsARunaway)
{
	RunawayLimit limit(100000);
	FunctionBuilder b;
	b.Emit(OP_NOP);
	b.EmitJump(1);
	b.Line(0, 7);
	ScriptFunctionPtr spin = b.Make("Test.Spin");
	AbortResult abort = CatchAbort([&] { GetParam().Exec(spin.get(), nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, "VM execution aborted: Runaway Test.Spin terminated at test.fn, line 7");
	EXPECT_EQ(abort.Printed, "\034GVM execution aborted: Runaway Test.Spin terminated at test.fn, line 7\n");
	EXPECT_EQ(abort.StackTrace, "Called from Test.Spin at test.fn, line 7\n");

	ScriptFunctionPtr countDown = CountDown("Test.CountDown");
	EXPECT_EQ(Call(countDown.get(), 1000), 1);
}

TEST_P(VMLimits, TheLimitCountsEveryBackwardJump)
{
	ScriptFunctionPtr countDown = CountDown("Test.CountDown");
	{
		RunawayLimit limit(500);
		EXPECT_EQ(Call(countDown.get(), 501), 1);
		AbortResult abort = CatchAbort([&] { Call(countDown.get(), 502); });
		EXPECT_EQ(abort.Message, "VM execution aborted: Runaway Test.CountDown terminated at test.fn, line 9");
		EXPECT_EQ(abort.StackTrace, "Called from Test.CountDown at test.fn, line 9\n");
	}

	// Two nested loops: the inner back edge is the one the interpreter
	// remembers, the outer one is taken the long way each time. k * m - 1
	// backward jumps in all.
	FunctionBuilder b;
	b.Regs(3, 0, 0, 0);
	b.ArgTypes = {REGT_INT, REGT_INT};
	const int zero = b.KonstD(0);
	b.Emit(OP_MOV, 2, 1);
	b.Emit(OP_ADDI, 2, 2, -1);
	b.Emit(OP_LT_KR, CMP_CHECK, zero, 2);
	b.EmitJump(1);
	b.Emit(OP_ADDI, 0, 0, -1);
	b.Emit(OP_LT_KR, CMP_CHECK, zero, 0);
	b.EmitJump(0);
	b.EmitBC(OP_RETI, FinalSlot0, 1);
	ScriptFunctionPtr nested = b.Make("Test.Nested");
	auto run = [&] {
		VMValue args[] = {VMValue(50), VMValue(40)};
		GetParam().Exec(nested.get(), args, 2, nullptr, 0);
	};
	{
		RunawayLimit limit(50 * 40 - 1);
		EXPECT_FALSE(CatchAbort(run).Aborted);
	}
	{
		RunawayLimit limit(50 * 40 - 2);
		EXPECT_EQ(CatchAbort(run).Message, "VM execution aborted: Runaway Test.Nested terminated at test.fn, line -1");
	}
}

TEST_P(VMLimits, ScriptCallsCountTowardTheLimit)
{
	// void f(int n) { if (n != 0) { f(n - 1); f(n - 1); } }: no loop, but
	// 2^(n+1) - 2 calls.
	FunctionBuilder b;
	const int self = SelfCallHead(b);
	b.Emit(OP_CALL_K, self, 1, 0);
	b.EmitBC(OP_PARAM, REGT_INT, 1);
	b.Emit(OP_CALL_K, self, 1, 0);
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	ScriptFunctionPtr twice = b.Make("Test.Twice");
	twice->AddressConstants[self] = twice.get();
	twice->CallEntry = GetParam().Exec;
	{
		RunawayLimit limit(2046);
		EXPECT_EQ(Call(twice.get(), 10), 0);
	}
	RunawayLimit limit(2045);
	AbortResult abort = CatchAbort([&] { Call(twice.get(), 10); });
	EXPECT_EQ(abort.Message, "VM execution aborted: Runaway Test.Twice terminated at test.fn, line -1");
	// The last call is the second one of f(1), ten frames deep.
	EXPECT_EQ(CountOf(abort.StackTrace, "Called from Test.Twice"), 10);
}

namespace
{

VMScriptFunction* innerLoop = nullptr;

int RunInnerLoop(VMValue*, int, VMReturn*, int)
{
	VMValue arg(600);
	VMCall(innerLoop, &arg, 1, nullptr, 0);
	return 0;
}

}

TEST_P(VMLimits, EachCallFromNativeCodeStartsAfreshAndNestedEntriesGoOn)
{
	RunawayLimit limit(1000);
	ScriptFunctionPtr countDown = CountDown("Test.Inner");
	innerLoop = countDown.get();
	// 599 backward jumps each: twice in a row from native code is fine.
	EXPECT_EQ(Call(countDown.get(), 600), 1);
	EXPECT_EQ(Call(countDown.get(), 600), 1);

	// Twice from one script, through a native: the outer call's count.
	TestNative native(&RunInnerLoop, "RunInnerLoop", "Test.RunInnerLoop [Native]");
	FunctionBuilder b;
	const int callee = b.KonstA(&native);
	b.Emit(OP_CALL_K, callee, 0, 0);
	b.Emit(OP_CALL_K, callee, 0, 0);
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	b.Line(0, 2);
	ScriptFunctionPtr outer = b.Make("Test.Outer");
	AbortResult abort = CatchAbort([&] { GetParam().Exec(outer.get(), nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, "VM execution aborted: Runaway Test.Inner terminated at test.fn, line 9");
	EXPECT_EQ(abort.StackTrace,
		"Called from Test.Inner at test.fn, line 9\n"
		"Called from Test.RunInnerLoop [Native]\n"
		"Called from Test.Outer at test.fn, line 2\n");
}

namespace
{

// The script in the middle of the test below: it calls a native that runs
// the inner loop and then aborts, and the native around it catches the
// abort, as natives that run script callbacks do.
VMScriptFunction* middle = nullptr;
std::vector<std::string> caught;

int LoopThenAbort(VMValue*, int, VMReturn*, int)
{
	VMValue arg(600);
	VMCall(innerLoop, &arg, 1, nullptr, 0);
	ThrowAbortException(X_OTHER, "after the loop");
}

int CatchAroundMiddle(VMValue*, int, VMReturn*, int)
{
	caught.push_back(CatchAbort([&] { VMCall(middle, nullptr, 0, nullptr, 0); }).Message);
	return 0;
}

}

TEST_P(VMLimits, WorkBeforeAnAbortANativeCaughtStillCounts)
{
	RunawayLimit limit(1000);
	ScriptFunctionPtr countDown = CountDown("Test.Inner");
	innerLoop = countDown.get();
	TestNative loopThenAbort(&LoopThenAbort, "LoopThenAbort", "Test.LoopThenAbort [Native]");
	TestNative catchAround(&CatchAroundMiddle, "CatchAroundMiddle", "Test.CatchAroundMiddle [Native]");
	FunctionBuilder m;
	m.Emit(OP_CALL_K, m.KonstA(&loopThenAbort), 0, 0);
	m.EmitBC(OP_RETI, FinalSlot0, 0);
	ScriptFunctionPtr middleScript = m.Make("Test.Middle");
	middleScript->CallEntry = GetParam().Exec;
	middle = middleScript.get();
	FunctionBuilder b;
	const int callee = b.KonstA(&catchAround);
	b.Emit(OP_CALL_K, callee, 0, 0);
	b.Emit(OP_CALL_K, callee, 0, 0);
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	ScriptFunctionPtr outer = b.Make("Test.Outer");
	// The first inner loop's 599 jumps stay spent after its abort, so the
	// second one runs out. Given the count of before the first back, a script
	// could repeat such calls without end.
	caught.clear();
	EXPECT_FALSE(CatchAbort([&] { GetParam().Exec(outer.get(), nullptr, 0, nullptr, 0); }).Aborted);
	ASSERT_EQ(caught.size(), 2u);
	EXPECT_EQ(caught[0], "VM execution aborted: after the loop");
	EXPECT_EQ(caught[1], "VM execution aborted: Runaway Test.Inner terminated at test.fn, line 9");
}

namespace
{

int RefuseAnElement(VMValue*, int, VMReturn*, int)
{
	VMCheckArraySize(VMMaxArraySize + 1);
	return 0;
}

}

// A string or an array past its limit is refused with the place of the
// script that asked for it in the message, as a runaway is, whether the
// interpreter or a native it called refused it; the message is printed once.
TEST_P(VMLimits, GrowthPastALimitNamesTheScriptAndLine)
{
	GrowthLimits limits(1024, 100);
	// s = "x"; for (;;) s = s .. s;
	FunctionBuilder doubling;
	doubling.Regs(0, 0, 1, 0);
	doubling.EmitBC(OP_LKS, 0, doubling.KonstS("x"));
	doubling.Emit(OP_CONCAT, 0, 0, 0);
	doubling.EmitJump(1);
	doubling.Line(0, 3);
	doubling.Line(1, 4);
	ScriptFunctionPtr doubles = doubling.Make("Test.Double");
	const std::string tooLong = "VM execution aborted: String too long (" + std::to_string(2 * VMMaxStringLength) +
		" characters, the limit is " + std::to_string(VMMaxStringLength) + ") in Test.Double at test.fn, line 4";
	AbortResult abort = CatchAbort([&] { GetParam().Exec(doubles.get(), nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, tooLong);
	EXPECT_EQ(abort.Printed, "\034G" + tooLong + "\n");
	EXPECT_EQ(abort.StackTrace, "Called from Test.Double at test.fn, line 4\n");

	TestNative native(&RefuseAnElement, "RefuseAnElement", "Test.RefuseAnElement [Native]");
	FunctionBuilder pushing;
	pushing.Emit(OP_NOP);
	pushing.Emit(OP_CALL_K, pushing.KonstA(&native), 0, 0);
	pushing.EmitBC(OP_RETI, FinalSlot0, 0);
	pushing.Line(0, 5);
	pushing.Line(1, 6);
	ScriptFunctionPtr pushes = pushing.Make("Test.Push");
	const std::string tooLarge = "VM execution aborted: Array too large (" + std::to_string(VMMaxArraySize + 1) +
		" elements, the limit is " + std::to_string(VMMaxArraySize) + ")";
	abort = CatchAbort([&] { GetParam().Exec(pushes.get(), nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, tooLarge + " in Test.Push at test.fn, line 6");
	EXPECT_EQ(abort.Printed, "\034G" + tooLarge + " in Test.Push at test.fn, line 6\n");
	EXPECT_EQ(abort.StackTrace, "Called from Test.RefuseAnElement [Native]\nCalled from Test.Push at test.fn, line 6\n");

	// Called from native code, the native has no script to name.
	abort = CatchAbort([&] { VMCall(&native, nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, tooLarge);
	abort = CatchAbort([&] { native.CallEntry(&native, nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, tooLarge);
	EXPECT_EQ(abort.StackTrace, "Called from Test.RefuseAnElement [Native]\n");
}

INSTANTIATE_TEST_SUITE_P(BothEngines, VMLimits, ::testing::ValuesIn(Engines),
	[](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.Name); });
