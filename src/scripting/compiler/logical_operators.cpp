#include "scripting/compiler/logical_operators.h"

#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/type_casts.h"

namespace
{


// 1 known true, 0 known false, -1 not known before run time.
int KnownTruth(FxExpression* x)
{
	if (!x->isConstant())
	{
		return -1;
	}
	const ExpVal& value = static_cast<FxConstant*>(x)->GetValue();
	switch (value.Type->RegType)
	{
	case REGT_FLOAT:
		return value.Float != 0;
	case REGT_INT:
		return value.Int != 0;
	default:
		return 0;
	}
}

bool IsIntNumeric(FxExpression* x)
{
	return x->IsNumeric() && x->ValueType->isIntCompatible();
}

}

//==========================================================================
// && and ||
//==========================================================================

FxBinaryLogical::FxBinaryLogical(int op, FxExpression* l, FxExpression* r)
	: FxExpression(EFX_BinaryLogical, l->ScriptPosition), Operator(op), left(l), right(r)
{
	ValueType = BuiltinBool;
}

FxBinaryLogical::~FxBinaryLogical()
{
	delete left;
	delete right;
}

FxExpression* FxBinaryLogical::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	const bool leftResolved = ResolveOperand(left, ctx);
	const bool rightResolved = ResolveOperand(right, ctx);
	if (!leftResolved || !rightResolved)
	{
		return Fail();
	}
	for (FxExpression** operand : {&left, &right})
	{
		if ((*operand)->ValueType != BuiltinBool && !ResolveConversion(*operand, new FxBoolCast(*operand, true), ctx))
		{
			return Fail();
		}
	}
	const int l = KnownTruth(left);
	const int r = KnownTruth(right);
	// The operand that decides alone: true for ||, false for &&.
	const int decisive = Operator == TK_OrOr ? 1 : 0;
	FxExpression* replacement = nullptr;
	if (l == decisive || r == decisive)
	{
		replacement = new FxConstant(decisive == 1, ScriptPosition);
	}
	else if (l != -1 && r != -1)
	{
		replacement = new FxConstant(decisive != 1, ScriptPosition);
	}
	else if (l != -1)
	{
		replacement = right;
		right = nullptr;
	}
	else if (r != -1)
	{
		replacement = left;
		left = nullptr;
	}
	if (replacement != nullptr)
	{
		delete this;
		return replacement;
	}
	Flatten();
	return this;
}

void FxBinaryLogical::Flatten()
{
	for (FxExpression** operand : {&left, &right})
	{
		FxExpression* x = *operand;
		*operand = nullptr;
		if (x->ExprType == EFX_BinaryLogical && static_cast<FxBinaryLogical*>(x)->Operator == Operator)
		{
			auto* inner = static_cast<FxBinaryLogical*>(x);
			if (inner->list.Size() == 0)
			{
				inner->Flatten();
			}
			for (FxExpression* entry : inner->list)
			{
				list.Push(entry);
			}
			inner->list.Clear();
			delete inner;
		}
		else
		{
			list.Push(x);
		}
	}
}

ExpEmit FxBinaryLogical::Emit(VMFunctionBuilder* build)
{
	TArray<size_t> yes;
	TArray<size_t> no;
	const bool isOr = Operator == TK_OrOr;
	for (FxExpression* entry : list)
	{
		entry->EmitCompare(build, isOr, yes, no);
	}
	build->BackpatchListToHere(yes);
	ExpEmit to(build, REGT_INT);
	build->Emit(OP_LI, to.RegNum, isOr ? 0 : 1);
	build->Emit(OP_JMP, 1);
	build->BackpatchListToHere(no);
	build->Emit(OP_LI, to.RegNum, isOr ? 1 : 0);
	list.DeleteAndClear();
	list.ShrinkToFit();
	return to;
}

//==========================================================================
// ?:
//==========================================================================

FxConditional::FxConditional(FxExpression* c, FxExpression* t, FxExpression* f)
	: FxExpression(EFX_Conditional, c->ScriptPosition), condition(c), truex(t), falsex(f)
{
}

FxConditional::~FxConditional()
{
	delete condition;
	delete truex;
	delete falsex;
}

FxExpression* FxConditional::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	const bool conditionResolved = ResolveOperand(condition, ctx);
	const bool trueResolved = ResolveOperand(truex, ctx);
	const bool falseResolved = ResolveOperand(falsex, ctx);
	if (!conditionResolved || !trueResolved || !falseResolved)
	{
		return Fail();
	}

	PType* tt = truex->ValueType;
	PType* ft = falsex->ValueType;
	if (tt == ft)
	{
		ValueType = tt;
	}
	else if (IsIntNumeric(truex) && IsIntNumeric(falsex))
	{
		ValueType = BuiltinInt32;
	}
	else if (truex->IsNumeric() && falsex->IsNumeric())
	{
		ValueType = BuiltinFloat64;
	}
	else if (tt->isPointer() && ft == BuiltinNullPointer)
	{
		ValueType = tt;
	}
	else if (ft->isPointer() && tt == BuiltinNullPointer)
	{
		ValueType = ft;
	}
	else if ((IsIntNumeric(truex) && ft == BuiltinTranslationID) || (tt == BuiltinTranslationID && IsIntNumeric(falsex)))
	{
		FxExpression*& numeric = tt == BuiltinTranslationID ? falsex : truex;
		if (!ResolveConversion(numeric, new FxTranslationCast(numeric), ctx))
		{
			return Fail();
		}
		ValueType = ctx.Version < MakeVersion(4, 12) ? static_cast<PType*>(BuiltinInt32)
			: static_cast<PType*>(BuiltinTranslationID);
	}
	else
	{
		ValueType = BuiltinVoid;
	}
	if (ValueType->RegType == REGT_NIL)
	{
		ScriptPosition.Message(SevError, "Incompatible types for ?: operator");
		return Fail();
	}

	if (condition->ValueType != BuiltinBool && !ResolveConversion(condition, new FxBoolCast(condition, true), ctx))
	{
		return Fail();
	}
	const int known = KnownTruth(condition);
	if (known != -1)
	{
		FxExpression*& selected = known == 1 ? truex : falsex;
		FxExpression* result = selected;
		selected = nullptr;
		delete this;
		return result;
	}
	if (ValueType->isFloat())
	{
		for (FxExpression** branch : {&truex, &falsex})
		{
			if ((*branch)->ValueType->RegType != REGT_FLOAT && !ResolveConversion(*branch, new FxFloatCast(*branch), ctx))
			{
				return Fail();
			}
		}
	}
	return this;
}

ExpEmit FxConditional::Emit(VMFunctionBuilder* build)
{
	TArray<size_t> yes;
	TArray<size_t> no;
	condition->EmitCompare(build, false, yes, no);
	build->BackpatchListToHere(yes);

	ExpEmit out;
	if (truex->isConstant() && truex->ValueType->RegType == REGT_INT)
	{
		out = ExpEmit(build, REGT_INT);
		build->EmitLoadInt(out.RegNum, static_cast<FxConstant*>(truex)->GetValue().Int);
	}
	else
	{
		ExpEmit value = truex->Emit(build);
		if (value.Konst)
		{
			out = ExpEmit(build, value.RegType);
			build->Emit(OP_LK + value.RegType, out.RegNum, value.RegNum);
		}
		else if (value.Fixed)
		{
			out = ExpEmit(build, value.RegType, value.RegCount);
			build->Emit(truex->ValueType->MoveOp, out.RegNum, value.RegNum, 0);
		}
		else
		{
			out = value;
		}
	}
	const size_t toEnd = build->Emit(OP_JMP, 0);
	build->BackpatchListToHere(no);

	if (falsex->isConstant() && falsex->ValueType->RegType == REGT_INT)
	{
		build->EmitLoadInt(out.RegNum, static_cast<FxConstant*>(falsex)->GetValue().Int);
	}
	else
	{
		ExpEmit value = falsex->Emit(build);
		if (value.Konst)
		{
			build->Emit(OP_LK + value.RegType, out.RegNum, value.RegNum);
		}
		else
		{
			ReleaseOperand(build, value);
			build->Emit(falsex->ValueType->MoveOp, out.RegNum, value.RegNum, 0);
		}
	}
	build->BackpatchToHere(toEnd);
	return out;
}

//==========================================================================
// is
//==========================================================================

FxTypeCheck::FxTypeCheck(FxExpression* l, FxExpression* r)
	: FxExpression(EFX_TypeCheck, l->ScriptPosition), left(l), right(r)
{
	ValueType = BuiltinBool;
}

FxTypeCheck::~FxTypeCheck()
{
	delete left;
	delete right;
}

FxExpression* FxTypeCheck::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	const bool leftResolved = ResolveOperand(left, ctx);
	const bool rightResolved = ResolveOperand(right, ctx);
	if (!leftResolved || !rightResolved)
	{
		return Fail();
	}
	PClass* root = RUNTIME_CLASS(DObject);
	if (left->ValueType->isClassPointer())
	{
		left = new FxClassTypeCast(NewClassPointer(root), left, false);
		ClassCheck = true;
	}
	else
	{
		left = new FxTypeCast(left, NewPointer(root, true), false, false);
		ClassCheck = false;
	}
	right = new FxClassTypeCast(NewClassPointer(root), right, false);
	left = left->Resolve(ctx);
	right = right->Resolve(ctx);
	if (left == nullptr || right == nullptr)
	{
		return Fail();
	}
	return this;
}

ExpEmit FxTypeCheck::EmitCommon(VMFunctionBuilder* build)
{
	ExpEmit object = left->Emit(build);
	LoadIfConstant(build, object);
	ExpEmit cls = right->Emit(build);
	ReleaseOperand(build, object);
	ReleaseOperand(build, cls);
	ExpEmit to(build, REGT_POINTER);
	int opcode = ClassCheck ? OP_DYNCASTC_R : OP_DYNCAST_R;
	if (cls.Konst)
	{
		opcode++;
	}
	build->Emit(opcode, to.RegNum, object.RegNum, cls.RegNum);
	return to;
}

ExpEmit FxTypeCheck::Emit(VMFunctionBuilder* build)
{
	ExpEmit cast = EmitCommon(build);
	cast.Free(build);
	ExpEmit to(build, REGT_INT);
	build->Emit(OP_CASTB, to.RegNum, cast.RegNum, CASTB_A);
	return to;
}

void FxTypeCheck::EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>&, TArray<size_t>& patchspots_no)
{
	ExpEmit cast = EmitCommon(build);
	cast.Free(build);
	build->Emit(OP_EQA_K, 1 ^ int(invert), cast.RegNum, int(build->GetConstantAddress(nullptr)));
	patchspots_no.Push(build->Emit(OP_JMP, 0));
}

//==========================================================================
// Checked down-cast
//==========================================================================

FxDynamicCast::FxDynamicCast(PClass* cls, FxExpression* operand)
	: FxExpression(EFX_DynamicCast, operand->ScriptPosition), expr(operand), CastType(cls)
{
}

FxDynamicCast::~FxDynamicCast()
{
	delete expr;
}

FxExpression* FxDynamicCast::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (!ResolveOperand(expr, ctx))
	{
		return Fail();
	}
	const bool constant = expr->ValueType->isPointer() && static_cast<PPointer*>(expr->ValueType)->ReadOnly;
	expr = (new FxTypeCast(expr, NewPointer(RUNTIME_CLASS(DObject), constant), true, true))->Resolve(ctx);
	if (expr == nullptr)
	{
		return Fail();
	}
	ValueType = NewPointer(CastType, constant);
	return this;
}

ExpEmit FxDynamicCast::Emit(VMFunctionBuilder* build)
{
	ExpEmit object = expr->Emit(build);
	LoadIfConstant(build, object);
	ReleaseOperand(build, object);
	ExpEmit to(build, REGT_POINTER);
	build->Emit(OP_DYNCAST_K, to.RegNum, object.RegNum, int(build->GetConstantAddress(CastType)));
	return to;
}
