#include "scripting/compiler/comparisons.h"

#include <cmath>
#include <cstring>

#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/unary_operators.h"
#include "scripting/vm/compiler_hooks.h"

namespace
{

// A one-character string constant compared with a number stands for its
// code point.
void ConvertCharacter(FxExpression*& text, FxExpression* number)
{
	if (!number->IsNumeric() || !text->isConstant() || text->ValueType != BuiltinString)
	{
		return;
	}
	const FString& value = ConstantOf(text).String;
	if (value.IsEmpty())
	{
		return;
	}
	int index = 0;
	const int code = value.GetNextCharacter(index);
	if (index != int(value.Len()))
	{
		return;
	}
	FxExpression* replacement = new FxConstant(code, text->ScriptPosition);
	delete text;
	text = replacement;
}

// Register/register, register/constant or constant/register.
void EmitCompareForms(VMFunctionBuilder* build, int opRR, bool hasKR, int check, ExpEmit& op1, ExpEmit& op2)
{
	if (op1.Konst && op2.Konst)
	{
		LoadIfConstant(build, op1);
	}
	if (op2.Konst)
	{
		build->Emit(opRR + 1, check, op1.RegNum, op2.RegNum);
	}
	else if (op1.Konst && hasKR)
	{
		build->Emit(opRR + 2, check, op1.RegNum, op2.RegNum);
	}
	else
	{
		LoadIfConstant(build, op1);
		build->Emit(opRR, check, op1.RegNum, op2.RegNum);
	}
}

int CompareStrings(const FString& left, const FString& right)
{
	return strcmp(left.GetChars(), right.GetChars());
}

// The value a comparison emitted as a value leaves: 0 before the test, 1
// when the jump after it is not taken.
ExpEmit FinishValue(VMFunctionBuilder* build, ExpEmit to)
{
	build->Emit(OP_JMP, 1);
	build->Emit(OP_LI, to.RegNum, 1);
	return to;
}

}

//==========================================================================
// Relational comparisons
//==========================================================================

FxCompareRel::FxCompareRel(int op, FxExpression* l, FxExpression* r) : FxBinary(op, l, r)
{
}

FxExpression* FxCompareRel::Resolve(FCompileContext& ctx)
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
	ConvertCharacter(right, left);
	ConvertCharacter(left, right);
	if (ctx.Version < MakeVersion(4, 12))
	{
		for (FxExpression** operand : {&left, &right})
		{
			FxExpression* other = operand == &left ? right : left;
			if ((*operand)->ValueType == BuiltinTranslationID && other->IsNumeric() &&
				!ResolveConversion(*operand, new FxTypeCast(*operand, BuiltinInt32, true, false), ctx))
			{
				return Fail();
			}
		}
	}

	if (left->ValueType == BuiltinString || right->ValueType == BuiltinString)
	{
		for (FxExpression** operand : {&left, &right})
		{
			if ((*operand)->ValueType != BuiltinString && !ResolveConversion(*operand, new FxStringCast(*operand), ctx))
			{
				return Fail();
			}
		}
		CompareType = BuiltinString;
	}
	else
	{
		if (!left->IsNumeric() || !right->IsNumeric())
		{
			ScriptPosition.Message(SevError, "Incompatible operands for relative comparison");
			return Fail();
		}
		if (left->ValueType->isIntCompatible() && right->ValueType->isIntCompatible() &&
			ctx.Version >= MakeVersion(4, 9))
		{
			FxExpression* unsignedSide = left->ValueType == BuiltinUInt32 ? left : right;
			FxExpression* signedSide = unsignedSide == left ? right : left;
			if (unsignedSide->ValueType == BuiltinUInt32 && signedSide->ValueType == BuiltinInt32)
			{
				if (unsignedSide->isConstant() && !signedSide->isConstant() && ConstantOf(unsignedSide).Int < 0)
				{
					ScriptPosition.Message(SevWarning, "Comparison of signed value with out of range unsigned constant");
				}
				else if (signedSide->isConstant() && !unsignedSide->isConstant() && ConstantOf(signedSide).Int < 0)
				{
					ScriptPosition.Message(SevWarning, "Comparison of unsigned value with negative constant");
				}
				else if (!signedSide->isConstant() && !unsignedSide->isConstant())
				{
					ScriptPosition.Message(SevWarning, "Comparison between signed and unsigned value");
				}
			}
		}
		if (!Promote(ctx))
		{
			return nullptr;
		}
		CompareType = ValueType;
	}

	if (left->isConstant() && right->isConstant())
	{
		const ExpVal& l = ConstantOf(left);
		const ExpVal& r = ConstantOf(right);
		int order;
		if (CompareType == BuiltinString)
		{
			order = CompareStrings(l.String, r.String);
		}
		else if (CompareType->isFloat())
		{
			const double a = l.GetFloat();
			const double b = r.GetFloat();
			// A NaN is neither below nor above anything.
			order = a < b ? -1 : a > b ? 1 : a == b ? 0 : 2;
		}
		else if (CompareType == BuiltinUInt32)
		{
			const unsigned a = unsigned(l.GetInt());
			const unsigned b = unsigned(r.GetInt());
			order = a < b ? -1 : a > b ? 1 : 0;
		}
		else
		{
			const int a = l.GetInt();
			const int b = r.GetInt();
			order = a < b ? -1 : a > b ? 1 : 0;
		}
		bool result;
		switch (Operator)
		{
		case '<':
			result = order == -1;
			break;
		case '>':
			result = order == 1;
			break;
		case TK_Leq:
			result = order == -1 || order == 0;
			break;
		default:
			result = order == 1 || order == 0;
			break;
		}
		FxExpression* folded = new FxConstant(int(result), ScriptPosition);
		delete this;
		return folded;
	}
	ValueType = BuiltinBool;
	return this;
}

ExpEmit FxCompareRel::EmitCommon(VMFunctionBuilder* build, bool forcompare, bool invert)
{
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	// Allocated before the operands are given back: the value form loads 0
	// into it before the test reads them.
	ExpEmit to(build, REGT_INT);
	if (!forcompare)
	{
		build->Emit(OP_LI, to.RegNum, 0);
	}
	if (CompareType == BuiltinString)
	{
		int method;
		switch (Operator)
		{
		case '<':
			method = CMP_LT;
			break;
		case TK_Leq:
			method = CMP_LE;
			break;
		case '>':
			method = CMP_LE | CMP_CHECK;
			break;
		default:
			method = CMP_LT | CMP_CHECK;
			break;
		}
		method ^= int(invert);
		if (op1.Konst)
		{
			method |= CMP_BK;
		}
		if (op2.Konst)
		{
			method |= CMP_CK;
		}
		build->Emit(OP_CMPS, method, op1.RegNum, op2.RegNum);
	}
	else
	{
		int lessThan = OP_LT_RR;
		int lessEqual = OP_LE_RR;
		if (CompareType->RegType == REGT_FLOAT)
		{
			lessThan = OP_LTF_RR;
			lessEqual = OP_LEF_RR;
		}
		else if (CompareType == BuiltinUInt32)
		{
			lessThan = OP_LTU_RR;
			lessEqual = OP_LEU_RR;
		}
		int opcode = lessThan;
		int check = 0;
		switch (Operator)
		{
		case '>':
			opcode = lessEqual;
			check = 1;
			break;
		case TK_Geq:
			check = 1;
			break;
		case TK_Leq:
			opcode = lessEqual;
			break;
		default:
			break;
		}
		EmitCompareForms(build, opcode, true, check ^ int(invert), op1, op2);
	}
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	return to;
}

ExpEmit FxCompareRel::Emit(VMFunctionBuilder* build)
{
	return FinishValue(build, EmitCommon(build, false, false));
}

void FxCompareRel::EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>&, TArray<size_t>& patchspots_no)
{
	ExpEmit result = EmitCommon(build, true, invert);
	result.Free(build);
	patchspots_no.Push(build->Emit(OP_JMP, 0));
}

//==========================================================================
// Equality
//==========================================================================

FxCompareEq::FxCompareEq(int op, FxExpression* l, FxExpression* r) : FxBinary(op, l, r)
{
}

namespace
{

int VectorDimension(PType* type)
{
	return IsAnyVectorType(type) ? int(type->RegCount) : 0;
}

bool IsCastTarget(PType* type)
{
	return type == BuiltinName || type == BuiltinSound || type == BuiltinColor || type == BuiltinStateLabel ||
		type->isClassPointer();
}

bool IsZeroConstant(FxExpression* x)
{
	if (!x->isConstant())
	{
		return false;
	}
	const ExpVal& value = ConstantOf(x);
	switch (value.Type->RegType)
	{
	case REGT_INT:
		return value.Int == 0;
	case REGT_FLOAT:
		return value.Float == 0;
	case REGT_POINTER:
		return value.pointer == nullptr;
	default:
		return false;
	}
}

}

FxExpression* FxCompareEq::Resolve(FCompileContext& ctx)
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
	const char* opName = Operator == TK_Eq ? "==" : Operator == TK_Neq ? "!=" : "~==";
	auto incompatible = [&]() -> FxExpression* {
		ScriptPosition.Message(SevError, "Incompatible operands for %s comparison", opName);
		return Fail();
	};

	PType* lt = left->ValueType;
	PType* rt = right->ValueType;
	const bool sameKind = lt == rt || (VectorDimension(lt) != 0 && VectorDimension(lt) == VectorDimension(rt)) ||
		(IsQuaternionType(lt) && IsQuaternionType(rt));
	if (sameKind)
	{
		if (lt->RegType == REGT_NIL)
		{
			return incompatible();
		}
		ValueType = lt;
	}
	else
	{
		ConvertCharacter(right, left);
		ConvertCharacter(left, right);
		if (ctx.Version < MakeVersion(4, 12))
		{
			if (left->IsNumeric() && right->ValueType == BuiltinTranslationID)
			{
				if (!ResolveConversion(right, new FxIntCast(right, true, true), ctx))
				{
					return Fail();
				}
			}
			else if (left->ValueType == BuiltinTranslationID && right->IsNumeric())
			{
				if (!ResolveConversion(left, new FxTypeCast(left, BuiltinInt32, true, false), ctx))
				{
					return Fail();
				}
			}
		}
		lt = left->ValueType;
		rt = right->ValueType;
		const bool leftText = lt == BuiltinString || lt == BuiltinName;
		const bool rightText = rt == BuiltinString || rt == BuiltinName;
		if (leftText && IsCastTarget(rt))
		{
			if (!ResolveConversion(left, new FxTypeCast(left, rt, false, true), ctx))
			{
				return Fail();
			}
			ValueType = rt;
		}
		else if (rightText && IsCastTarget(lt))
		{
			if (!ResolveConversion(right, new FxTypeCast(right, lt, false, true), ctx))
			{
				return Fail();
			}
			ValueType = lt;
		}
		else if (left->IsNumeric() && right->IsNumeric())
		{
			if (!Promote(ctx))
			{
				return nullptr;
			}
		}
		else if ((lt == BuiltinStateLabel && rt == BuiltinNullPointer) ||
			(rt == BuiltinStateLabel && lt == BuiltinNullPointer))
		{
			FxExpression*& nullSide = lt == BuiltinNullPointer ? left : right;
			if (!ResolveConversion(nullSide, new FxTypeCast(nullSide, BuiltinStateLabel, false, false), ctx))
			{
				return Fail();
			}
			ValueType = BuiltinStateLabel;
		}
		else if (lt->RegType == REGT_POINTER && rt->RegType == REGT_POINTER)
		{
			if (lt != rt && lt != BuiltinNullPointer && rt != BuiltinNullPointer &&
				!AreCompatiblePointerTypes(lt, rt, true) && !AreCompatiblePointerTypes(rt, lt, true))
			{
				return incompatible();
			}
			ValueType = lt != BuiltinNullPointer ? lt : rt;
		}
		else if (lt->isPointer() && !lt->isFunctionPointer() && static_cast<PPointer*>(lt)->PointeeType == rt &&
			right->RequestAddress(ctx, nullptr))
		{
			ValueType = lt;
		}
		else if (rt->isPointer() && !rt->isFunctionPointer() && static_cast<PPointer*>(rt)->PointeeType == lt &&
			left->RequestAddress(ctx, nullptr))
		{
			ValueType = rt;
		}
		else
		{
			return incompatible();
		}
	}

	const int kind = left->ValueType->RegType;
	if (Operator == TK_ApproxEq && kind != REGT_FLOAT && kind != REGT_STRING)
	{
		return incompatible();
	}

	if (left->isConstant() && right->isConstant())
	{
		const ExpVal& l = ConstantOf(left);
		const ExpVal& r = ConstantOf(right);
		bool equal;
		if (kind == REGT_STRING)
		{
			equal = Operator == TK_ApproxEq ? l.String.CompareNoCase(r.String) == 0 : l.String.Compare(r.String) == 0;
		}
		else if (kind == REGT_FLOAT)
		{
			equal = Operator == TK_ApproxEq ? std::fabs(l.GetFloat() - r.GetFloat()) < VM_EPSILON
				: l.GetFloat() == r.GetFloat();
		}
		else if (kind == REGT_POINTER)
		{
			// Addresses compare by identity, and only when the fold knows
			// both sides mean the same kind of thing; otherwise the VM decides.
			if (l.Type != r.Type && l.Type != BuiltinNullPointer && r.Type != BuiltinNullPointer)
			{
				ValueType = BuiltinBool;
				return this;
			}
			equal = l.pointer == r.pointer;
		}
		else
		{
			equal = l.GetInt() == r.GetInt();
		}
		FxExpression* folded = new FxConstant(int(equal == (Operator != TK_Neq)), ScriptPosition);
		delete this;
		return folded;
	}

	if (Operator != TK_ApproxEq)
	{
		FxExpression** tested = nullptr;
		if (IsZeroConstant(left))
		{
			tested = &right;
		}
		else if (IsZeroConstant(right))
		{
			tested = &left;
		}
		if (tested != nullptr)
		{
			FxExpression* operand = *tested;
			*tested = nullptr;
			FxExpression* replacement =
				Operator == TK_Eq ? static_cast<FxExpression*>(new FxUnaryNotBoolean(operand))
				: static_cast<FxExpression*>(new FxBoolCast(operand, true));
			delete this;
			return replacement->Resolve(ctx);
		}
	}
	ValueType = BuiltinBool;
	return this;
}

ExpEmit FxCompareEq::EmitCommon(VMFunctionBuilder* build, bool forcompare, bool invert)
{
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	ExpEmit to(build, REGT_INT);
	if (!forcompare)
	{
		build->Emit(OP_LI, to.RegNum, 0);
	}
	const int check = (Operator == TK_Neq ? CMP_CHECK : Operator == TK_ApproxEq ? CMP_APPROX : 0) ^ int(invert);
	if (op1.RegType == REGT_STRING)
	{
		int method = check;
		if (op1.Konst)
		{
			method |= CMP_BK;
		}
		if (op2.Konst)
		{
			method |= CMP_CK;
		}
		build->Emit(OP_CMPS, method, op1.RegNum, op2.RegNum);
	}
	else
	{
		if (op1.Konst && !op2.Konst)
		{
			const ExpEmit swapped = op1;
			op1 = op2;
			op2 = swapped;
		}
		int opcode = OP_EQ_R;
		if (op1.RegType == REGT_FLOAT)
		{
			static const int floats[] = {OP_EQF_R, OP_EQV2_R, OP_EQV3_R, OP_EQV4_R};
			opcode = floats[left->ValueType->RegCount - 1];
		}
		else if (op1.RegType == REGT_POINTER)
		{
			opcode = OP_EQA_R;
		}
		EmitCompareForms(build, opcode, false, check, op1, op2);
	}
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	return to;
}

ExpEmit FxCompareEq::Emit(VMFunctionBuilder* build)
{
	return FinishValue(build, EmitCommon(build, false, false));
}

void FxCompareEq::EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>&, TArray<size_t>& patchspots_no)
{
	ExpEmit result = EmitCommon(build, true, invert);
	result.Free(build);
	patchspots_no.Push(build->Emit(OP_JMP, 0));
}

//==========================================================================
// Three-way comparison
//==========================================================================

FxLtGtEq::FxLtGtEq(FxExpression* l, FxExpression* r) : FxBinary(TK_LtGtEq, l, r)
{
	ValueType = BuiltinInt32;
}

FxExpression* FxLtGtEq::Resolve(FCompileContext& ctx)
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
		ScriptPosition.Message(SevError, "<>= expects two numeric operands");
		return Fail();
	}
	if (!Promote(ctx))
	{
		return nullptr;
	}
	ValueType = BuiltinInt32;
	if (left->isConstant() && right->isConstant())
	{
		const double a = ConstantOf(left).GetFloat();
		const double b = ConstantOf(right).GetFloat();
		FxExpression* folded = new FxConstant(a < b ? -1 : a > b ? 1 : 0, ScriptPosition);
		delete this;
		return folded;
	}
	return this;
}

ExpEmit FxLtGtEq::Emit(VMFunctionBuilder* build)
{
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	ExpEmit to(build, REGT_INT);
	int lessThan = OP_LT_RR;
	int lessEqual = OP_LE_RR;
	if (op1.RegType == REGT_FLOAT)
	{
		lessThan = OP_LTF_RR;
		lessEqual = OP_LEF_RR;
	}
	else if (left->ValueType == BuiltinUInt32)
	{
		lessThan = OP_LTU_RR;
		lessEqual = OP_LEU_RR;
	}
	build->Emit(OP_LI, to.RegNum, 1);
	EmitCompareForms(build, lessThan, true, 0, op1, op2);
	const size_t toEqualTest = build->Emit(OP_JMP, 0);
	build->EmitLoadInt(to.RegNum, -1);
	const size_t toEnd = build->Emit(OP_JMP, 0);
	build->BackpatchToHere(toEqualTest);
	EmitCompareForms(build, lessEqual, true, 0, op1, op2);
	const size_t toEnd2 = build->Emit(OP_JMP, 0);
	build->Emit(OP_LI, to.RegNum, 0);
	build->BackpatchToHere(toEnd);
	build->BackpatchToHere(toEnd2);
	ReleaseOperand(build, op1);
	ReleaseOperand(build, op2);
	return to;
}
