#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "utility/fstring.h"
#include "vm_builder.h"
#include "vm_test_support.h"

using namespace vmtest;

namespace
{

// Every case runs on both interpreters.
class VMOpcodes : public ::testing::TestWithParam<Engine>
{
protected:
	int Run(VMScriptFunction* func, std::vector<VMValue> args, VMReturn* ret, int numret)
	{
		return GetParam().Exec(func, args.data(), int(args.size()), ret, numret);
	}

	int RunInt(VMScriptFunction* func, std::vector<VMValue> args = {})
	{
		int result = 0x5EED;
		VMReturn ret(&result);
		EXPECT_EQ(Run(func, std::move(args), &ret, 1), 1);
		return result;
	}

	double RunFloat(VMScriptFunction* func, std::vector<VMValue> args = {})
	{
		double result = -12345.0;
		VMReturn ret(&result);
		EXPECT_EQ(Run(func, std::move(args), &ret, 1), 1);
		return result;
	}

	std::string RunString(VMScriptFunction* func, std::vector<VMValue> args = {})
	{
		FString result;
		VMReturn ret(&result);
		EXPECT_EQ(Run(func, std::move(args), &ret, 1), 1);
		return result.GetChars();
	}

	void TearDown() override { EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr); }
};

// A function of two integer arguments that answers op(d0, d1).
ScriptFunctionPtr IntBinary(int op)
{
	FunctionBuilder b;
	b.Regs(3, 0, 0, 0);
	b.ArgTypes = {0, 0};
	b.Emit(op, 2, 0, 1);
	b.Emit(OP_RET, FinalSlot0, REGT_INT, 2);
	return b.Make();
}

ScriptFunctionPtr FloatBinary(int op)
{
	FunctionBuilder b;
	b.Regs(0, 3, 0, 0);
	b.ArgTypes = {1, 1};
	b.Emit(op, 2, 0, 1);
	b.Emit(OP_RET, FinalSlot0, REGT_FLOAT, 2);
	return b.Make();
}

// Answers 1 when the compare at instruction 0 takes its jmp, else 0.
ScriptFunctionPtr Branch(FunctionBuilder b, uint32_t compare)
{
	b.Patch(b.Emit(OP_NOP), compare);
	b.EmitABC(OP_JMP, 1);
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	b.EmitBC(OP_RETI, FinalSlot0, 1);
	return b.Make();
}

}

TEST_P(VMOpcodes, ImmediatesAreSignedForLiAndUnsignedForTest)
{
	FunctionBuilder load;
	load.Regs(1, 0, 0, 0);
	load.EmitBC(OP_LI, 0, 0xFFFF);
	load.Emit(OP_RET, FinalSlot0, REGT_INT, 0);
	EXPECT_EQ(RunInt(load.Make().get()), -1);

	struct Case
	{
		int op;
		int bc;
		int argument;
		int expected; // 1 when execution went on with the next instruction
	};
	const Case cases[] = {
		{OP_TEST, 0xFFFF, 65535, 1},
		{OP_TEST, 0xFFFF, -1, 0},
		{OP_TESTN, 1, -1, 1},
		{OP_TESTN, 1, 1, 0},
	};
	for (const Case& c : cases)
	{
		FunctionBuilder b;
		b.Regs(2, 0, 0, 0);
		b.ArgTypes = {0};
		b.EmitBC(OP_LI, 1, 0);
		b.EmitBC(c.op, 0, c.bc);
		b.EmitBC(OP_LI, 1, 1);
		b.Emit(OP_RET, FinalSlot0, REGT_INT, 1);
		EXPECT_EQ(RunInt(b.Make().get(), {c.argument}), c.expected) << OpInfo[c.op].Name << " " << c.argument;
	}
}

TEST_P(VMOpcodes, IntegerArithmeticWrapsAndDividesTowardZero)
{
	struct Case
	{
		int op;
		int x, y;
		int expected;
	};
	const Case cases[] = {
		{OP_ADD_RR, INT_MAX, 1, INT_MIN},
		{OP_SUB_RR, INT_MIN, 1, INT_MAX},
		{OP_MUL_RR, 0x10000, 0x10000, 0},
		{OP_DIV_RR, -7, 2, -3},
		{OP_MOD_RR, -7, 2, -1},
		{OP_DIV_RR, INT_MIN, -1, INT_MIN},
		{OP_MOD_RR, INT_MIN, -1, 0},
		{OP_DIVU_RR, -1, 2, INT_MAX},
		{OP_MODU_RR, -1, 16, 15},
		{OP_SLL_RR, 1, 33, 2},
		{OP_SRL_RR, -16, 28, 15},
		{OP_SRA_RR, -16, 2, -4},
		{OP_MIN_RR, -1, 1, -1},
		{OP_MINU_RR, -1, 1, 1},
		{OP_MAXU_RR, -1, 1, -1},
		{OP_AND_RR, 12, 10, 8},
		{OP_XOR_RR, 12, 10, 6},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(RunInt(IntBinary(c.op).get(), {c.x, c.y}), c.expected) << OpInfo[c.op].Name << " " << c.x << "," << c.y;
	}

	FunctionBuilder unary;
	unary.Regs(3, 0, 0, 0);
	unary.ArgTypes = {0};
	unary.Emit(OP_ABS, 1, 0);
	unary.Emit(OP_NEG, 2, 1);
	unary.Emit(OP_RET, FinalSlot0, REGT_INT, 2);
	EXPECT_EQ(RunInt(unary.Make().get(), {INT_MIN}), INT_MIN);

	FunctionBuilder immediate;
	immediate.Regs(1, 0, 0, 0);
	immediate.ArgTypes = {0};
	immediate.Emit(OP_ADDI, 0, 0, 0xFE);
	immediate.Emit(OP_RET, FinalSlot0, REGT_INT, 0);
	EXPECT_EQ(RunInt(immediate.Make().get(), {10}), 8);
}

TEST_P(VMOpcodes, ZeroDivisorsAbortBeforeDividing)
{
	for (int op : {int(OP_DIV_RR), int(OP_MOD_RR), int(OP_DIVU_RR), int(OP_MODU_RR), int(OP_DIVF_RR), int(OP_MODF_RR)})
	{
		const bool isFloat = op == OP_DIVF_RR || op == OP_MODF_RR;
		ScriptFunctionPtr func = isFloat ? FloatBinary(op) : IntBinary(op);
		std::vector<VMValue> args = isFloat ? std::vector<VMValue>{7.0, 0.0} : std::vector<VMValue>{7, 0};
		AbortResult result = CatchAbort([&] {
			int out = 0;
			VMReturn ret(&out);
			Run(func.get(), args, &ret, 1);
		});
		EXPECT_TRUE(result.Aborted) << OpInfo[op].Name;
		EXPECT_EQ(result.Message, "VM execution aborted: division by zero.") << OpInfo[op].Name;
	}

	FunctionBuilder konst;
	konst.Regs(2, 0, 0, 0);
	konst.ArgTypes = {0};
	konst.Emit(OP_DIV_RK, 1, 0, konst.KonstD(0));
	konst.Emit(OP_RET, FinalSlot0, REGT_INT, 1);
	ScriptFunctionPtr func = konst.Make();
	EXPECT_TRUE(CatchAbort([&] { RunInt(func.get(), {5}); }).Aborted);
}

TEST_P(VMOpcodes, FloatArithmetic)
{
	struct Case
	{
		int op;
		double x, y;
		double expected;
	};
	const Case cases[] = {
		{OP_MODF_RR, -1.0, 3.0, 2.0},
		{OP_MODF_RR, 1.0, -3.0, -2.0},
		{OP_DIVF_RR, 1.0, 4.0, 0.25},
		{OP_POWF_RR, 2.0, 10.0, 1024.0},
		{OP_MINF_RR, 1.0, NAN, NAN},
		{OP_MAXF_RR, NAN, 1.0, 1.0},
		{OP_ATAN2, 1.0, 1.0, 45.0},
	};
	for (const Case& c : cases)
	{
		const double result = RunFloat(FloatBinary(c.op).get(), {c.x, c.y});
		if (std::isnan(c.expected))
		{
			EXPECT_TRUE(std::isnan(result)) << OpInfo[c.op].Name;
		}
		else
		{
			EXPECT_NEAR(result, c.expected, 1e-12) << OpInfo[c.op].Name << " " << c.x << "," << c.y;
		}
	}
}

TEST_P(VMOpcodes, FloatFunctions)
{
	struct Case
	{
		int function;
		double x;
		double expected;
	};
	const Case cases[] = {
		{23, 2.5, 3.0},
		{23, -2.5, -3.0},
		{0, -4.0, 4.0},
		{1, 4.0, -4.0},
		{5, 16.0, 4.0},
		{6, 1.25, 2.0},
		{7, -1.25, -2.0},
		{17, 0.0, 1.0},
		{18, 90.0, 1.0},
		{16, 1.0, 45.0},
		{24, 5.0, 0.0},
	};
	for (const Case& c : cases)
	{
		if (c.function >= FLOP_COUNT && std::string(GetParam().Name) == "Checked")
		{
			continue; // the checked engine refuses undefined functions
		}
		FunctionBuilder b;
		b.Regs(0, 2, 0, 0);
		b.ArgTypes = {1};
		b.Emit(OP_FLOP, 1, 0, c.function);
		b.Emit(OP_RET, FinalSlot0, REGT_FLOAT, 1);
		EXPECT_NEAR(RunFloat(b.Make().get(), {c.x}), c.expected, 1e-6) << "flop " << c.function << " of " << c.x;
	}
}

TEST_P(VMOpcodes, VectorOperations)
{
	// divv3 by 0.0 is not checked: the components become infinite.
	FunctionBuilder divide;
	divide.Regs(0, 7, 0, 0);
	divide.ArgTypes = {1, 1, 1, 1};
	divide.Emit(OP_DIVVF3_RR, 4, 0, 3);
	divide.Emit(OP_RET, FinalSlot0, REGT_FLOAT | REGT_MULTIREG3, 4);
	double vec[3] = {};
	VMReturn ret(vec);
	ret.RegType = REGT_FLOAT | REGT_MULTIREG3;
	EXPECT_EQ(Run(divide.Make().get(), {1.0, -2.0, 0.0, 0.0}, &ret, 1), 1);
	EXPECT_TRUE(std::isinf(vec[0]) && vec[0] > 0);
	EXPECT_TRUE(std::isinf(vec[1]) && vec[1] < 0);
	EXPECT_TRUE(std::isnan(vec[2]));

	FunctionBuilder cross;
	cross.Regs(0, 9, 0, 0);
	cross.ArgTypes = {1, 1, 1, 1, 1, 1};
	cross.Emit(OP_CROSSV_RR, 6, 0, 3);
	cross.Emit(OP_RET, FinalSlot0, REGT_FLOAT | REGT_MULTIREG3, 6);
	EXPECT_EQ(Run(cross.Make().get(), {1.0, 0.0, 0.0, 0.0, 1.0, 0.0}, &ret, 1), 1);
	EXPECT_EQ(vec[0], 0.0);
	EXPECT_EQ(vec[1], 0.0);
	EXPECT_EQ(vec[2], 1.0);

	// A quarter turn about z takes x to y.
	const double half = std::sqrt(0.5);
	FunctionBuilder rotate;
	rotate.Regs(0, 10, 0, 0);
	rotate.ArgTypes = {1, 1, 1, 1, 1, 1, 1};
	rotate.Emit(OP_MULQV3_RR, 7, 0, 4);
	rotate.Emit(OP_RET, FinalSlot0, REGT_FLOAT | REGT_MULTIREG3, 7);
	EXPECT_EQ(Run(rotate.Make().get(), {0.0, 0.0, half, half, 1.0, 0.0, 0.0}, &ret, 1), 1);
	EXPECT_NEAR(vec[0], 0.0, 1e-12);
	EXPECT_NEAR(vec[1], 1.0, 1e-12);
	EXPECT_NEAR(vec[2], 0.0, 1e-12);

	FunctionBuilder length;
	length.Regs(0, 3, 0, 0);
	length.ArgTypes = {1, 1};
	length.Emit(OP_LENV2, 2, 0);
	length.Emit(OP_RET, FinalSlot0, REGT_FLOAT, 2);
	EXPECT_DOUBLE_EQ(RunFloat(length.Make().get(), {3.0, 4.0}), 5.0);
}

TEST_P(VMOpcodes, CompareAndJump)
{
	struct Case
	{
		const char* what;
		int op;
		int flags;
		double x, y;
		int taken;
	};
	const Case cases[] = {
		{"approximate beq", OP_EQF_R, CMP_APPROX | CMP_CHECK, 1.0, 1.00001, 1},
		{"exact beq", OP_EQF_R, CMP_CHECK, 1.0, 1.00001, 0},
		{"approximate blt", OP_LTF_RR, CMP_APPROX | CMP_CHECK, 1.0, 1.00001, 0},
		{"exact blt", OP_LTF_RR, CMP_CHECK, 1.0, 1.00001, 1},
		{"check bit 0 jumps when false", OP_LTF_RR, 0, 2.0, 1.0, 1},
		{"NaN is not equal", OP_EQF_R, CMP_CHECK, NAN, NAN, 0},
		{"NaN is not less-or-equal", OP_LEF_RR, CMP_CHECK, NAN, 1.0, 0},
	};
	for (const Case& c : cases)
	{
		FunctionBuilder b;
		b.Regs(0, 2, 0, 0);
		b.ArgTypes = {1, 1};
		EXPECT_EQ(RunInt(Branch(b, Word(c.op, c.flags, 0, 1)).get(), {c.x, c.y}), c.taken) << c.what;
	}

	const struct
	{
		int op;
		int x, y;
		int taken;
	} intCases[] = {
		{OP_LT_RR, -1, 1, 1},
		{OP_LTU_RR, -1, 1, 0},
		{OP_LE_RR, 1, 1, 1},
		{OP_LEU_RR, 2, 1, 0},
		{OP_EQ_R, 5, 5, 1},
	};
	for (const auto& c : intCases)
	{
		FunctionBuilder b;
		b.Regs(2, 0, 0, 0);
		b.ArgTypes = {0, 0};
		EXPECT_EQ(RunInt(Branch(b, Word(c.op, CMP_CHECK, 0, 1)).get(), {c.x, c.y}), c.taken) << OpInfo[c.op].Name;
	}
}

TEST_P(VMOpcodes, StringCompare)
{
	struct Case
	{
		int flags;
		const char* left;
		const char* right;
		int taken;
	};
	const Case cases[] = {
		{0x21, "ABC", "abc", 1},
		{0x01, "ABC", "abc", 0},
		{0x01 | CMP_LT, "abc", "abd", 1},
		{0x01 | CMP_LE, "abc", "abc", 1},
		{0x00 | CMP_LT, "abc", "abd", 0},
	};
	for (const Case& c : cases)
	{
		FunctionBuilder b;
		b.Regs(0, 0, 1, 0);
		const int left = b.KonstS(c.left);
		const int right = b.KonstS(c.right);
		// Left from a register, right from the constant table.
		b.EmitBC(OP_LKS, 0, left);
		b.Emit(OP_CMPS, c.flags | CMP_CK, 0, right);
		b.EmitABC(OP_JMP, 1);
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		b.EmitBC(OP_RETI, FinalSlot0, 1);
		EXPECT_EQ(RunInt(b.Make().get()), c.taken) << c.flags << " " << c.left << " " << c.right;
	}
}

TEST_P(VMOpcodes, Casts)
{
	struct Case
	{
		int kind;
		std::vector<VMValue> args;
		std::vector<uint8_t> argTypes;
		std::string expected;
	};
	const std::vector<Case> cases = {
		{CAST_V42S, {1.0, 2.0, 3.0, 4.0}, {1, 1, 1, 1}, "(1.00000, 2.00000, 3.00000, 4.00000)"},
		{CAST_V32S, {1.0, 2.0, 3.0}, {1, 1, 1}, "(1.00000, 2.00000, 3.00000)"},
		{CAST_V22S, {0.5, -0.5}, {1, 1}, "(0.50000, -0.50000)"},
		{CAST_F2S, {2.0 / 3.0}, {1}, "0.66667"},
		{CAST_I2S, {-12}, {0}, "-12"},
		{CAST_U2S, {-1}, {0}, "4294967295"},
		{CAST_Co2S, {0x123456}, {0}, "12 34 56"},
		{CAST_P2S, {static_cast<void*>(nullptr)}, {3}, "null"},
		{CAST_SID2S, {42}, {0}, "42"},
		{CAST_N2S, {-5}, {0}, ""},
	};
	for (const Case& c : cases)
	{
		FunctionBuilder b;
		b.Regs(1, 4, 1, 1);
		b.ArgTypes = c.argTypes;
		b.Emit(OP_CAST, 0, 0, c.kind);
		b.Emit(OP_RET, FinalSlot0, REGT_STRING, 0);
		EXPECT_EQ(RunString(b.Make().get(), c.args), c.expected) << "cast " << c.kind;
	}

	FunctionBuilder names;
	names.Regs(1, 0, 2, 0);
	names.EmitBC(OP_LKS, 0, names.KonstS("CastRoundTrip"));
	names.Emit(OP_CAST, 0, 0, CAST_S2N);
	names.Emit(OP_CAST, 1, 0, CAST_N2S);
	names.Emit(OP_RET, FinalSlot0, REGT_STRING, 1);
	EXPECT_EQ(RunString(names.Make().get()), "CastRoundTrip");

	FunctionBuilder toInt;
	toInt.Regs(1, 1, 0, 0);
	toInt.ArgTypes = {1};
	toInt.Emit(OP_CAST, 0, 0, CAST_F2I);
	toInt.Emit(OP_RET, FinalSlot0, REGT_INT, 0);
	EXPECT_EQ(RunInt(toInt.Make().get(), {-2.9}), -2);
	EXPECT_EQ(RunInt(toInt.Make().get(), {NAN}), 0);
}

TEST_P(VMOpcodes, TruthValuesByKind)
{
	FString empty, full = "x";
	int object = 0;
	struct Case
	{
		int kind;
		VMValue arg;
		uint8_t argType;
		int expected;
	};
	const Case cases[] = {
		{CASTB_I, 0, 0, 0},
		{CASTB_I, -3, 0, 1},
		{CASTB_F, 0.0, 1, 0},
		{CASTB_F, NAN, 1, 1},
		{CASTB_A, static_cast<void*>(nullptr), 3, 0},
		{CASTB_A, static_cast<void*>(&object), 3, 1},
		{CASTB_S, &empty, 2, 0},
		{CASTB_S, &full, 2, 1},
		{30, &full, 2, 1},
	};
	for (const Case& c : cases)
	{
		FunctionBuilder b;
		b.Regs(2, 1, 1, 1);
		b.ArgTypes = {c.argType};
		const int source = 0;
		b.Emit(OP_CASTB, 1, source, c.kind);
		b.Emit(OP_RET, FinalSlot0, REGT_INT, 1);
		EXPECT_EQ(RunInt(b.Make().get(), {c.arg}), c.expected) << "castb " << c.kind;
	}
}

TEST_P(VMOpcodes, ReturnToASlotBeyondTheRequestedCount)
{
	FunctionBuilder b;
	b.Regs(1, 0, 0, 0);
	b.EmitBC(OP_LI, 0, 99);
	b.Emit(OP_RET, 0x81, REGT_INT, 0);
	int result = 77;
	VMReturn ret(&result);
	EXPECT_EQ(Run(b.Make().get(), {}, &ret, 1), 1);
	EXPECT_EQ(result, 77);

	// Non-final returns fill several slots, the final one ends the function.
	FunctionBuilder several;
	several.Regs(2, 0, 0, 0);
	several.EmitBC(OP_RETI, 0, 5);
	several.EmitBC(OP_RETI, 0x81, -6);
	several.EmitBC(OP_RETI, FinalSlot0, 1000);
	int first = 0, second = 0;
	VMReturn rets[2] = {VMReturn(&first), VMReturn(&second)};
	EXPECT_EQ(Run(several.Make().get(), {}, rets, 2), 2);
	EXPECT_EQ(first, 5);
	EXPECT_EQ(second, -6);

	FunctionBuilder nil;
	nil.EmitBC(OP_RET, 0x00, REGT_NIL);
	EXPECT_EQ(Run(nil.Make().get(), {}, &ret, 1), 0);
}

TEST_P(VMOpcodes, LoadsAndStoresThroughAddresses)
{
	struct Record
	{
		int8_t byte = -2;
		uint8_t flags = 0x04;
		int16_t half = -300;
		int32_t word = 0;
		float single = 1.5f;
		double vector[3] = {1.0, 2.0, 3.0};
		FString text = "stored";
	} record;

	FunctionBuilder b;
	b.Regs(3, 3, 1, 1);
	b.ArgTypes = {3};
	b.Emit(OP_LB, 0, 0, b.KonstD(offsetof(Record, byte)));
	b.Emit(OP_LH, 1, 0, b.KonstD(offsetof(Record, half)));
	b.Emit(OP_ADD_RR, 0, 0, 1);
	b.Emit(OP_SW, 0, 0, b.KonstD(offsetof(Record, word)));
	b.Emit(OP_LV3, 0, 0, b.KonstD(offsetof(Record, vector)));
	b.Emit(OP_LSP, 0, 0, b.KonstD(offsetof(Record, single)));
	b.Emit(OP_SV3, 0, 0, b.KonstD(offsetof(Record, vector)));
	b.Emit(OP_LBIT, 2, 0, 0x04);
	b.Emit(OP_SB, 0, 2, b.KonstD(offsetof(Record, byte)));
	b.Emit(OP_LS, 0, 0, b.KonstD(offsetof(Record, text)));
	b.Emit(OP_CONCAT, 0, 0, 0);
	b.Emit(OP_SS, 0, 0, b.KonstD(offsetof(Record, text)));
	b.Emit(OP_RET, FinalSlot0, REGT_INT, 2);
	EXPECT_EQ(RunInt(b.Make().get(), {static_cast<void*>(&record)}), 1);
	EXPECT_EQ(record.word, -302);
	EXPECT_EQ(record.vector[0], 1.5);
	EXPECT_EQ(record.vector[1], 2.0);
	EXPECT_EQ(record.byte, 1);
	EXPECT_STREQ(record.text.GetChars(), "storedstored");
}

TEST_P(VMOpcodes, NullBaseAddressesAbort)
{
	const struct
	{
		int op;
		const char* message;
	} cases[] = {
		{OP_LW, "VM execution aborted: tried to read from address zero."},
		{OP_SW, "VM execution aborted: tried to write to address zero."},
	};
	for (const auto& c : cases)
	{
		FunctionBuilder b;
		b.Regs(1, 0, 0, 1);
		b.Emit(c.op, 0, 0, b.KonstD(0));
		b.EmitBC(OP_RETI, FinalSlot0, 0);
		ScriptFunctionPtr func = b.Make();
		AbortResult result = CatchAbort([&] { RunInt(func.get()); });
		EXPECT_EQ(result.Message, c.message) << OpInfo[c.op].Name;
	}
}

TEST_P(VMOpcodes, AddressOfAVectorIsRefused)
{
	FunctionBuilder b;
	b.Regs(0, 2, 0, 0);
	b.MaxParam = 2;
	b.EmitBC(OP_PARAM, REGT_ADDROF | REGT_FLOAT | REGT_MULTIREG2, 0);
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	ScriptFunctionPtr func = b.Make();
	try
	{
		RunInt(func.get());
		ADD_FAILURE() << "param 41 ran";
	}
	catch (CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "REGT_ADDROF not implemented for vectors\n");
	}
}

TEST_P(VMOpcodes, CallsPassArgumentsAndCollectResults)
{
	// callee(int x, int y, vector2 v) -> (x - y, v.x + v.y)
	FunctionBuilder callee;
	callee.Regs(3, 3, 0, 0);
	callee.ArgTypes = {0, 0, 1, 1};
	callee.Emit(OP_SUB_RR, 2, 0, 1);
	callee.Emit(OP_RET, 0, REGT_INT, 2);
	callee.Emit(OP_ADDF_RR, 2, 0, 1);
	callee.Emit(OP_RET, 0x81, REGT_FLOAT, 2);
	ScriptFunctionPtr calleeFunc = callee.Make("Test.Callee");

	FunctionBuilder caller;
	caller.Regs(2, 3, 0, 0);
	caller.MaxParam = 4;
	caller.EmitBC(OP_LKF, 0, caller.KonstF(0.25));
	caller.EmitBC(OP_LKF, 1, caller.KonstF(0.5));
	caller.EmitABC(OP_PARAMI, 10);
	caller.EmitBC(OP_PARAM, REGT_INT | REGT_KONST, caller.KonstD(3));
	caller.EmitBC(OP_PARAM, REGT_FLOAT | REGT_MULTIREG2, 0);
	caller.Emit(OP_CALL_K, caller.KonstA(calleeFunc.get()), 4, 2);
	caller.Emit(OP_RESULT, 0, REGT_INT, 1);
	caller.Emit(OP_RESULT, 0, REGT_FLOAT, 2);
	caller.Emit(OP_CAST, 0, 1, CAST_I2F);
	caller.Emit(OP_ADDF_RR, 0, 0, 2);
	caller.Emit(OP_RET, FinalSlot0, REGT_FLOAT, 0);
	EXPECT_DOUBLE_EQ(RunFloat(caller.Make("Test.Caller").get()), 7.75);
}

// A callee bound to the running interpreter runs inside it: its results go
// straight into the registers the caller's result words name, for every
// register kind.
TEST_P(VMOpcodes, InlineCallsWriteEveryResultKindIntoTheCallersRegisters)
{
	static int pointee;
	FunctionBuilder callee;
	callee.Regs(1, 4, 1, 1);
	callee.EmitBC(OP_LI, 0, -7);
	callee.EmitBC(OP_LKF, 0, callee.KonstF(2.5));
	callee.EmitBC(OP_LKF, 1, callee.KonstF(1.0));
	callee.EmitBC(OP_LKF, 2, callee.KonstF(2.0));
	callee.EmitBC(OP_LKF, 3, callee.KonstF(3.0));
	callee.EmitBC(OP_LKS, 0, callee.KonstS("inline"));
	callee.EmitBC(OP_LKP, 0, callee.KonstA(&pointee));
	callee.Emit(OP_RET, 0, REGT_INT, 0);
	callee.Emit(OP_RET, 1, REGT_FLOAT, 0);
	callee.Emit(OP_RET, 2, REGT_FLOAT | REGT_MULTIREG3, 1);
	callee.Emit(OP_RET, 3, REGT_STRING, 0);
	callee.Emit(OP_RET, 0x84, REGT_POINTER, 0);
	ScriptFunctionPtr calleeFunc = callee.Make("Test.Kinds");
	calleeFunc->CallEntry = GetParam().Exec;

	FunctionBuilder caller;
	caller.Regs(1, 4, 1, 1);
	caller.Emit(OP_CALL_K, caller.KonstA(calleeFunc.get()), 0, 5);
	caller.Emit(OP_RESULT, 0, REGT_INT, 0);
	caller.Emit(OP_RESULT, 0, REGT_FLOAT, 0);
	caller.Emit(OP_RESULT, 0, REGT_FLOAT | REGT_MULTIREG3, 1);
	caller.Emit(OP_RESULT, 0, REGT_STRING, 0);
	caller.Emit(OP_RESULT, 0, REGT_POINTER, 0);
	caller.Emit(OP_RET, 0, REGT_INT, 0);
	caller.Emit(OP_RET, 1, REGT_FLOAT, 0);
	caller.Emit(OP_RET, 2, REGT_FLOAT | REGT_MULTIREG3, 1);
	caller.Emit(OP_RET, 3, REGT_STRING, 0);
	caller.Emit(OP_RET, 0x84, REGT_POINTER, 0);
	ScriptFunctionPtr callerFunc = caller.Make("Test.KindsCaller");

	int integer = 0;
	double number = 0;
	double vector[3] = {};
	FString text;
	void* pointer = nullptr;
	VMReturn ret[5] = {VMReturn(&integer), VMReturn(&number), VMReturn(vector), VMReturn(&text), VMReturn(&pointer)};
	ret[2].RegType = REGT_FLOAT | REGT_MULTIREG3;
	EXPECT_EQ(Run(callerFunc.get(), {}, ret, 5), 5);
	EXPECT_EQ(integer, -7);
	EXPECT_EQ(number, 2.5);
	EXPECT_EQ(vector[0], 1.0);
	EXPECT_EQ(vector[1], 2.0);
	EXPECT_EQ(vector[2], 3.0);
	EXPECT_STREQ(text.GetChars(), "inline");
	EXPECT_EQ(pointer, &pointee);
}

// sum(n) = n + sum(n - 1): nests deeper than the interpreter keeps inline
// call records, so the deepest calls re-enter it, and every level must come
// back to its own registers.
TEST_P(VMOpcodes, RecursionDeeperThanTheInlineRecordsKeepsEveryLevelApart)
{
	FunctionBuilder b;
	b.Regs(3, 0, 0, 0);
	b.ArgTypes = {REGT_INT};
	b.MaxParam = 1;
	b.Emit(OP_LT_RK, CMP_CHECK, 0, b.KonstD(1));
	const int exit = b.EmitABC(OP_JMP, 0);
	b.Emit(OP_ADDI, 1, 0, 0xFF);
	b.EmitBC(OP_PARAM, REGT_INT, 1);
	const int self = b.KonstA(nullptr);
	b.Emit(OP_CALL_K, self, 1, 1);
	b.Emit(OP_RESULT, 0, REGT_INT, 2);
	b.Emit(OP_ADD_RR, 2, 2, 0);
	b.Emit(OP_RET, FinalSlot0, REGT_INT, 2);
	b.Patch(exit, WordABC(OP_JMP, b.Here() - exit - 1));
	b.EmitBC(OP_RETI, FinalSlot0, 0);
	ScriptFunctionPtr sum = b.Make("Test.Sum");
	sum->AddressConstants[self] = sum.get();
	sum->CallEntry = GetParam().Exec;

	for (const int n : {0, 1, 31, 32, 33, 34, 200})
	{
		EXPECT_EQ(RunInt(sum.get(), {VMValue(n)}), n * (n + 1) / 2) << n;
	}
}

// An inline callee's frame is carved where an earlier callee's was: its
// registers must read zero however that one left the space, for a callee
// whose registers the call clears in one fixed store and for one with more.
TEST_P(VMOpcodes, InlineCalleesStartWithZeroRegistersWhereAnEarlierCalleeLeftValues)
{
	constexpr int DirtyRegs = 24;
	FunctionBuilder dirty;
	dirty.Regs(DirtyRegs, 0, 0, 0);
	for (int r = 0; r < DirtyRegs; ++r)
	{
		dirty.EmitBC(OP_LI, r, 7);
	}
	dirty.EmitBC(OP_RETI, FinalSlot0, 0);
	ScriptFunctionPtr dirtyFunc = dirty.Make("Test.Dirty");
	dirtyFunc->CallEntry = GetParam().Exec;

	for (const int readerRegs : {4, DirtyRegs})
	{
		FunctionBuilder reader;
		reader.Regs(readerRegs, 0, 0, 0);
		reader.ArgTypes = {REGT_INT};
		reader.Emit(OP_RET, FinalSlot0, REGT_INT, readerRegs - 1);
		ScriptFunctionPtr readerFunc = reader.Make("Test.Reader");
		readerFunc->CallEntry = GetParam().Exec;

		// Twice: a function's first call also works out its frame layout.
		FunctionBuilder caller;
		caller.Regs(3, 0, 0, 0);
		caller.MaxParam = 1;
		const int dirtyConst = caller.KonstA(dirtyFunc.get());
		const int readerConst = caller.KonstA(readerFunc.get());
		for (int round = 0; round < 2; ++round)
		{
			caller.Emit(OP_CALL_K, dirtyConst, 0, 1);
			caller.Emit(OP_RESULT, 0, REGT_INT, 2);
			caller.EmitBC(OP_PARAM, REGT_INT, 2);
			caller.Emit(OP_CALL_K, readerConst, 1, 1);
			caller.Emit(OP_RESULT, 0, REGT_INT, round);
		}
		caller.Emit(OP_ADD_RR, 0, 0, 1);
		caller.Emit(OP_RET, FinalSlot0, REGT_INT, 0);
		ScriptFunctionPtr callerFunc = caller.Make("Test.Caller");
		callerFunc->CallEntry = GetParam().Exec;

		EXPECT_EQ(RunInt(callerFunc.get(), {}), 0) << readerRegs << " registers";
	}
}

// A loop in the compiler's shape with an if in its body: every iteration
// takes two different branches (one way of the if or the other, then the
// jump back), and each taken branch must land on its own target, however the
// branch taken before it went.
TEST_P(VMOpcodes, LoopsWithAnIfTakeEachBranchToItsOwnTarget)
{
	for (const int count : {0, 1, 2, 7, 100})
	{
		FunctionBuilder b;
		b.Regs(4, 0, 0, 0);
		b.ArgTypes = {REGT_INT};
		const int top = b.Here();
		b.Emit(OP_LT_RR, 0, 1, 0);                 // unless i < count,
		const int exit = b.EmitABC(OP_JMP, 0);     //   to the end
		b.Emit(OP_AND_RK, 3, 1, b.KonstD(1));
		b.Emit(OP_EQ_K, 0, 3, b.KonstD(0));        // unless i is even,
		const int odd = b.EmitABC(OP_JMP, 0);      //   to the odd way
		b.Emit(OP_ADD_RR, 2, 2, 1);                // sum += i
		const int join = b.EmitABC(OP_JMP, 0);
		b.Patch(odd, WordABC(OP_JMP, b.Here() - odd - 1));
		b.Emit(OP_MUL_RK, 3, 1, b.KonstD(100));    // sum += 100 i
		b.Emit(OP_ADD_RR, 2, 2, 3);
		b.Patch(join, WordABC(OP_JMP, b.Here() - join - 1));
		b.Emit(OP_ADDI, 1, 1, 1);
		b.EmitJump(top);
		b.Patch(exit, WordABC(OP_JMP, b.Here() - exit - 1));
		b.Emit(OP_RET, FinalSlot0, REGT_INT, 2);
		ScriptFunctionPtr func = b.Make("Test.EvenOdd");

		int expected = 0;
		for (int i = 0; i < count; ++i)
		{
			expected += i % 2 == 0 ? i : 100 * i;
		}
		EXPECT_EQ(RunInt(func.get(), {VMValue(count)}), expected) << count;
	}
}

// The same callee called again at the same depth, its frame where the last
// one was: the last call site asks for no result, so the callee's return
// must not take the word after that call for a result word (an add whose
// operand bytes read as "integer register d1"). The first call also works
// out the callee's frame layout, so the two after it are the repeats.
TEST_P(VMOpcodes, RepeatedInlineCallsAtOneDepthTakeEachCallSitesResultCount)
{
	FunctionBuilder callee;
	callee.Regs(1, 0, 0, 0);
	callee.ArgTypes = {REGT_INT};
	callee.Emit(OP_RET, FinalSlot0, REGT_INT, 0);
	ScriptFunctionPtr calleeFunc = callee.Make("Test.Echo");
	calleeFunc->CallEntry = GetParam().Exec;

	FunctionBuilder caller;
	caller.Regs(3, 0, 0, 0);
	caller.MaxParam = 1;
	const int echo = caller.KonstA(calleeFunc.get());
	for (int round = 0; round < 2; ++round)
	{
		caller.EmitABC(OP_PARAMI, 5);
		caller.Emit(OP_CALL_K, echo, 1, 1);
		caller.Emit(OP_RESULT, 0, REGT_INT, 0);
	}
	caller.EmitABC(OP_PARAMI, 9);
	caller.Emit(OP_CALL_K, echo, 1, 0);
	caller.Emit(OP_ADD_RR, 2, REGT_INT, 1);
	caller.Emit(OP_RET, FinalSlot0, REGT_INT, 2);
	ScriptFunctionPtr callerFunc = caller.Make("Test.EchoTwice");
	callerFunc->CallEntry = GetParam().Exec;

	// d2 = d0 + d1 with d1 never written: 5.
	EXPECT_EQ(RunInt(callerFunc.get(), {}), 5);
}

TEST_P(VMOpcodes, NativeCallsGetTheirArgumentsInPlace)
{
	static int seen;
	auto entry = [](VMValue* params, int numparams, VMReturn* ret, int numret) -> int {
		seen = numparams;
		if (numret > 0)
		{
			ret[0].SetInt(params[0].i * params[1].i);
			return 1;
		}
		return 0;
	};
	VMNativeFunction native(entry, FName("NativeProduct"));
	FunctionBuilder caller;
	caller.Regs(2, 0, 0, 1);
	caller.MaxParam = 2;
	caller.EmitABC(OP_PARAMI, 6);
	caller.EmitABC(OP_PARAMI, -7);
	caller.EmitBC(OP_LKP, 0, caller.KonstA(&native));
	caller.Emit(OP_CALL, 0, 2, 1);
	caller.Emit(OP_RESULT, 0, REGT_INT, 1);
	caller.Emit(OP_RET, FinalSlot0, REGT_INT, 1);
	EXPECT_EQ(RunInt(caller.Make().get()), -42);
	EXPECT_EQ(seen, 2);
	for (unsigned i = 0; i < VMFunction::AllFunctions.Size(); ++i)
	{
		if (VMFunction::AllFunctions[i] == &native)
		{
			VMFunction::AllFunctions.Delete(i);
			break;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(BothEngines, VMOpcodes, ::testing::ValuesIn(Engines),
	[](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.Name); });

// The read barrier needs a real object, so the class registry is up.
class VMObjectOpcodes : public ::testing::TestWithParam<Engine>
{
protected:
	void SetUp() override
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
	}

	void TearDown() override
	{
		PClass::StaticShutdown();
		PClass::bShutdown = false;
		PClass::bVMOperational = false;
	}
};

TEST_P(VMObjectOpcodes, LoadingADestroyedObjectClearsTheField)
{
	DObject* object = new DObject;
	struct Holder
	{
		void* padding = nullptr;
		DObject* field = nullptr;
	} holder;
	holder.field = object;

	FunctionBuilder b;
	b.Regs(0, 0, 0, 2);
	b.ArgTypes = {3};
	b.Emit(OP_LO, 1, 0, b.KonstD(offsetof(Holder, field)));
	b.Emit(OP_RET, FinalSlot0, REGT_POINTER, 1);
	ScriptFunctionPtr func = b.Make();

	void* loaded = nullptr;
	VMReturn ret(&loaded);
	VMValue arg(static_cast<void*>(&holder));
	ASSERT_EQ(GetParam().Exec(func.get(), &arg, 1, &ret, 1), 1);
	EXPECT_EQ(loaded, object);

	object->Destroy();
	loaded = object;
	ASSERT_EQ(GetParam().Exec(func.get(), &arg, 1, &ret, 1), 1);
	EXPECT_EQ(loaded, nullptr);
	EXPECT_EQ(holder.field, nullptr);

	object->Release();
	delete object;
}

INSTANTIATE_TEST_SUITE_P(BothEngines, VMObjectOpcodes, ::testing::ValuesIn(Engines),
	[](const ::testing::TestParamInfo<Engine>& info) { return std::string(info.param.Name); });
