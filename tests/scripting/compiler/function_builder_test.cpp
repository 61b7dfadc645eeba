#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compiler_support.h"

using namespace fxtest;

namespace
{

using Registers = VMFunctionBuilder::RegAvailability;

class FunctionBuilder : public CompilerWorld
{
};

TEST(RegisterAvailability, FirstFitRunsWithinAndAcrossWords)
{
	Registers empty;
	EXPECT_EQ(empty.Get(1), 0);

	Registers gap;
	ASSERT_EQ(gap.Get(3), 0);
	gap.Return(1, 1);
	EXPECT_EQ(gap.Get(3), 3) << "registers 0 and 2 in use";
	EXPECT_EQ(gap.Get(1), 1) << "the hole is reused";

	Registers cross;
	ASSERT_EQ(cross.Get(30), 0);
	EXPECT_EQ(cross.Get(4), 30);
	EXPECT_EQ(cross.GetMostUsed(), 34);
	EXPECT_EQ(cross.Get(1), 34) << "30 to 33 are taken in both words";
	cross.Return(30, 4);
	EXPECT_EQ(cross.Get(4), 30);
}

TEST(RegisterAvailability, RegisterCountFitsTheFrame)
{
	Registers regs;
	for (int i = 0; i < 255; i++)
	{
		ASSERT_EQ(regs.Get(1), i);
	}
	EXPECT_EQ(regs.Get(1), -1) << "register 255 would wrap the frame's 8-bit count";
	EXPECT_EQ(regs.GetMostUsed(), 255);
	regs.Return(254, 1);
	EXPECT_EQ(regs.Get(2), -1);
	EXPECT_EQ(regs.Get(1), 254);

	Registers tail;
	ASSERT_EQ(tail.Get(32), 0);
	for (int word = 1; word < 7; word++)
	{
		ASSERT_EQ(tail.Get(32), word * 32);
	}
	EXPECT_EQ(tail.Get(32), -1) << "a full last word would include register 255";
	EXPECT_EQ(tail.Get(31), 224);
}

TEST(RegisterAvailability, BadCountsChangeNothing)
{
	Registers regs;
	EXPECT_EQ(regs.Get(0), -1);
	EXPECT_EQ(regs.Get(33), -1);
	EXPECT_EQ(regs.Get(-1), -1);
	EXPECT_EQ(regs.GetMostUsed(), 0);
	EXPECT_EQ(regs.Get(1), 0);

	EXPECT_FALSE(regs.Reuse(0)) << "already in use";
	EXPECT_TRUE(regs.Reuse(5));
	EXPECT_FALSE(regs.Reuse(5));
	regs.Return(65535, 1); // the register of a failed allocation owns nothing
	EXPECT_EQ(regs.Get(1), 1);
}

TEST_F(FunctionBuilder, ConstantPoolsShareEqualValues)
{
	VMFunctionBuilder build(0);
	EXPECT_EQ(build.GetConstantInt(5), build.GetConstantInt(5));
	const unsigned seven = build.GetConstantInt(7);
	EXPECT_EQ(build.FindConstantInt(seven), 7);
	EXPECT_EQ(build.FindConstantInt(1000), 0);

	const unsigned zero = build.GetConstantFloat(0.0);
	EXPECT_EQ(build.GetConstantFloat(-0.0), zero);
	const double nan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_NE(build.GetConstantFloat(nan), build.GetConstantFloat(nan)) << "a NaN equals nothing";

	EXPECT_NE(build.GetConstantString("a"), build.GetConstantString("A"));
	EXPECT_EQ(build.GetConstantString("a"), build.GetConstantString(FString("a")));

	int x = 0;
	EXPECT_EQ(build.GetConstantAddress(&x), build.GetConstantAddress(&x));
	EXPECT_NE(build.GetConstantAddress(&x), build.GetConstantAddress(nullptr));

	// A run is appended whole; lookups then find its copies.
	int run[] = {5, 9};
	const unsigned first = build.AllocConstantsInt(2, run);
	EXPECT_EQ(first, 2u);
	EXPECT_EQ(build.GetConstantInt(5), first);
	EXPECT_EQ(build.GetConstantInt(9), first + 1);
}

TEST_F(FunctionBuilder, LoadsAndReturnsPickImmediateOrPool)
{
	VMFunctionBuilder build(0);
	ExpEmit reg(&build, REGT_INT);
	build.EmitLoadInt(reg.RegNum, 40000);
	build.EmitLoadInt(reg.RegNum, -32768);
	build.EmitRetInt(0, false, 70000);
	build.EmitRetInt(1, true, -5);
	VMScriptFunction* function = Finish(build, "Loads");
	EXPECT_EQ(function->NumKonstD, 2);
	EXPECT_EQ(function->IntConstants[0], 40000);
	EXPECT_EQ(VM_OP(function->Instructions[0]), OP_LK);
	EXPECT_EQ(VM_OP(function->Instructions[1]), OP_LI);
	EXPECT_EQ(VM_SBC(function->Instructions[1]), -32768);
	EXPECT_EQ(VM_OP(function->Instructions[2]), OP_RET);
	EXPECT_EQ(VM_B(function->Instructions[2]), REGT_INT | REGT_KONST);
	EXPECT_EQ(VM_OP(function->Instructions[3]), OP_RETI);
	EXPECT_EQ(VM_A(function->Instructions[3]), 1 | RET_FINAL);
}

TEST_F(FunctionBuilder, WideConstantOperandsGoThroughARegister)
{
	VMFunctionBuilder build(0);
	for (int i = 0; i < 301; i++)
	{
		build.GetConstantInt(1000 + i);
	}
	ExpEmit dest(&build, REGT_INT);
	ExpEmit left(&build, REGT_INT);
	build.EmitLoadInt(left.RegNum, 1);
	build.Emit(OP_ADD_RK, dest.RegNum, left.RegNum, 300);
	build.Emit(OP_RET, RET_FINAL, REGT_INT, dest.RegNum);
	VMScriptFunction* function = Finish(build, "Wide");
	EXPECT_EQ(Listing(function),
		"00000000: 01010100 li      d1,1                         ;1,1,0\n"
		"00000004: 02022c01 lk      d2,1300                      ;2,44,1\n"
		"00000008: 77000102 add     d0,d1,d2                     ;0,1,2\n"
		"0000000c: 65800000 ret     d0                           ;128,0,0\n");
	EXPECT_EQ(CallInt(function), 1301);
	EXPECT_EQ(function->NumRegD, 3) << "the temporary register counts";

	VMFunctionBuilder refuse(0);
	try
	{
		refuse.Emit(OP_MOV, 0, 300, 0);
		FAIL() << "mov has no constant form";
	}
	catch (CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Register limit exceeded");
	}
	EXPECT_THROW(refuse.Emit(OP_ADD_RK, 0, 0, 40000), CRecoverableError) << "beyond the constant form's reach";
	EXPECT_THROW(refuse.Emit(OP_LI, 65535, 1), CRecoverableError) << "a failed allocation's register";
	EXPECT_EQ(refuse.GetAddress(), 0u);
}

TEST_F(FunctionBuilder, ParameterSlotsTrackTheDeepestCall)
{
	VMFunctionBuilder build(0);
	build.Emit(OP_PARAMI, 1);
	build.Emit(OP_PARAM, REGT_FLOAT | REGT_MULTIREG2, 0);
	EXPECT_EQ(build.GetActiveParam(), 3);
	for (int i = 0; i < 5; i++)
	{
		build.Emit(OP_PARAMI, i);
	}
	EXPECT_EQ(build.GetMaxParam(), 8);
	build.Emit(OP_CALL_K, 0, 5, 0);
	EXPECT_EQ(build.GetActiveParam(), 3);
	build.Emit(OP_CALL_K, 0, 3, 0);
	EXPECT_EQ(build.GetActiveParam(), 0);
	EXPECT_EQ(build.GetMaxParam(), 8);
	build.Emit(OP_PARAM, REGT_FLOAT | REGT_MULTIREG4, 0);
	build.Emit(OP_PARAM, REGT_FLOAT | REGT_MULTIREG3, 0);
	EXPECT_EQ(build.GetActiveParam(), 7);
	build.ParamChange(-7);
	EXPECT_EQ(build.GetActiveParam(), 0);
}

TEST_F(FunctionBuilder, LineRecordsFollowStatements)
{
	VMFunctionBuilder build(0);
	FxNop first(Pos(10)), sameLine(Pos(10)), silent(Pos(11)), outer(Pos(20)), inner(Pos(21));
	build.BeginStatement(&first);
	build.Emit(OP_NOP, 0, 0, 0);
	build.EndStatement();
	build.BeginStatement(&sameLine);
	build.Emit(OP_NOP, 0, 0, 0);
	build.EndStatement();
	build.BeginStatement(&silent);
	build.EndStatement();
	build.BeginStatement(&outer);
	build.Emit(OP_NOP, 0, 0, 0);
	build.BeginStatement(&inner);
	build.Emit(OP_NOP, 0, 0, 0);
	build.EndStatement();
	build.Emit(OP_NOP, 0, 0, 0);
	build.EndStatement();
	VMScriptFunction* function = Finish(build, "Lines");
	ASSERT_EQ(function->LineCount, 4);
	const int expected[][2] = {{0, 10}, {2, 20}, {3, 21}, {4, 20}};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(function->LineTable[i].InstructionIndex, expected[i][0]) << i;
		EXPECT_EQ(function->LineTable[i].LineNumber, expected[i][1]) << i;
	}
}

TEST_F(FunctionBuilder, FrameSizeCoversRegistersAndExtraSpace)
{
	VMFunctionBuilder build(0);
	ExpEmit ints(&build, REGT_INT, 3);
	ExpEmit floats(&build, REGT_FLOAT, 2);
	ExpEmit strings(&build, REGT_STRING);
	ExpEmit pointers(&build, REGT_POINTER);
	build.Emit(OP_PARAMI, 0);
	build.Emit(OP_CALL_K, 0, 1, 0);
	VMScriptFunction* plain = NewFunction("Plain");
	build.MakeFunction(plain);
	EXPECT_EQ(plain->NumRegD, 3);
	EXPECT_EQ(plain->NumRegF, 2);
	EXPECT_EQ(plain->NumRegS, 1);
	EXPECT_EQ(plain->NumRegA, 1);
	EXPECT_EQ(plain->MaxParam, 1);
	EXPECT_EQ(plain->FrameSize, 3 * 4 + 8 * (1 + 2 + 1 + 1) + 32);

	VMScriptFunction* withStack = NewFunction("WithStack");
	withStack->AllocExtraStack(BuiltinVector3);
	build.MakeFunction(withStack);
	EXPECT_EQ(withStack->FrameSize, ((52 + 47) & ~15) + 24);
}

// Builds sum(1..10) with a backward conditional jump and a forward one
// patched later, runs it and reads its listing.
TEST_F(FunctionBuilder, HandBuiltLoopRuns)
{
	VMFunctionBuilder build(0);
	ExpEmit sum(&build, REGT_INT);
	ExpEmit counter(&build, REGT_INT);
	build.EmitLoadInt(sum.RegNum, 0);
	build.EmitLoadInt(counter.RegNum, 1);
	const size_t skip = build.Emit(OP_JMP, 0);
	build.Emit(OP_NOP, 0, 0, 0);
	build.BackpatchToHere(skip);
	const size_t loop = build.GetAddress();
	build.Emit(OP_ADD_RR, sum.RegNum, sum.RegNum, counter.RegNum);
	build.Emit(OP_ADDI, counter.RegNum, counter.RegNum, 1);
	build.Emit(OP_LE_RK, CMP_CHECK, counter.RegNum, int(build.GetConstantInt(10)));
	build.Backpatch(build.Emit(OP_JMP, 0), loop);
	build.Emit(OP_RET, RET_FINAL, REGT_INT, sum.RegNum);
	VMScriptFunction* function = Finish(build, "Loop");
	EXPECT_EQ(CallInt(function), 55);
	EXPECT_EQ(Listing(function),
		"00000000: 01000000 li      d0,0                         ;0,0,0\n"
		"00000004: 01010100 li      d1,1                         ;1,1,0\n"
		"00000008: 5c010000 jmp     00000010                     ;1\n"
		"0000000c: 00000000 nop                                  ;0,0,0\n"
		"00000010: 77000001 add     d0,d0,d1                     ;0,0,1\n"
		"00000014: 79010101 addi    d1,d1,1                      ;1,1,1\n"
		"00000018: a2010100 ble     d1,10 => 00000010            ;1,1,0,-4\n"
		"00000020: 65800000 ret     d0                           ;128,0,0\n");
}

// A caller pushes an argument and takes a result from a second function.
TEST_F(FunctionBuilder, HandBuiltCallPassesArgumentsAndResults)
{
	VMFunctionBuilder callee(0);
	ExpEmit arg(&callee, REGT_FLOAT);
	callee.Emit(OP_MULF_RK, arg.RegNum, arg.RegNum, int(callee.GetConstantFloat(2.5)));
	callee.Emit(OP_RET, RET_FINAL, REGT_FLOAT, arg.RegNum);
	VMScriptFunction* twice = Finish(callee, "Twice", NewPrototype(Types({BuiltinFloat64}), Types({BuiltinFloat64})));
	EXPECT_DOUBLE_EQ(CallFloat(twice, {VMValue(4.0)}), 10.0);

	VMFunctionBuilder caller(0);
	caller.Emit(OP_PARAM, REGT_FLOAT | REGT_KONST, int(caller.GetConstantFloat(3.0)));
	caller.Emit(OP_CALL_K, int(caller.GetConstantAddress(twice)), 1, 1);
	ExpEmit result(&caller, REGT_FLOAT);
	caller.Emit(OP_RESULT, 0, REGT_FLOAT, result.RegNum);
	caller.Emit(OP_RET, RET_FINAL, REGT_FLOAT, result.RegNum);
	VMScriptFunction* function = Finish(caller, "Caller", NewPrototype(Types({BuiltinFloat64}), Types({})));
	EXPECT_EQ(function->MaxParam, 1);
	EXPECT_DOUBLE_EQ(CallFloat(function), 7.5);
	EXPECT_EQ(Listing(function),
		"00000000: 5e050000 param   3.00000                      ;5,0,0\n"
		"00000004: 61000101 call    [ADDR],1,1         ;0,1,1  [Twice]\n"
		"00000008: 64000100 result  f0                           ;0,1,0\n"
		"0000000c: 65800100 ret     f0                           ;128,1,0\n");
}

}
