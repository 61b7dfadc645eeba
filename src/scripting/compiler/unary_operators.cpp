#include "scripting/compiler/unary_operators.h"

#include <cstring>

#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/type_casts.h"

namespace
{

// The flop function that negates (FlopNames).
constexpr int FlopNegate = 1;


// Numeric, a vector or a quaternion.
bool IsSignable(FxExpression* x)
{
	return x->IsNumeric() || IsAnyVectorType(x->ValueType) || IsQuaternionType(x->ValueType);
}

bool ConstantTruth(const ExpVal& value)
{
	if (value.Type->RegType == REGT_FLOAT)
	{
		return value.Float != 0;
	}
	if (value.Type->RegType == REGT_INT)
	{
		return value.Int != 0;
	}
	return false;
}

}

//==========================================================================
// Unary plus
//==========================================================================

FxPlusSign::FxPlusSign(FxExpression* operand) : FxExpression(EFX_PlusSign, operand->ScriptPosition), Operand(operand)
{
}

FxPlusSign::~FxPlusSign()
{
	delete Operand;
}

FxExpression* FxPlusSign::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Operand, ctx))
	{
		return Fail();
	}
	if (!IsSignable(Operand))
	{
		ScriptPosition.Message(SevError, "Numeric type expected");
		return Fail();
	}
	FxExpression* operand = Operand;
	Operand = nullptr;
	delete this;
	return operand;
}

ExpEmit FxPlusSign::Emit(VMFunctionBuilder* build)
{
	return Operand->Emit(build);
}

//==========================================================================
// Unary minus
//==========================================================================

FxMinusSign::FxMinusSign(FxExpression* operand)
	: FxExpression(EFX_MinusSign, operand->ScriptPosition), Operand(operand)
{
}

FxMinusSign::~FxMinusSign()
{
	delete Operand;
}

FxExpression* FxMinusSign::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Operand, ctx))
	{
		return Fail();
	}
	if (!IsSignable(Operand))
	{
		ScriptPosition.Message(SevError, "Numeric type expected");
		return Fail();
	}
	if (Operand->isConstant())
	{
		const ExpVal& value = ConstantOf(Operand);
		FxExpression* folded;
		if (value.Type->RegType == REGT_INT)
		{
			folded = new FxConstant(int(0u - unsigned(value.Int)), ScriptPosition);
		}
		else
		{
			// Flipping the sign bit keeps -0.0 apart from 0.0.
			double negated = value.GetFloat();
			uint64_t bits;
			memcpy(&bits, &negated, sizeof(bits));
			bits ^= uint64_t(1) << 63;
			memcpy(&negated, &bits, sizeof(bits));
			folded = new FxConstant(negated, ScriptPosition);
		}
		delete this;
		return folded;
	}
	if (Operand->ValueType == BuiltinBool)
	{
		Operand = (new FxIntCast(Operand, true, false, false))->Resolve(ctx);
		if (Operand == nullptr)
		{
			return Fail();
		}
	}
	ValueType = Operand->ValueType;
	return this;
}

ExpEmit FxMinusSign::Emit(VMFunctionBuilder* build)
{
	ExpEmit from = Operand->Emit(build);
	if (from.Konst && from.RegType == REGT_INT)
	{
		return ExpEmit(int(build->GetConstantInt(int(0u - unsigned(build->FindConstantInt(from.RegNum))))), REGT_INT,
			true);
	}
	ExpEmit to = from;
	if (from.Konst)
	{
		to = ExpEmit(build, from.RegType);
		build->Emit(OP_LK + from.RegType, to.RegNum, from.RegNum);
		from = to;
	}
	else if (from.Fixed)
	{
		to = ExpEmit(build, from.RegType, from.RegCount);
	}
	if (to.RegType == REGT_INT)
	{
		build->Emit(OP_NEG, to.RegNum, from.RegNum, 0);
	}
	else
	{
		switch (ValueType->RegCount)
		{
		case 2:
			build->Emit(OP_NEGV2, to.RegNum, from.RegNum);
			break;
		case 3:
			build->Emit(OP_NEGV3, to.RegNum, from.RegNum);
			break;
		case 4:
			build->Emit(OP_NEGV4, to.RegNum, from.RegNum);
			break;
		default:
			build->Emit(OP_FLOP, to.RegNum, from.RegNum, FlopNegate);
			break;
		}
	}
	return to;
}

//==========================================================================
// Bitwise not
//==========================================================================

FxUnaryNotBitwise::FxUnaryNotBitwise(FxExpression* operand)
	: FxExpression(EFX_UnaryNotBitwise, operand->ScriptPosition), Operand(operand)
{
}

FxUnaryNotBitwise::~FxUnaryNotBitwise()
{
	delete Operand;
}

FxExpression* FxUnaryNotBitwise::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Operand, ctx))
	{
		return Fail();
	}
	if (ctx.FromDecorate && Operand->IsFloat())
	{
		Operand = (new FxIntCast(Operand, true, false, false))->Resolve(ctx);
		if (Operand == nullptr)
		{
			return Fail();
		}
	}
	if (!Operand->IsNumeric() || !Operand->ValueType->isIntCompatible())
	{
		ScriptPosition.Message(SevError, "Integer type expected");
		return Fail();
	}
	const bool isUnsigned = Operand->ValueType == BuiltinUInt32;
	if (Operand->isConstant())
	{
		const int value = ~ConstantOf(Operand).GetInt();
		FxExpression* folded =
			isUnsigned ? new FxConstant(unsigned(value), ScriptPosition) : new FxConstant(value, ScriptPosition);
		delete this;
		return folded;
	}
	ValueType = isUnsigned ? static_cast<PType*>(BuiltinUInt32) : static_cast<PType*>(BuiltinInt32);
	return this;
}

ExpEmit FxUnaryNotBitwise::Emit(VMFunctionBuilder* build)
{
	ExpEmit from = Operand->Emit(build);
	if (from.Konst && from.RegType == REGT_INT)
	{
		return ExpEmit(int(build->GetConstantInt(~build->FindConstantInt(from.RegNum))), REGT_INT, true);
	}
	ReleaseOperand(build, from);
	ExpEmit to(build, REGT_INT);
	build->Emit(OP_NOT, to.RegNum, from.RegNum, 0);
	return to;
}

//==========================================================================
// Logical not
//==========================================================================

FxUnaryNotBoolean::FxUnaryNotBoolean(FxExpression* operand)
	: FxExpression(EFX_UnaryNotBoolean, operand->ScriptPosition), Operand(operand)
{
}

FxUnaryNotBoolean::~FxUnaryNotBoolean()
{
	delete Operand;
}

FxExpression* FxUnaryNotBoolean::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Operand, ctx))
	{
		return Fail();
	}
	if (Operand->ValueType != BuiltinBool)
	{
		Operand = (new FxBoolCast(Operand, true))->Resolve(ctx);
		if (Operand == nullptr)
		{
			return Fail();
		}
	}
	if (Operand->isConstant())
	{
		FxExpression* folded = new FxConstant(!ConstantTruth(ConstantOf(Operand)), ScriptPosition);
		delete this;
		return folded;
	}
	ValueType = BuiltinBool;
	return this;
}

ExpEmit FxUnaryNotBoolean::Emit(VMFunctionBuilder* build)
{
	ExpEmit from = Operand->Emit(build);
	if (from.Konst && from.RegType == REGT_INT)
	{
		return ExpEmit(int(build->GetConstantInt(build->FindConstantInt(from.RegNum) == 0)), REGT_INT, true);
	}
	ReleaseOperand(build, from);
	ExpEmit to(build, REGT_INT);
	build->Emit(OP_XOR_RK, to.RegNum, from.RegNum, int(build->GetConstantInt(1)));
	return to;
}

void FxUnaryNotBoolean::EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>& patchspots_yes,
	TArray<size_t>& patchspots_no)
{
	Operand->EmitCompare(build, !invert, patchspots_yes, patchspots_no);
}

//==========================================================================
// sizeof and alignof
//==========================================================================

FxSizeAlign::FxSizeAlign(FxExpression* operand, int which)
	: FxExpression(EFX_SizeAlign, operand->ScriptPosition), Operand(operand), Which(which)
{
}

FxSizeAlign::~FxSizeAlign()
{
	delete Operand;
}

FxExpression* FxSizeAlign::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(Operand, ctx))
	{
		return Fail();
	}
	const char* what = Which == TK_AlignOf ? "alignment" : "size";
	if (Operand->isConstant())
	{
		ScriptPosition.Message(SevError, "cannot determine %s of a constant", what);
		return Fail();
	}
	if (!Operand->RequestAddress(ctx, nullptr))
	{
		ScriptPosition.Message(SevError, "Operand must be addressable to determine %s", what);
		return Fail();
	}
	PType* type = Operand->ValueType;
	FxExpression* folded = new FxConstant(int(Which == TK_AlignOf ? type->Align : type->Size), ScriptPosition);
	delete this;
	return folded->Resolve(ctx);
}

//==========================================================================
// Increments and decrements
//==========================================================================

namespace
{

// The shared checks of both forms; false after an error.
bool ResolveStepped(FxExpression* node, FxExpression*& base, int token, FCompileContext& ctx, bool* writableOut)
{
	if (!FxExpression::ResolveOperand(base, ctx))
	{
		return false;
	}
	node->ValueType = base->ValueType;
	if (!base->IsNumeric())
	{
		node->ScriptPosition.Message(SevError, "Numeric type expected");
		return false;
	}
	if (base->ValueType == BuiltinBool)
	{
		node->ScriptPosition.Message(SevError, "%s is not allowed on type bool", FScanner::TokenName(token).GetChars());
		return false;
	}
	bool writable = false;
	if (!base->RequestAddress(ctx, &writable) || !writable)
	{
		node->ScriptPosition.Message(SevError, "Expression must be a modifiable value");
		return false;
	}
	if (writableOut != nullptr)
	{
		*writableOut = writable;
	}
	return true;
}

void EmitStep(VMFunctionBuilder* build, PType* type, int token, int dest, int source)
{
	const bool increment = token == TK_Incr;
	if (type->RegType == REGT_INT)
	{
		build->Emit(OP_ADDI, dest, source, increment ? 1 : uint8_t(-1));
	}
	else
	{
		build->Emit(increment ? OP_ADDF_RK : OP_SUBF_RK, dest, source, int(build->GetConstantFloat(1.0)));
	}
}

}

FxPreIncrDecr::FxPreIncrDecr(FxExpression* base, int token)
	: FxExpression(EFX_PreIncrDecr, base->ScriptPosition), Base(base), Token(token)
{
}

FxPreIncrDecr::~FxPreIncrDecr()
{
	delete Base;
}

FxExpression* FxPreIncrDecr::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveStepped(this, Base, Token, ctx, &AddressWritable))
	{
		return Fail();
	}
	return this;
}

bool FxPreIncrDecr::RequestAddress(FCompileContext&, bool* writable)
{
	AddressRequested = true;
	if (writable != nullptr)
	{
		*writable = AddressWritable;
	}
	return true;
}

ExpEmit FxPreIncrDecr::Emit(VMFunctionBuilder* build)
{
	ExpEmit pointer = Base->Emit(build);
	if (pointer.Target)
	{
		EmitStep(build, ValueType, Token, pointer.RegNum, pointer.RegNum);
		return pointer;
	}
	const int zero = int(build->GetConstantInt(0));
	ExpEmit value(build, ValueType->RegType);
	build->Emit(ValueType->LoadOp, value.RegNum, pointer.RegNum, zero);
	EmitStep(build, ValueType, Token, value.RegNum, value.RegNum);
	build->Emit(ValueType->StoreOp, pointer.RegNum, value.RegNum, zero);
	if (AddressRequested)
	{
		value.Free(build);
		return pointer;
	}
	ReleaseOperand(build, pointer);
	return value;
}

FxPostIncrDecr::FxPostIncrDecr(FxExpression* base, int token)
	: FxExpression(EFX_PostIncrDecr, base->ScriptPosition), Base(base), Token(token)
{
}

FxPostIncrDecr::~FxPostIncrDecr()
{
	delete Base;
}

FxExpression* FxPostIncrDecr::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveStepped(this, Base, Token, ctx, nullptr))
	{
		return Fail();
	}
	return this;
}

ExpEmit FxPostIncrDecr::Emit(VMFunctionBuilder* build)
{
	ExpEmit pointer = Base->Emit(build);
	if (pointer.Target)
	{
		if (!NeedResult)
		{
			EmitStep(build, ValueType, Token, pointer.RegNum, pointer.RegNum);
			return ExpEmit();
		}
		ExpEmit old(build, ValueType->RegType);
		build->Emit(ValueType->RegType == REGT_INT ? OP_MOV : OP_MOVF, old.RegNum, pointer.RegNum, 0);
		EmitStep(build, ValueType, Token, pointer.RegNum, pointer.RegNum);
		return old;
	}
	const int zero = int(build->GetConstantInt(0));
	ExpEmit old(build, ValueType->RegType);
	ExpEmit stepped(build, ValueType->RegType);
	build->Emit(ValueType->LoadOp, old.RegNum, pointer.RegNum, zero);
	EmitStep(build, ValueType, Token, stepped.RegNum, old.RegNum);
	build->Emit(ValueType->StoreOp, pointer.RegNum, stepped.RegNum, zero);
	ReleaseOperand(build, pointer);
	stepped.Free(build);
	return old;
}
