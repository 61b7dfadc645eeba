#include <gtest/gtest.h>

#include <vector>

#include "compiler_support.h"
#include "../vm/vmcall_support.h"
#include "scripting/vm/natives.h"
#include "scripting/compiler/build_list.h"

using namespace fxtest;

namespace
{

class CallEmitter : public CompilerWorld
{
protected:
	void TearDown() override
	{
		vm_jit = false;
		CompilerWorld::TearDown();
	}
};

// What the variable-argument native last received.
std::vector<int> receivedKinds;
int receivedCount = 0;

int RecordVarArgs(VMValue* params, int numparams, VMReturn* ret, int numret)
{
	receivedCount = numparams;
	receivedKinds.clear();
	const auto* kinds = static_cast<const uint8_t*>(params[numparams - 1].a);
	for (int i = 0; i < numparams - 1; i++)
	{
		receivedKinds.push_back(kinds[i]);
	}
	return NativeReturnInt(ret, numret, int(params[0].f * 10));
}

int ThreeResults(VMValue*, int, VMReturn* ret, int numret)
{
	for (int i = 0; i < numret && i < 3; i++)
	{
		ret[i].SetInt(i + 1);
	}
	return numret < 3 ? numret : 3;
}

TEST_F(CallEmitter, IntegerConstantsUseTheImmediateWhileTheyFit)
{
	VMFunctionBuilder build(0);
	VMNativeFunction* target = calltest::NewNativeFunction("Target", &ThreeResults);
	FunctionCallEmitter emitters(target);
	const int values[] = {8388607, 8388608, -8388608, -8388609};
	for (int value : values)
	{
		emitters.AddParameterIntConst(value);
	}
	EXPECT_EQ(emitters.Count(), 4u);
	emitters.EmitCall(&build);
	VMScriptFunction* function = Finish(build, "Ints");
	EXPECT_EQ(VM_OP(function->Instructions[0]), OP_PARAMI);
	EXPECT_EQ(VM_ABC(function->Instructions[0]), 8388607);
	EXPECT_EQ(VM_OP(function->Instructions[1]), OP_PARAM);
	EXPECT_EQ(VM_A(function->Instructions[1]), REGT_INT | REGT_KONST);
	EXPECT_EQ(function->IntConstants[VM_BC(function->Instructions[1])], 8388608);
	EXPECT_EQ(VM_OP(function->Instructions[2]), OP_PARAMI);
	EXPECT_EQ(VM_ABC(function->Instructions[2]), -8388608);
	EXPECT_EQ(VM_OP(function->Instructions[3]), OP_PARAM);
	EXPECT_EQ(VM_OP(function->Instructions[4]), OP_CALL_K);
	EXPECT_EQ(VM_B(function->Instructions[4]), 4);
	EXPECT_EQ(VM_C(function->Instructions[4]), 0);
	EXPECT_EQ(function->MaxParam, 4);
}

TEST_F(CallEmitter, VariableArgumentCallsPassRegisterKinds)
{
	VMNativeFunction* target = calltest::NewNativeFunction("Record", &RecordVarArgs);
	target->VarFlags |= VARF_VarArg;
	target->Prototype = NewPrototype(Types({BuiltinInt32}), Types({}));

	VMFunctionBuilder build(0);
	ExpEmit vector(&build, REGT_FLOAT, 2);
	build.Emit(OP_LKF, vector.RegNum, int(build.GetConstantFloat(0.5)));
	build.Emit(OP_LKF, vector.RegNum + 1, int(build.GetConstantFloat(0.25)));
	FunctionCallEmitter emitters(target);
	FxConstant* first = Float(4.2);
	emitters.AddParameter(&build, first);
	delete first;
	emitters.AddParameterIntConst(7);
	emitters.AddParameterStringConst("text");
	emitters.AddParameter(vector, false);
	emitters.AddParameterPointerConst(nullptr);
	emitters.AddReturn(REGT_INT);
	ExpEmit result = emitters.EmitCall(&build);
	build.Emit(OP_RET, RET_FINAL, REGT_INT, result.RegNum);
	VMScriptFunction* function = Finish(build, "VarArgs", NewPrototype(Types({BuiltinInt32}), Types({})));

	EXPECT_EQ(CallInt(function), 42);
	EXPECT_EQ(receivedCount, 7);
	EXPECT_EQ(receivedKinds, (std::vector<int>{REGT_FLOAT, REGT_INT, REGT_STRING, REGT_FLOAT, REGT_FLOAT, REGT_POINTER}));
	EXPECT_EQ(function->MaxParam, 7);
}

TEST_F(CallEmitter, JitModeCollectsEveryResult)
{
	VMNativeFunction* target = calltest::NewNativeFunction("Three", &ThreeResults);
	target->Prototype = NewPrototype(Types({BuiltinInt32, BuiltinInt32, BuiltinFloat64}), Types({}));
	for (bool jit : {false, true})
	{
		vm_jit = jit;
		VMFunctionBuilder build(0);
		FunctionCallEmitter emitters(target);
		emitters.AddReturn(REGT_INT);
		ExpEmit result = emitters.EmitCall(&build);
		build.Emit(OP_RET, RET_FINAL, REGT_INT, result.RegNum);
		VMScriptFunction* function = Finish(build, "Jit", NewPrototype(Types({BuiltinInt32}), Types({})));
		const uint32_t call = function->Instructions[0];
		EXPECT_EQ(VM_C(call), jit ? 3 : 1);
		ASSERT_EQ(function->InstructionCount, jit ? 5 : 3);
		if (jit)
		{
			EXPECT_EQ(VM_OP(function->Instructions[2]), OP_RESULT);
			EXPECT_EQ(VM_OP(function->Instructions[3]), OP_RESULT);
			EXPECT_EQ(VM_C(function->Instructions[3]), 0) << "the float result lands in a register of its own";
			EXPECT_EQ(function->NumRegD, 2);
		}
		EXPECT_EQ(CallInt(function), 1);
	}
}

TEST_F(CallEmitter, ResultListsTakeEveryDeclaredResult)
{
	VMNativeFunction* target = calltest::NewNativeFunction("Three", &ThreeResults);
	target->Prototype = NewPrototype(Types({BuiltinInt32, BuiltinInt32, BuiltinInt32}), Types({}));
	VMFunctionBuilder build(0);
	FunctionCallEmitter emitters(target);
	emitters.AddReturn(REGT_INT);
	emitters.AddReturn(REGT_INT);
	TArray<ExpEmit> results;
	ExpEmit value = emitters.EmitCall(&build, &results);
	EXPECT_EQ(value.RegType, REGT_NIL);
	ASSERT_EQ(results.Size(), 2u);
	build.Emit(OP_SUB_RR, results[0].RegNum, results[1].RegNum, results[0].RegNum);
	build.Emit(OP_RET, RET_FINAL, REGT_INT, results[0].RegNum);
	VMScriptFunction* function = Finish(build, "Results", NewPrototype(Types({BuiltinInt32}), Types({})));
	EXPECT_EQ(CallInt(function), 1);
}

// The pointer value of a function is its symbol; the call loads the first
// variant's implementation through the symbol's layout.
TEST_F(CallEmitter, FunctionPointerCallsReachTheImplementation)
{
	VMFunctionBuilder callee(0);
	ExpEmit arg(&callee, REGT_INT);
	callee.Emit(OP_ADDI, arg.RegNum, arg.RegNum, 5);
	callee.Emit(OP_RET, RET_FINAL, REGT_INT, arg.RegNum);
	PPrototype* proto = NewPrototype(Types({BuiltinInt32}), Types({BuiltinInt32}));
	VMScriptFunction* implementation = Finish(callee, "AddFive", proto);
	PFunction* symbol = Declare("AddFive", {BuiltinInt32}, {BuiltinInt32});
	symbol->Variants[0].Implementation = implementation;
	TArray<uint32_t> flags;
	flags.Push(0);
	PFunctionPointer* pointerType = NewFunctionPointer(proto, std::move(flags), -1);

	VMFunctionBuilder build(0);
	ExpEmit pointer(&build, REGT_POINTER);
	build.Emit(OP_LKP, pointer.RegNum, int(build.GetConstantAddress(symbol)));
	FunctionCallEmitter emitters(pointerType);
	emitters.SetVirtualReg(pointer.RegNum);
	emitters.AddParameterIntConst(37);
	emitters.AddReturn(REGT_INT);
	ExpEmit result = emitters.EmitCall(&build);
	build.Emit(OP_RET, RET_FINAL, REGT_INT, result.RegNum);
	VMScriptFunction* function = Finish(build, "Indirect", NewPrototype(Types({BuiltinInt32}), Types({})));
	EXPECT_EQ(CallInt(function), 42);
	EXPECT_EQ(VM_OP(function->Instructions[2]), OP_LP);
	EXPECT_EQ(function->IntConstants[VM_C(function->Instructions[2])], 56);
	EXPECT_EQ(function->IntConstants[VM_C(function->Instructions[3])], 8);
	EXPECT_EQ(VM_OP(function->Instructions[4]), OP_CALL);
	EXPECT_EQ(function->NumRegA, 2) << "the lookup register is given back after the call";
}

TEST_F(CallEmitter, NonValuesAreRefused)
{
	VMNativeFunction* target = calltest::NewNativeFunction("Target", &ThreeResults);
	VMFunctionBuilder build(0);
	FunctionCallEmitter emitters(target);
	FxNop nothing(Pos(3));
	emitters.AddParameter(&build, &nothing);
	EXPECT_EQ(Errors(), 1);
	EXPECT_EQ(emitters.Count(), 1u);
	emitters.EmitCall(&build);
	VMScriptFunction* function = Finish(build, "NonValue");
	EXPECT_EQ(VM_OP(function->Instructions[0]), OP_PARAM);
	EXPECT_EQ(VM_A(function->Instructions[0]), REGT_NIL);
}

}

namespace
{

TEST_F(CallEmitter, VirtualCallsLookUpTheSlotThroughSelf)
{
	VMNativeFunction* target = calltest::NewNativeFunction("Virtual", &ThreeResults);
	target->VirtualSlot = 3;
	VMFunctionBuilder build(0);
	ExpEmit self(&build, REGT_POINTER);
	FunctionCallEmitter emitters(target);
	emitters.SetVirtualReg(self.RegNum);
	emitters.AddParameter(self, false);
	emitters.EmitCall(&build);
	VMScriptFunction* function = Finish(build, "Dispatch");
	ASSERT_EQ(function->InstructionCount, 3);
	EXPECT_EQ(VM_OP(function->Instructions[0]), OP_PARAM);
	EXPECT_EQ(VM_OP(function->Instructions[1]), OP_VTBL);
	EXPECT_EQ(VM_B(function->Instructions[1]), self.RegNum);
	EXPECT_EQ(VM_C(function->Instructions[1]), 3);
	EXPECT_EQ(VM_OP(function->Instructions[2]), OP_CALL);
	EXPECT_EQ(VM_A(function->Instructions[2]), VM_A(function->Instructions[1]));
	EXPECT_EQ(VM_B(function->Instructions[2]), 1);
}

}
