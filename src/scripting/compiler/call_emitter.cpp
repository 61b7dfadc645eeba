#include "scripting/compiler/call_emitter.h"

#include <cstddef>
#include <cstring>

#include "console/cvars.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"

// A function-pointer value is the PFunction it designates; a call through it
// loads the implementation of the first variant in two steps.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static constexpr int FunctionVariantsOffset = int(offsetof(PFunction, Variants));
static constexpr int VariantImplementationOffset = int(offsetof(PFunction::Variant, Implementation));
#pragma GCC diagnostic pop
static_assert(FunctionVariantsOffset == 56, "compiled function-pointer calls load the variant list at offset 56");
static_assert(VariantImplementationOffset == 8, "compiled function-pointer calls load the implementation at offset 8");
static_assert(offsetof(TArray<PFunction::Variant>, Array) == 0, "the variant list's storage pointer comes first");

FunctionCallEmitter::FunctionCallEmitter(VMFunction* func) : target(func)
{
	is_vararg = func != nullptr && (func->VarFlags & VARF_VarArg) != 0;
}

FunctionCallEmitter::FunctionCallEmitter(PFunctionPointer* func) : fnptr(func), is_vararg(false)
{
}

void FunctionCallEmitter::AddKinds(int regtype, int count)
{
	if (is_vararg)
	{
		for (int i = 0; i < count; i++)
		{
			reginfo.Push(uint8_t(regtype));
		}
	}
}

void FunctionCallEmitter::AddParameter(VMFunctionBuilder* build, FxExpression* operand)
{
	ExpEmit where = operand->Emit(build);
	if (where.RegType == REGT_NIL)
	{
		operand->ScriptPosition.Message(SevError, "Attempted to pass a non-value");
		numparams += 1;
		AddKinds(REGT_NIL, 1);
		emitters.Push([](VMFunctionBuilder* b) -> int {
			b->Emit(OP_PARAM, REGT_NIL, 0);
			return 1;
		});
		return;
	}
	numparams += where.RegCount;
	AddKinds(where.RegType, where.RegCount);
	emitters.Push([where](VMFunctionBuilder* b) mutable -> int {
		b->Emit(OP_PARAM, EncodeRegType(where), where.RegNum);
		where.Free(b);
		return where.RegCount;
	});
}

void FunctionCallEmitter::AddParameter(ExpEmit& emit, bool reference)
{
	// A reference is one address, whatever it points at.
	const int slots = reference ? 1 : emit.RegCount;
	numparams += unsigned(slots);
	if (reference)
	{
		AddKinds(REGT_POINTER, 1);
	}
	else
	{
		AddKinds(emit.RegType, emit.RegCount);
	}
	emitters.Push([emit, reference, slots](VMFunctionBuilder* b) mutable -> int {
		// A vector held in several registers pushes one slot per register,
		// as the count says.
		int regtype = emit.RegType + (emit.Konst ? REGT_KONST : 0) + (reference ? REGT_ADDROF : 0);
		if (!emit.Konst && !reference)
		{
			regtype |= emit.RegCount == 2 ? REGT_MULTIREG2 : emit.RegCount == 3 ? REGT_MULTIREG3
				: emit.RegCount == 4 ? REGT_MULTIREG4 : 0;
		}
		b->Emit(OP_PARAM, regtype, emit.RegNum);
		emit.Free(b);
		return slots;
	});
}

void FunctionCallEmitter::AddParameterPointerConst(void* konst)
{
	numparams++;
	AddKinds(REGT_POINTER, 1);
	emitters.Push([konst](VMFunctionBuilder* b) -> int {
		b->Emit(OP_PARAM, REGT_POINTER | REGT_KONST, int(b->GetConstantAddress(konst)));
		return 1;
	});
}

void FunctionCallEmitter::AddParameterPointer(int index, bool konst)
{
	numparams++;
	AddKinds(REGT_POINTER, 1);
	emitters.Push([index, konst](VMFunctionBuilder* b) -> int {
		b->Emit(OP_PARAM, konst ? REGT_POINTER | REGT_KONST : REGT_POINTER, index);
		return 1;
	});
}

void FunctionCallEmitter::AddParameterFloatConst(double konst)
{
	numparams++;
	AddKinds(REGT_FLOAT, 1);
	emitters.Push([konst](VMFunctionBuilder* b) -> int {
		b->Emit(OP_PARAM, REGT_FLOAT | REGT_KONST, int(b->GetConstantFloat(konst)));
		return 1;
	});
}

void FunctionCallEmitter::AddParameterIntConst(int konst)
{
	numparams++;
	AddKinds(REGT_INT, 1);
	emitters.Push([konst](VMFunctionBuilder* b) -> int {
		// parami carries a 24-bit signed immediate.
		if (konst >= -(1 << 23) && konst < (1 << 23))
		{
			b->Emit(OP_PARAMI, konst & 0xFFFFFF);
		}
		else
		{
			b->Emit(OP_PARAM, REGT_INT | REGT_KONST, int(b->GetConstantInt(konst)));
		}
		return 1;
	});
}

void FunctionCallEmitter::AddParameterStringConst(const FString& konst)
{
	numparams++;
	AddKinds(REGT_STRING, 1);
	emitters.Push([konst](VMFunctionBuilder* b) -> int {
		b->Emit(OP_PARAM, REGT_STRING | REGT_KONST, int(b->GetConstantString(konst)));
		return 1;
	});
}

ExpEmit FunctionCallEmitter::EmitCall(VMFunctionBuilder* build, TArray<ExpEmit>* ReturnRegs_)
{
	unsigned paramcount = 0;
	for (auto& emitter : emitters)
	{
		paramcount += unsigned(emitter(build));
	}
	if (is_vararg)
	{
		// The callee reads the kind of each pushed register from this block,
		// which lives as long as the compiled code.
		auto* kinds = static_cast<uint8_t*>(ClassDataAllocator.Alloc(reginfo.Size() > 0 ? reginfo.Size() : 1));
		if (reginfo.Size() > 0)
		{
			memcpy(kinds, &reginfo[0], reginfo.Size());
		}
		build->Emit(OP_PARAM, REGT_POINTER | REGT_KONST, int(build->GetConstantAddress(kinds)));
		paramcount++;
	}

	PPrototype* proto = nullptr;
	if (fnptr != nullptr)
	{
		proto = fnptr->PointeeType != BuiltinVoid ? static_cast<PPrototype*>(fnptr->PointeeType) : nullptr;
	}
	else if (target != nullptr)
	{
		proto = target->Prototype;
	}
	const unsigned allReturns = proto != nullptr ? proto->ResultTypes.Size() : 0;
	// An unspecified function pointer has no prototype to count; the declared
	// results are still collected.
	const unsigned declared = ReturnRegs.Size();
	const int resultcount = int(vm_jit && allReturns > declared ? allReturns : declared);

	if (fnptr != nullptr)
	{
		ExpEmit funcreg(build, REGT_POINTER);
		build->Emit(OP_LP, funcreg.RegNum, virtualselfreg, int(build->GetConstantInt(FunctionVariantsOffset)));
		build->Emit(OP_LP, funcreg.RegNum, funcreg.RegNum, int(build->GetConstantInt(VariantImplementationOffset)));
		build->Emit(OP_CALL, funcreg.RegNum, int(paramcount), resultcount);
		funcreg.Free(build);
	}
	else if (virtualselfreg == -1)
	{
		build->Emit(OP_CALL_K, int(build->GetConstantAddress(target)), int(paramcount), resultcount);
	}
	else
	{
		ExpEmit funcreg(build, REGT_POINTER);
		build->Emit(OP_VTBL, funcreg.RegNum, virtualselfreg, int(target->VirtualSlot));
		build->Emit(OP_CALL, funcreg.RegNum, int(paramcount), resultcount);
		funcreg.Free(build);
	}

	ExpEmit last;
	for (const auto& ret : ReturnRegs)
	{
		ExpEmit reg(build, ret.first, ret.second);
		build->Emit(OP_RESULT, 0, EncodeRegType(reg), reg.RegNum);
		if (ReturnRegs_ != nullptr)
		{
			ReturnRegs_->Push(reg);
		}
		else
		{
			last = reg;
		}
	}
	if (vm_jit)
	{
		// Every result of the prototype is collected; the undeclared ones are
		// dropped at once.
		for (unsigned i = ReturnRegs.Size(); i < allReturns; i++)
		{
			PType* type = proto->ResultTypes[i];
			ExpEmit reg(build, type->RegType, type->RegCount);
			build->Emit(OP_RESULT, 0, EncodeRegType(reg), reg.RegNum);
			reg.Free(build);
		}
	}
	return ReturnRegs_ != nullptr ? ExpEmit() : last;
}
