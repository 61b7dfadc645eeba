#include <gtest/gtest.h>

#include <string>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "scripting/vm/symbols.h"
#include "vm_builder.h"
#include "vm_test_support.h"

using namespace vmtest;

namespace
{

class VMAborts : public ::testing::TestWithParam<Engine>
{
protected:
	void TearDown() override { EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr) << "an abort left a frame behind"; }
};

ScriptFunctionPtr BoundCheck(int bound)
{
	FunctionBuilder b;
	b.Regs(1, 0, 0, 0);
	b.ArgTypes = {0};
	b.EmitBC(OP_BOUND, 0, bound);
	b.EmitBC(OP_RETI, FinalSlot0, 1);
	return b.Make();
}

}

TEST_P(VMAborts, BoundsChecks)
{
	struct Case
	{
		int index;
		const char* message; // null when the index is in range
	};
	const Case cases[] = {
		{-1, "VM execution aborted: array access out of bounds. Negative current index = -1\n"},
		{5, "VM execution aborted: array access out of bounds. Size = 5, current index = 5\n"},
		{4, nullptr},
		{0, nullptr},
	};
	ScriptFunctionPtr func = BoundCheck(5);
	for (const Case& c : cases)
	{
		VMValue arg(c.index);
		int result = 0;
		VMReturn ret(&result);
		AbortResult abort = CatchAbort([&] { GetParam().Exec(func.get(), &arg, 1, &ret, 1); });
		if (c.message == nullptr)
		{
			EXPECT_FALSE(abort.Aborted) << c.index;
			EXPECT_EQ(result, 1);
		}
		else
		{
			EXPECT_EQ(abort.Message, c.message);
			EXPECT_EQ(abort.StackTrace, "Called from Test.Function at test.fn, line -1\n");
		}
	}
}

TEST_P(VMAborts, ThrowUsesTheReasonText)
{
	struct Case
	{
		int reason;
		const char* message;
	};
	const Case cases[] = {
		{9, "VM execution aborted: Unknown reason 9"},
		{6, "VM execution aborted: invalid self pointer."},
	};
	for (const Case& c : cases)
	{
		FunctionBuilder b;
		b.EmitBC(OP_THROW, 0, c.reason);
		ScriptFunctionPtr func = b.Make();
		AbortResult abort = CatchAbort([&] { GetParam().Exec(func.get(), nullptr, 0, nullptr, 0); });
		EXPECT_EQ(abort.Message, c.message);
	}
}

TEST_P(VMAborts, AnAbortThreeCallsDeepTracesEveryFrameAndPrintsOnce)
{
	FunctionBuilder inner;
	inner.Emit(OP_NOP);
	inner.EmitBC(OP_THROW, 0, X_BAD_SELF);
	inner.Line(0, 30);
	inner.Line(1, 31);
	inner.Line(2, 32);
	ScriptFunctionPtr innerFunc = inner.Make("Test.Inner");
	innerFunc->CallEntry = GetParam().Exec;

	auto caller = [](const char* name, VMFunction* callee, int line) {
		FunctionBuilder b;
		b.Emit(OP_CALL_K, b.KonstA(callee), 0, 0);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		b.Line(0, line);
		return b.Make(name);
	};
	ScriptFunctionPtr middle = caller("Test.Middle", innerFunc.get(), 20);
	middle->CallEntry = GetParam().Exec;
	ScriptFunctionPtr outer = caller("Test.Outer", middle.get(), 10);

	AbortResult abort = CatchAbort([&] { GetParam().Exec(outer.get(), nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, "VM execution aborted: invalid self pointer.");
	EXPECT_EQ(abort.Printed, "\034GVM execution aborted: invalid self pointer.\n");
	EXPECT_EQ(abort.StackTrace,
		"Called from Test.Inner at test.fn, line 31\n"
		"Called from Test.Middle at test.fn, line 20\n"
		"Called from Test.Outer at test.fn, line 10\n");
}

TEST_P(VMAborts, NativeAbortsGetTheirOwnLine)
{
	auto entry = [](VMValue*, int, VMReturn*, int) -> int { ThrowAbortException(X_READ_NIL, "In function parameter %s", "\"self\""); };
	VMNativeFunction native(entry, FName("Broken"));
	native.DisplayName = "Test.Broken [Native]";
	FunctionBuilder b;
	b.Emit(OP_CALL_K, b.KonstA(&native), 0, 0);
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	ScriptFunctionPtr func = b.Make();
	// The same with the statistics page open, which times natives apart: the
	// clock runs again once the abort has left the native.
	for (const bool timed : {false, true})
	{
		if (timed)
			VMStatisticsPage->ToggleStat();
		const double before = VMCycles[0].TimeMS();
		AbortResult abort = CatchAbort([&] { GetParam().Exec(func.get(), nullptr, 0, nullptr, 0); });
		EXPECT_EQ(abort.Message, "VM execution aborted: tried to read from address zero. In function parameter \"self\"")
			<< timed;
		EXPECT_EQ(abort.StackTrace, "Called from Test.Broken [Native]\nCalled from Test.Function at test.fn, line -1\n")
			<< timed;
		if (timed)
		{
			EXPECT_LE(VMCycles[0].TimeMS(), before) << "the native's time is out of the scripts' time";
			VMStatisticsPage->ToggleStat();
		}
	}
	for (unsigned i = 0; i < VMFunction::AllFunctions.Size(); ++i)
	{
		if (VMFunction::AllFunctions[i] == &native)
		{
			VMFunction::AllFunctions.Delete(i);
			break;
		}
	}
}

TEST_P(VMAborts, TooFewArgumentsAbortBeforeAFrameIsBuilt)
{
	FunctionBuilder b;
	b.Regs(2, 0, 0, 0);
	b.ArgTypes = {0, 0};
	b.Emit(OP_ADD_RR, 0, 0, 1);
	b.Emit(OP_RET, FinalSlot0, REGT_INT, 0);
	ScriptFunctionPtr func = b.Make();
	VMValue arg(1);
	AbortResult abort = CatchAbort([&] { GetParam().Exec(func.get(), &arg, 1, nullptr, 0); });
	EXPECT_EQ(abort.Message, "VM execution aborted: Not enough arguments for Test.Function (1 given, 2 expected)");
	EXPECT_EQ(abort.Printed, "");
}

TEST_P(VMAborts, AbstractFunctionsCannotBeCalled)
{
	FunctionBuilder b;
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	ScriptFunctionPtr func = b.Make("Test.Abstract");
	func->VarFlags |= VARF_Abstract;
	AbortResult abort = CatchAbort([&] { func->CallEntry(func.get(), nullptr, 0, nullptr, 0); });
	EXPECT_EQ(abort.Message, "VM execution aborted: attempt to call abstract function Test.Abstract.");
	EXPECT_EQ(func->CallEntry, &VMScriptFunction::FirstScriptCall);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, VMAborts, ::testing::ValuesIn(Engines),
	[](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.Name); });

TEST(VMAbortMessages, LongMessagesAreCut)
{
	const std::string text(2000, 'x');
	try
	{
		ThrowAbortException(X_OTHER, "%s", text.c_str());
	}
	catch (CVMAbortException& error)
	{
		EXPECT_EQ(strlen(error.GetMessage()), 1023u);
	}
}

namespace
{

// Restores the engine selection and the fatal-error state a test changed.
class VMEngines : public ::testing::Test
{
protected:
	void TearDown() override
	{
		VMSelectEngine(VMEngine_Unchecked);
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
		EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);
	}

	static std::string RunCommand(const char* text)
	{
		FConsoleCommand* command = FConsoleCommand::FindByName("vmengine");
		EXPECT_NE(command, nullptr);
		if (command == nullptr)
		{
			return {};
		}
		VMPrintCapture capture;
		FCommandLine line(text);
		command->Run(line, 0);
		return capture.Text();
	}

	// A function that fails one check of the checked engine.
	static ScriptFunctionPtr BadRegister()
	{
		FunctionBuilder b;
		b.Regs(1, 0, 0, 0);
		b.EmitBC(OP_LI, 5, 1);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		return b.Make();
	}
};

}

TEST_F(VMEngines, UncheckedAtStartAndTheCommandSwitches)
{
	EXPECT_EQ(VMSelectedEngine, &VMExec_Unchecked::Exec);
	const struct
	{
		const char* command;
		VMCallEntry expected;
		const char* printed;
	} cases[] = {
		{"vmengine Checked", &VMExec_Checked::Exec, ""},
		{"vmengine unchecked", &VMExec_Unchecked::Exec, ""},
		{"vmengine DEFAULT", &VMExec_Checked::Exec, ""},
		{"vmengine fast", &VMExec_Checked::Exec, "Usage: vmengine <default|checked|unchecked>\n"},
		{"vmengine", &VMExec_Checked::Exec, "Usage: vmengine <default|checked|unchecked>\n"},
		{"vmengine checked unchecked", &VMExec_Checked::Exec, "Usage: vmengine <default|checked|unchecked>\n"},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(RunCommand(c.command), c.printed) << c.command;
		EXPECT_EQ(VMSelectedEngine, c.expected) << c.command;
	}
	VMSelectEngine(EVMEngine(7));
	EXPECT_EQ(VMSelectedEngine, &VMExec_Checked::Exec);
}

TEST_F(VMEngines, AFunctionKeepsTheEngineOfItsFirstCall)
{
	FunctionBuilder b;
	b.EmitBC(OP_RETI, FinalSlot0, 3);
	ScriptFunctionPtr early = b.Make("Test.Early");
	ScriptFunctionPtr late = b.Make("Test.Late");
	int result = 0;
	VMReturn ret(&result);
	EXPECT_EQ(early->CallEntry(early.get(), nullptr, 0, &ret, 1), 1);
	EXPECT_EQ(result, 3);
	EXPECT_EQ(early->CallEntry, &VMExec_Unchecked::Exec);

	RunCommand("vmengine checked");
	EXPECT_EQ(early->CallEntry(early.get(), nullptr, 0, &ret, 1), 1);
	EXPECT_EQ(early->CallEntry, &VMExec_Unchecked::Exec);
	EXPECT_EQ(late->CallEntry(late.get(), nullptr, 0, &ret, 1), 1);
	EXPECT_EQ(late->CallEntry, &VMExec_Checked::Exec);
}

TEST_F(VMEngines, AFailedCheckEndsTheProgramWithTheCondition)
{
	ScriptFunctionPtr func = BadRegister();
	try
	{
		VMExec_Checked::Exec(func.get(), nullptr, 0, nullptr, 0);
		ADD_FAILURE() << "the checked engine ran a register beyond the frame";
	}
	catch (CFatalError& error)
	{
		const std::string message = error.GetMessage();
		EXPECT_NE(message.find("frame->NumRegD"), std::string::npos) << message;
		EXPECT_NE(message.find("ExecScriptFunc"), std::string::npos) << message;
		EXPECT_NE(message.find("interpreter.h"), std::string::npos) << message;
		EXPECT_NE(message.find("line "), std::string::npos) << message;
	}
	EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);
}

// Integer operations check their registers under one combined test: a
// register beyond the frame in any one operand position is still refused.
TEST_F(VMEngines, EveryOperandOfAnIntegerOperationIsBoundsChecked)
{
	struct Case
	{
		const char* what;
		int op, a, b, c;
		bool compare;
	};
	const Case cases[] = {
		{"add_rr a", OP_ADD_RR, 2, 0, 1, false},
		{"add_rr b", OP_ADD_RR, 0, 2, 1, false},
		{"add_rr c", OP_ADD_RR, 0, 1, 2, false},
		{"addi a", OP_ADDI, 2, 0, 1, false},
		{"addi b", OP_ADDI, 0, 2, 1, false},
		{"sll_ri b", OP_SLL_RI, 0, 2, 1, false},
		{"lt_rr b", OP_LT_RR, CMP_CHECK, 2, 1, true},
		{"lt_rr c", OP_LT_RR, CMP_CHECK, 0, 2, true},
		{"eq_r c", OP_EQ_R, CMP_CHECK, 1, 2, true},
	};
	for (const Case& c : cases)
	{
		FunctionBuilder b;
		b.Regs(2, 0, 0, 0);
		b.Emit(c.op, c.a, c.b, c.c);
		if (c.compare)
			b.EmitABC(OP_JMP, 0);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		ScriptFunctionPtr func = b.Make();
		int result = 0;
		VMReturn ret(&result);
		std::string message;
		try
		{
			VMExec_Checked::Exec(func.get(), nullptr, 0, &ret, 1);
		}
		catch (CFatalError& error)
		{
			message = error.GetMessage();
		}
		EXPECT_NE(message.find("frame->NumRegD"), std::string::npos) << c.what << ": " << message;
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
		EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr) << c.what;
	}
}

TEST_F(VMEngines, TheCheckedEngineRefusesWhatTheCompilerNeverEmits)
{
	struct Case
	{
		const char* what;
		FunctionBuilder builder;
	};
	std::vector<Case> cases;
	{
		FunctionBuilder b; // a compare not followed by a jmp
		b.Regs(2, 0, 0, 0);
		b.Emit(OP_EQ_R, CMP_CHECK, 0, 1);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		cases.push_back({"compare without jmp", b});
	}
	{
		FunctionBuilder b; // cast kind 21 belongs to castb
		b.Regs(1, 0, 1, 0);
		b.Emit(OP_CAST, 0, 0, CASTB_I);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		cases.push_back({"cast kind 21", b});
	}
	{
		FunctionBuilder b; // push beyond MaxParam
		b.EmitABC(OP_PARAMI, 1);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		cases.push_back({"param beyond MaxParam", b});
	}
	{
		FunctionBuilder b; // immediate shift of 32
		b.Regs(1, 0, 0, 0);
		b.Emit(OP_SLL_RI, 0, 0, 32);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		cases.push_back({"shift by 32", b});
	}
	{
		FunctionBuilder b; // flop beyond the function table
		b.Regs(0, 1, 0, 0);
		b.Emit(OP_FLOP, 0, 0, 24);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		cases.push_back({"flop 24", b});
	}
	{
		FunctionBuilder b; // a string result for an integer slot
		b.Regs(0, 0, 1, 0);
		b.Emit(OP_RET, FinalSlot0, REGT_STRING, 0);
		cases.push_back({"return type mismatch", b});
	}
	for (Case& c : cases)
	{
		ScriptFunctionPtr func = c.builder.Make();
		int result = 0;
		VMReturn ret(&result);
		EXPECT_THROW(VMExec_Checked::Exec(func.get(), nullptr, 0, &ret, 1), CFatalError) << c.what;
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
		EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr) << c.what;
	}

	// Calls that run inside the interpreter: the result words and the
	// callee's return are checked as for any other call.
	struct InlineCase
	{
		const char* what;
		int calleeRegD, calleeRegS, returnType, returnRegister;
		int resultType, resultRegister;
	};
	const InlineCase inlineCases[] = {
		{"result register beyond the caller's", 1, 0, REGT_INT, 0, REGT_INT, 5},
		{"string returned into an integer result", 0, 1, REGT_STRING, 0, REGT_INT, 0},
		{"returned register beyond the callee's", 1, 0, REGT_INT, 3, REGT_INT, 0},
	};
	for (const InlineCase& c : inlineCases)
	{
		FunctionBuilder callee;
		callee.Regs(c.calleeRegD, 0, c.calleeRegS, 0);
		callee.Emit(OP_RET, FinalSlot0, c.returnType, c.returnRegister);
		ScriptFunctionPtr calleeFunc = callee.Make("Test.InlineCallee");
		calleeFunc->CallEntry = &VMExec_Checked::Exec;
		FunctionBuilder caller;
		caller.Regs(1, 0, 0, 0);
		caller.Emit(OP_CALL_K, caller.KonstA(calleeFunc.get()), 0, 1);
		caller.Emit(OP_RESULT, 0, c.resultType, c.resultRegister);
		caller.Emit(OP_RET, FinalSlot0, REGT_INT, 0);
		ScriptFunctionPtr callerFunc = caller.Make("Test.InlineCaller");
		int result = 0;
		VMReturn ret(&result);
		EXPECT_THROW(VMExec_Checked::Exec(callerFunc.get(), nullptr, 0, &ret, 1), CFatalError) << c.what;
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
		EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr) << c.what;
	}
}
