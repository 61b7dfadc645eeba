#include "scripting/compiler/binary_operators.h"

#include <cmath>
#include <utility>

#include "utility/checks.h"
#include "utility/dmath.h"
#include "textures/textures.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/type_casts.h"

double ScriptFloatMod(double left, double right)
{
	return left - right * std::floor(left / right);
}

namespace
{

bool IsIntNumeric(FxExpression* x)
{
	return x->IsNumeric() && x->ValueType->isIntCompatible();
}

bool IsVectorOrQuaternion(PType* type)
{
	return IsAnyVectorType(type) || IsQuaternionType(type);
}

// Wraps an operand in a conversion and resolves it; false when it failed.
// An unsigned operation folds to an unsigned constant, so that a later
// comparison or division treats it as the VM treats the unfolded value.
FxExpression* FoldedInt(PType* type, int value, const FScriptPosition& pos)
{
	if (type == BuiltinUInt32)
	{
		return new FxConstant(unsigned(value), pos);
	}
	return new FxConstant(value, pos);
}

ExpEmit ResultRegister(VMFunctionBuilder* build, PType* type)
{
	return ExpEmit(build, type->RegType, type->RegCount);
}

// Register/register, register/constant or constant/register by which
// operand is a constant; the three opcodes of an instruction are
// consecutive in that order.
void EmitThreeForms(VMFunctionBuilder* build, int opRR, bool hasKR, const ExpEmit& to, const ExpEmit& op1,
	const ExpEmit& op2)
{
	if (op2.Konst)
	{
		build->Emit(opRR + 1, to.RegNum, op1.RegNum, op2.RegNum);
	}
	else if (op1.Konst && hasKR)
	{
		build->Emit(opRR + 2, to.RegNum, op1.RegNum, op2.RegNum);
	}
	else
	{
		build->Emit(opRR, to.RegNum, op1.RegNum, op2.RegNum);
	}
}

}

//==========================================================================
// The common base
//==========================================================================

FxBinary::FxBinary(int op, FxExpression* l, FxExpression* r)
	: FxExpression(EFX_Binary, l->ScriptPosition), Operator(op), left(l), right(r)
{
}

FxBinary::~FxBinary()
{
	delete left;
	delete right;
}

bool FxBinary::ResolveOperands(FCompileContext& ctx)
{
	const bool leftResolved = ResolveOperand(left, ctx);
	const bool rightResolved = ResolveOperand(right, ctx);
	if (!leftResolved || !rightResolved)
	{
		delete this;
		return false;
	}
	return true;
}

bool FxBinary::Promote(FCompileContext& ctx, bool forceint, bool shiftop)
{
	PType* lt = left->ValueType;
	PType* rt = right->ValueType;
	const bool leftUnsigned = lt == BuiltinUInt32;
	const bool rightUnsigned = rt == BuiltinUInt32;
	if (leftUnsigned && rightUnsigned)
	{
		ValueType = BuiltinUInt32;
	}
	else if (!ctx.FromDecorate && ctx.Version >= MakeVersion(4, 9) && !shiftop &&
		((leftUnsigned && rt == BuiltinInt32) || (rightUnsigned && lt == BuiltinInt32)))
	{
		FxExpression*& signedOperand = leftUnsigned ? right : left;
		if (!ResolveConversion(signedOperand, new FxIntCast(signedOperand, false, false, true), ctx))
		{
			delete this;
			return false;
		}
		ValueType = BuiltinUInt32;
	}
	else if (IsIntNumeric(left) && IsIntNumeric(right))
	{
		ValueType = BuiltinInt32;
	}
	else if (forceint)
	{
		if (!ctx.FromDecorate)
		{
			ScriptPosition.Message(SevError, "Integer operand expected");
			delete this;
			return false;
		}
		bool ok = true;
		for (FxExpression** operand : {&left, &right})
		{
			if ((*operand)->IsFloat())
			{
				ok &= ResolveConversion(*operand, new FxIntCast(*operand, true, false, false), ctx);
			}
		}
		if (!ok)
		{
			delete this;
			return false;
		}
		ValueType = BuiltinInt32;
	}
	else
	{
		ValueType = BuiltinFloat64;
		bool ok = true;
		if (left->IsFloat() && IsIntNumeric(right))
		{
			ok = ResolveConversion(right, new FxFloatCast(right), ctx);
		}
		else if (IsIntNumeric(left) && right->IsFloat())
		{
			ok = ResolveConversion(left, new FxFloatCast(left), ctx);
		}
		if (!ok)
		{
			delete this;
			return false;
		}
	}
	if (shiftop)
	{
		ValueType = left->ValueType == BuiltinUInt32 ? static_cast<PType*>(BuiltinUInt32)
			: static_cast<PType*>(BuiltinInt32);
		if (!ResolveConversion(right, new FxIntCast(right, false, false, true), ctx))
		{
			delete this;
			return false;
		}
	}
	return true;
}

//==========================================================================
// Addition and subtraction
//==========================================================================

FxAddSub::FxAddSub(int op, FxExpression* l, FxExpression* r) : FxBinary(op, l, r)
{
	// Every other operator would be compiled as a subtraction.
	VELMOR_CHECK(op == '+' || op == '-');
}

FxExpression* FxAddSub::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperands(ctx))
	{
		return nullptr;
	}
	if (GameHooks.AdditionHook != nullptr && GameHooks.AdditionHook(this, ctx))
	{
		if (right == nullptr)
		{
			return Fail();
		}
	}
	else
	{
		PType* lt = left->ValueType;
		PType* rt = right->ValueType;
		bool compatible = true;
		if (lt == BuiltinTextureID && IsIntNumeric(right))
		{
			ValueType = BuiltinTextureID;
		}
		else if (IsQuaternionType(lt) && IsQuaternionType(rt))
		{
			ValueType = lt;
		}
		else if (IsAnyVectorType(lt) && IsAnyVectorType(rt))
		{
			const int l = lt->RegCount;
			const int r = rt->RegCount;
			compatible = ((l == 2 || l == 3) && r == 2) || (l == 3 && r == 3) || (l == 4 && r == 4);
			ValueType = lt;
		}
		else if (left->IsNumeric() && right->IsNumeric())
		{
			if (!Promote(ctx))
			{
				return nullptr;
			}
		}
		else
		{
			compatible = false;
		}
		if (!compatible)
		{
			ScriptPosition.Message(SevError, "Incompatible operands for %s", Operator == '+' ? "addition" : "subtraction");
			return Fail();
		}
	}

	if (left->isConstant() && right->isConstant())
	{
		const ExpVal& l = ConstantOf(left);
		const ExpVal& r = ConstantOf(right);
		FxExpression* folded;
		if (ValueType->isFloat())
		{
			const double value = Operator == '+' ? l.GetFloat() + r.GetFloat() : l.GetFloat() - r.GetFloat();
			folded = new FxConstant(value, ScriptPosition);
		}
		else
		{
			const unsigned a = unsigned(l.GetInt());
			const unsigned b = unsigned(r.GetInt());
			folded = FoldedInt(ValueType, int(Operator == '+' ? a + b : a - b), ScriptPosition);
		}
		delete this;
		return folded;
	}
	return this;
}

ExpEmit FxAddSub::Emit(VMFunctionBuilder* build)
{
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	if (Operator == '+' && op1.Konst && !op2.Konst)
	{
		std::swap(op1, op2);
	}
	if (op1.RegType == REGT_POINTER)
	{
		ReleaseOperand(build, op1);
		ReleaseOperand(build, op2);
		ExpEmit to(build, REGT_POINTER);
		build->Emit(op2.Konst ? OP_ADDA_RK : OP_ADDA_RR, to.RegNum, op1.RegNum, op2.RegNum);
		return to;
	}
	if (IsVectorOrQuaternion(ValueType))
	{
		ReleaseOperand(build, op1);
		ReleaseOperand(build, op2);
		ExpEmit to = ResultRegister(build, ValueType);
		static const int adds[] = {OP_ADDV2_RR, OP_ADDV3_RR, OP_ADDV4_RR};
		static const int subs[] = {OP_SUBV2_RR, OP_SUBV3_RR, OP_SUBV4_RR};
		const int dimension = right->ValueType->RegCount;
		build->Emit((Operator == '+' ? adds : subs)[dimension - 2], to.RegNum, op1.RegNum, op2.RegNum);
		if (ValueType->RegCount == 3 && dimension == 2 && to.RegNum != op1.RegNum)
		{
			build->Emit(OP_MOVF, to.RegNum + 2, op1.RegNum + 2, 0);
		}
		return to;
	}
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	ExpEmit to(build, ValueType->RegType);
	if (ValueType->RegType == REGT_FLOAT)
	{
		EmitThreeForms(build, Operator == '+' ? OP_ADDF_RR : OP_SUBF_RR, Operator == '-', to, op1, op2);
		return to;
	}
	EmitThreeForms(build, Operator == '+' ? OP_ADD_RR : OP_SUB_RR, Operator == '-', to, op1, op2);
	if (ValueType == BuiltinTextureID)
	{
		// The sum must name a texture that exists when the code runs, and the
		// table grows after compilation, so the count is read then.
		ExpEmit address(build, REGT_POINTER);
		build->Emit(OP_LKP, address.RegNum,
			int(build->GetConstantAddress(const_cast<int32_t*>(TexMan.NumTexturesAddress()))));
		ExpEmit count(build, REGT_INT);
		build->Emit(OP_LW, count.RegNum, address.RegNum, int(build->GetConstantInt(0)));
		build->Emit(OP_BOUND_R, to.RegNum, count.RegNum);
		count.Free(build);
		address.Free(build);
	}
	return to;
}

//==========================================================================
// Multiplication, division and remainder
//==========================================================================

FxMulDiv::FxMulDiv(int op, FxExpression* l, FxExpression* r) : FxBinary(op, l, r)
{
}

FxExpression* FxMulDiv::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperands(ctx))
	{
		return nullptr;
	}
	if (left->ValueType == nullptr || right->ValueType == nullptr)
	{
		ScriptPosition.Message(SevError, "ValueType not set");
		return Fail();
	}
	PType* lt = left->ValueType;
	PType* rt = right->ValueType;
	bool compatible = true;
	if (!IsVectorOrQuaternion(lt) && !IsVectorOrQuaternion(rt))
	{
		if (left->IsNumeric() && right->IsNumeric())
		{
			if (!Promote(ctx))
			{
				return nullptr;
			}
		}
		else
		{
			compatible = false;
		}
	}
	// Dividing a number by a vector or a quaternion has no meaning; the
	// emitted instruction would divide the other way round.
	else if (Operator == '%' || (Operator == '/' && IsVectorOrQuaternion(rt)))
	{
		compatible = false;
	}
	else if (Operator == '*' && IsQuaternionType(lt) && (rt == BuiltinVector3 || rt == BuiltinFVector3 ||
		IsQuaternionType(rt)))
	{
		ValueType = rt;
	}
	else if (IsVectorOrQuaternion(lt) && right->IsNumeric())
	{
		if (right->ValueType->isIntCompatible() && !ResolveConversion(right, new FxFloatCast(right), ctx))
		{
			return Fail();
		}
		ValueType = lt;
	}
	else if (IsVectorOrQuaternion(rt) && left->IsNumeric())
	{
		if (left->ValueType->isIntCompatible() && !ResolveConversion(left, new FxFloatCast(left), ctx))
		{
			return Fail();
		}
		ValueType = rt;
	}
	else
	{
		compatible = false;
	}
	if (!compatible)
	{
		ScriptPosition.Message(SevError, "Incompatible operands for %s",
			Operator == '*' ? "multiplication" : Operator == '%' ? "modulus" : "division");
		return Fail();
	}

	if (left->isConstant() && right->isConstant())
	{
		const ExpVal& l = ConstantOf(left);
		const ExpVal& r = ConstantOf(right);
		FxExpression* folded;
		if (ValueType->isFloat())
		{
			const double a = l.GetFloat();
			const double b = r.GetFloat();
			if (Operator != '*' && b == 0)
			{
				ScriptPosition.Message(SevError, "Division by 0");
				return Fail();
			}
			// The remainder folds as the VM computes it, with the sign of the
			// divisor, so that constant and variable operands agree.
			const double value = Operator == '*' ? a * b : Operator == '/' ? a / b : ScriptFloatMod(a, b);
			folded = new FxConstant(value, ScriptPosition);
		}
		else
		{
			const int a = l.GetInt();
			const int b = r.GetInt();
			if (Operator != '*' && b == 0)
			{
				ScriptPosition.Message(SevError, "Division by 0");
				return Fail();
			}
			int value;
			if (Operator == '*')
			{
				value = int(unsigned(a) * unsigned(b));
			}
			else if (ValueType == BuiltinUInt32)
			{
				// The VM divides unsigned values unsigned; so does the fold.
				value = int(Operator == '/' ? unsigned(a) / unsigned(b) : unsigned(a) % unsigned(b));
			}
			else if (b == -1)
			{
				value = Operator == '/' ? int(0u - unsigned(a)) : 0;
			}
			else
			{
				value = Operator == '/' ? a / b : a % b;
			}
			folded = FoldedInt(ValueType, value, ScriptPosition);
		}
		delete this;
		return folded;
	}
	return this;
}

ExpEmit FxMulDiv::Emit(VMFunctionBuilder* build)
{
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	if (IsVectorOrQuaternion(ValueType))
	{
		PType* lt = left->ValueType;
		PType* rt = right->ValueType;
		ReleaseOperand(build, op1);
		ReleaseOperand(build, op2);
		if (IsQuaternionType(lt) && IsVectorOrQuaternion(rt))
		{
			LoadIfConstant(build, op1);
			LoadIfConstant(build, op2);
			ExpEmit to = ResultRegister(build, ValueType);
			build->Emit(IsQuaternionType(rt) ? OP_MULQQ_RR : OP_MULQV3_RR, to.RegNum, op1.RegNum, op2.RegNum);
			return to;
		}
		// The vector always goes first, whichever side it was written on.
		const ExpEmit vector = IsVectorOrQuaternion(rt) ? op2 : op1;
		const ExpEmit scalar = IsVectorOrQuaternion(rt) ? op1 : op2;
		ExpEmit to = ResultRegister(build, ValueType);
		const int count = ValueType->RegCount;
		int opcode = Operator == '*' ? OP_MULVF4_RR : OP_DIVVF4_RR;
		if (count == 2)
		{
			opcode = Operator == '*' ? OP_MULVF2_RR : OP_DIVVF2_RR;
		}
		else if (count == 3)
		{
			opcode = Operator == '*' ? OP_MULVF3_RR : OP_DIVVF3_RR;
		}
		build->Emit(scalar.Konst ? opcode + 1 : opcode, to.RegNum, vector.RegNum, scalar.RegNum);
		return to;
	}
	if (Operator == '*' && op1.Konst && !op2.Konst)
	{
		std::swap(op1, op2);
	}
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	ExpEmit to(build, ValueType->RegType);
	const bool isFloat = ValueType->RegType == REGT_FLOAT;
	if (Operator == '*')
	{
		EmitThreeForms(build, isFloat ? OP_MULF_RR : OP_MUL_RR, false, to, op1, op2);
	}
	else if (isFloat)
	{
		EmitThreeForms(build, Operator == '/' ? OP_DIVF_RR : OP_MODF_RR, true, to, op1, op2);
	}
	else if (ValueType == BuiltinUInt32)
	{
		EmitThreeForms(build, Operator == '/' ? OP_DIVU_RR : OP_MODU_RR, true, to, op1, op2);
	}
	else
	{
		EmitThreeForms(build, Operator == '/' ? OP_DIV_RR : OP_MOD_RR, true, to, op1, op2);
	}
	return to;
}

//==========================================================================
// Power
//==========================================================================

FxPow::FxPow(FxExpression* l, FxExpression* r) : FxBinary(TK_MulMul, new FxFloatCast(l), new FxFloatCast(r))
{
}

FxExpression* FxPow::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperands(ctx))
	{
		return nullptr;
	}
	if (!left->IsNumeric() || !right->IsNumeric())
	{
		ScriptPosition.Message(SevError, "Numeric type expected for '**'");
		return Fail();
	}
	for (FxExpression** operand : {&left, &right})
	{
		if (!(*operand)->IsFloat() && !ResolveConversion(*operand, new FxFloatCast(*operand), ctx))
		{
			return Fail();
		}
	}
	ValueType = BuiltinFloat64;
	if (left->isConstant() && right->isConstant())
	{
		FxExpression* folded =
			new FxConstant(dm_pow(ConstantOf(left).GetFloat(), ConstantOf(right).GetFloat()), ScriptPosition);
		delete this;
		return folded;
	}
	return this;
}

ExpEmit FxPow::Emit(VMFunctionBuilder* build)
{
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	ExpEmit to(build, REGT_FLOAT);
	EmitThreeForms(build, OP_POWF_RR, true, to, op1, op2);
	return to;
}

//==========================================================================
// Bit operators
//==========================================================================

FxBitOp::FxBitOp(int op, FxExpression* l, FxExpression* r) : FxBinary(op, l, r)
{
}

FxExpression* FxBitOp::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperands(ctx))
	{
		return nullptr;
	}
	if (left->ValueType == BuiltinBool && right->ValueType == BuiltinBool)
	{
		ValueType = BuiltinBool;
	}
	else if (left->IsNumeric() && right->IsNumeric())
	{
		if (!Promote(ctx, true))
		{
			return nullptr;
		}
	}
	else
	{
		ScriptPosition.Message(SevError, "Incompatible operands for bit operation");
		return Fail();
	}
	if (left->isConstant() && right->isConstant())
	{
		const int l = ConstantOf(left).GetInt();
		const int r = ConstantOf(right).GetInt();
		FxExpression* folded =
			FoldedInt(ValueType, Operator == '&' ? l & r : Operator == '|' ? l | r : l ^ r, ScriptPosition);
		delete this;
		return folded;
	}
	return this;
}

ExpEmit FxBitOp::Emit(VMFunctionBuilder* build)
{
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	if (op1.Konst && !op2.Konst)
	{
		std::swap(op1, op2);
	}
	LoadIfConstant(build, op1);
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	ExpEmit to(build, REGT_INT);
	const int opcode = Operator == '&' ? OP_AND_RR : Operator == '|' ? OP_OR_RR : OP_XOR_RR;
	build->Emit(op2.Konst ? opcode + 1 : opcode, to.RegNum, op1.RegNum, op2.RegNum);
	return to;
}

//==========================================================================
// Shifts
//==========================================================================

FxShift::FxShift(int op, FxExpression* l, FxExpression* r) : FxBinary(op, l, r)
{
	ValueType = BuiltinInt32;
}

FxExpression* FxShift::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperands(ctx))
	{
		return nullptr;
	}
	if (!left->IsNumeric() || !right->IsNumeric())
	{
		ScriptPosition.Message(SevError, "Incompatible operands for shift operation");
		return Fail();
	}
	if (!Promote(ctx, true, true))
	{
		return nullptr;
	}
	if (Operator == TK_RShift && left->ValueType == BuiltinUInt32 && ctx.Version >= MakeVersion(3, 7))
	{
		Operator = TK_URShift;
	}
	if (left->isConstant() && right->isConstant())
	{
		const int l = ConstantOf(left).GetInt();
		const int count = ConstantOf(right).GetInt() & 31;
		int value;
		if (Operator == TK_LShift)
		{
			value = int(unsigned(l) << count);
		}
		else if (Operator == TK_RShift)
		{
			value = l >> count;
		}
		else
		{
			value = int(unsigned(l) >> count);
		}
		FxExpression* folded = FoldedInt(ValueType, value, ScriptPosition);
		delete this;
		return folded;
	}
	return this;
}

ExpEmit FxShift::Emit(VMFunctionBuilder* build)
{
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	ExpEmit to(build, REGT_INT);
	const int opcode = Operator == TK_LShift ? OP_SLL_RR : Operator == TK_RShift ? OP_SRA_RR : OP_SRL_RR;
	if (op2.Konst)
	{
		LoadIfConstant(build, op1);
		// The VM takes counts of 0 to 31, as the register forms mask them.
		build->Emit(opcode + 1, to.RegNum, op1.RegNum, build->FindConstantInt(op2.RegNum) & 31);
	}
	else if (op1.Konst)
	{
		build->Emit(opcode + 2, to.RegNum, op1.RegNum, op2.RegNum);
	}
	else
	{
		build->Emit(opcode, to.RegNum, op1.RegNum, op2.RegNum);
	}
	return to;
}

//==========================================================================
// Concatenation
//==========================================================================

FxConcat::FxConcat(FxExpression* l, FxExpression* r) : FxBinary(TK_DotDot, l, r)
{
	ValueType = BuiltinString;
}

FxExpression* FxConcat::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperands(ctx))
	{
		return nullptr;
	}
	if (left->ValueType->RegType == REGT_NIL || right->ValueType->RegType == REGT_NIL)
	{
		ScriptPosition.Message(SevError, "Invalid operand for string concatenation");
		return Fail();
	}
	auto isText = [](FxExpression* x) {
		return x->isConstant() && (x->ValueType == BuiltinString || x->ValueType == BuiltinName);
	};
	if (isText(left) && isText(right))
	{
		FxExpression* folded =
			new FxConstant(ConstantOf(left).GetString() + ConstantOf(right).GetString(), ScriptPosition);
		delete this;
		return folded;
	}
	return this;
}

namespace
{

int StringConversion(PType* type)
{
	if (type->RegType == REGT_FLOAT)
	{
		static const int vectors[] = {CAST_F2S, CAST_V22S, CAST_V32S, CAST_V42S};
		return vectors[type->RegCount - 1];
	}
	if (type->RegType == REGT_POINTER)
	{
		return CAST_P2S;
	}
	if (type == BuiltinUInt32 || type == BuiltinTranslationID)
	{
		return CAST_U2S;
	}
	if (type == BuiltinName)
	{
		return CAST_N2S;
	}
	if (type == BuiltinSound)
	{
		return CAST_So2S;
	}
	if (type == BuiltinColor)
	{
		return CAST_Co2S;
	}
	if (type == BuiltinSpriteID)
	{
		return CAST_SID2S;
	}
	if (type == BuiltinTextureID)
	{
		return CAST_TID2S;
	}
	return CAST_I2S;
}

ExpEmit AsString(VMFunctionBuilder* build, FxExpression* operand)
{
	ExpEmit emit = operand->Emit(build);
	if (emit.RegType == REGT_STRING)
	{
		LoadIfConstant(build, emit);
		return emit;
	}
	LoadIfConstant(build, emit);
	ExpEmit text(build, REGT_STRING);
	build->Emit(OP_CAST, text.RegNum, emit.RegNum, StringConversion(operand->ValueType));
	ReleaseOperand(build, emit);
	return text;
}

}

ExpEmit FxConcat::Emit(VMFunctionBuilder* build)
{
	ExpEmit op1 = AsString(build, left);
	ExpEmit op2 = AsString(build, right);
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	ExpEmit to(build, REGT_STRING);
	build->Emit(OP_CONCAT, to.RegNum, op1.RegNum, op2.RegNum);
	return to;
}
