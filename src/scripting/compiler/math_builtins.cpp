#include "scripting/compiler/math_builtins.h"

#include <cmath>

#include "objects/class_registry.h"
#include "objects/object.h"
#include "utility/dmath.h"
#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/scope_barrier.h"

namespace
{

constexpr double RadiansToDegrees = 57.29577951308232;

const ExpVal& ConstantValue(FxExpression* x)
{
	return static_cast<FxConstant*>(x)->GetValue();
}

// The number of vector components the product instructions work on.
int Dimension(PType* type)
{
	return type->RegCount;
}

bool IsUnsignedChoice(FxExpression* choice)
{
	PType* type = choice->ValueType;
	if (type == BuiltinUInt32 || type == BuiltinUInt16 || type == BuiltinUInt8 || type == BuiltinBool)
	{
		return true;
	}
	return choice->isConstant() && ConstantValue(choice).GetInt() > 0;
}

// The side code that is creating an object runs on.
int CallerSide(PFunction* function, PContainerType* fallback)
{
	int side = FScopeBarrier::Side_VirtualScope;
	if (function != nullptr && function->Variants.Size() > 0)
	{
		side = FScopeBarrier::SideFromFlags(function->Variants[0].Flags);
	}
	if (side == FScopeBarrier::Side_VirtualScope)
	{
		PContainerType* owner = function != nullptr && function->OwningClass != nullptr ? function->OwningClass : fallback;
		side = owner != nullptr ? FScopeBarrier::SideFromObjectFlags(owner->ObjectScope) : FScopeBarrier::Side_Data;
	}
	return side;
}

}

//==========================================================================
// dot and cross
//==========================================================================

FxDotCross::FxDotCross(int op, FxExpression* l, FxExpression* r)
	: FxExpression(EFX_DotCross, l->ScriptPosition), Operator(op), left(l), right(r)
{
}

FxDotCross::~FxDotCross()
{
	delete left;
	delete right;
}

FxExpression* FxDotCross::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(left, ctx) || !ResolveOperand(right, ctx))
	{
		return Fail();
	}
	PType* type = left->ValueType;
	if (!IsAnyVectorType(type) || right->ValueType != type || (Operator == TK_Cross && type != BuiltinVector3))
	{
		ScriptPosition.Message(SevError, "Incompatible operants for %sproduct", Operator == TK_Cross ? "cross-" : "dot-");
		return Fail();
	}
	ValueType = Operator == TK_Cross ? static_cast<PType*>(BuiltinVector3) : static_cast<PType*>(BuiltinFloat64);
	return this;
}

ExpEmit FxDotCross::Emit(VMFunctionBuilder* build)
{
	ExpEmit to(build, ValueType->RegType, ValueType->RegCount);
	ExpEmit op1 = left->Emit(build);
	ExpEmit op2 = right->Emit(build);
	int opcode = OP_CROSSV_RR;
	if (Operator != TK_Cross)
	{
		const int dimension = Dimension(left->ValueType);
		opcode = dimension == 2 ? OP_DOTV2_RR : dimension == 3 ? OP_DOTV3_RR : OP_DOTV4_RR;
	}
	build->Emit(opcode, to.RegNum, op1.RegNum, op2.RegNum);
	op1.Free(build);
	op2.Free(build);
	return to;
}

//==========================================================================
// Abs
//==========================================================================

FxAbs::FxAbs(FxExpression* x) : FxExpression(EFX_Abs, x->ScriptPosition), val(x)
{
}

FxAbs::~FxAbs()
{
	delete val;
}

FxExpression* FxAbs::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(val, ctx))
	{
		return Fail();
	}
	if (val->ValueType == BuiltinBool)
	{
		FxExpression* operand = val;
		val = nullptr;
		delete this;
		return operand;
	}
	if (!val->IsNumeric())
	{
		ScriptPosition.Message(SevError, "Numeric type expected");
		return Fail();
	}
	if (val->isConstant())
	{
		ExpVal value = ConstantValue(val);
		if (value.Type->RegType == REGT_FLOAT)
		{
			value.Float = std::fabs(value.Float);
		}
		else if (value.Int < 0 && value.Int != INT32_MIN)
		{
			// The smallest int has no positive counterpart and stays as it is,
			// as the VM's abs leaves it.
			value.Int = -value.Int;
		}
		FxExpression* folded = new FxConstant(value, ScriptPosition);
		delete this;
		return folded;
	}
	ValueType = val->ValueType;
	return this;
}

ExpEmit FxAbs::Emit(VMFunctionBuilder* build)
{
	ExpEmit operand = val->Emit(build);
	ExpEmit out = ResultRegisterFor(build, operand);
	if (ValueType->RegType == REGT_FLOAT)
	{
		build->Emit(OP_FLOP, out.RegNum, operand.RegNum, 0);
	}
	else
	{
		build->Emit(OP_ABS, out.RegNum, operand.RegNum, 0);
	}
	return out;
}

//==========================================================================
// ATan2 and VectorAngle
//==========================================================================

FxATan2::FxATan2(FxExpression* y, FxExpression* x, const FScriptPosition& pos)
	: FxExpression(EFX_ATan2, pos), yval(y), xval(x)
{
}

FxATan2::~FxATan2()
{
	delete yval;
	delete xval;
}

FxExpression* FxATan2::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(yval, ctx) || !ResolveOperand(xval, ctx))
	{
		return Fail();
	}
	if (!yval->IsNumeric() || !xval->IsNumeric())
	{
		ScriptPosition.Message(SevError, "numeric value expected for parameter");
		return Fail();
	}
	if (yval->isConstant() && xval->isConstant())
	{
		const double angle = dm_atan2(ConstantValue(yval).GetFloat(), ConstantValue(xval).GetFloat()) * RadiansToDegrees;
		FxExpression* folded = new FxConstant(angle, ScriptPosition);
		delete this;
		return folded;
	}
	for (FxExpression** operand : {&yval, &xval})
	{
		if ((*operand)->ValueType->RegType != REGT_FLOAT && !(*operand)->isConstant())
		{
			*operand = new FxFloatCast(*operand);
			if (!ResolveOperand(*operand, ctx))
			{
				return Fail();
			}
		}
	}
	ValueType = BuiltinFloat64;
	return this;
}

ExpEmit FxATan2::ToReg(VMFunctionBuilder* build, FxExpression* value)
{
	if (value->isConstant())
	{
		ExpEmit reg(build, REGT_FLOAT);
		build->Emit(OP_LKF, reg.RegNum, int(build->GetConstantFloat(ConstantValue(value).GetFloat())));
		return reg;
	}
	return value->Emit(build);
}

ExpEmit FxATan2::Emit(VMFunctionBuilder* build)
{
	ExpEmit yreg = ToReg(build, yval);
	ExpEmit xreg = ToReg(build, xval);
	yreg.Free(build);
	xreg.Free(build);
	ExpEmit out(build, REGT_FLOAT);
	build->Emit(OP_ATAN2, out.RegNum, yreg.RegNum, xreg.RegNum);
	return out;
}

FxATan2Vec::FxATan2Vec(FxExpression* v, const FScriptPosition& pos) : FxExpression(EFX_ATan2Vec, pos), vval(v)
{
}

FxATan2Vec::~FxATan2Vec()
{
	delete vval;
}

FxExpression* FxATan2Vec::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(vval, ctx))
	{
		return Fail();
	}
	if (!IsAnyVectorType(vval->ValueType))
	{
		ScriptPosition.Message(SevError, "vector value expected for parameter");
		return Fail();
	}
	ValueType = BuiltinFloat64;
	return this;
}

ExpEmit FxATan2Vec::Emit(VMFunctionBuilder* build)
{
	ExpEmit vector = vval->Emit(build);
	vector.Free(build);
	ExpEmit out(build, REGT_FLOAT);
	build->Emit(OP_ATAN2, out.RegNum, vector.RegNum + 1, vector.RegNum);
	return out;
}

//==========================================================================
// Min and Max
//==========================================================================

FxMinMax::FxMinMax(TDeletingArray<FxExpression*>& expr, FName type, const FScriptPosition& pos)
	: FxExpression(EFX_MinMax, pos), Type(type), choices(std::move(expr))
{
	expr.Clear();
}

FxExpression* FxMinMax::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	bool floating = false;
	bool allUnsigned = true;
	for (FxExpression*& choice : choices)
	{
		if (!ResolveOperand(choice, ctx))
		{
			return Fail();
		}
		if (!choice->IsFloat() && !(choice->IsNumeric() && choice->ValueType->isIntCompatible()))
		{
			ScriptPosition.Message(SevError, "Arguments must be of type int or float");
			return Fail();
		}
		floating |= choice->IsFloat();
		allUnsigned &= IsUnsignedChoice(choice);
	}
	if (floating)
	{
		ValueType = BuiltinFloat64;
		for (FxExpression*& choice : choices)
		{
			if (choice->ValueType->RegType != REGT_FLOAT)
			{
				choice = new FxFloatCast(choice);
				if (!ResolveOperand(choice, ctx))
				{
					return Fail();
				}
			}
		}
	}
	else
	{
		Unsigned = allUnsigned;
		ValueType = allUnsigned ? static_cast<PType*>(BuiltinUInt32) : static_cast<PType*>(BuiltinInt32);
	}

	const bool isMin = Type == NAME_Min;
	int first = -1;
	for (unsigned i = 0; i < choices.Size();)
	{
		if (!choices[i]->isConstant())
		{
			i++;
			continue;
		}
		if (first < 0)
		{
			first = int(i);
			i++;
			continue;
		}
		ExpVal kept = ConstantValue(choices[first]);
		const ExpVal& other = ConstantValue(choices[i]);
		if (kept.Type->RegType == REGT_FLOAT)
		{
			const double a = kept.GetFloat();
			const double b = other.GetFloat();
			kept.Float = isMin ? (b < a ? b : a) : (b > a ? b : a);
		}
		else
		{
			const int a = kept.GetInt();
			const int b = other.GetInt();
			kept.Int = isMin ? (b < a ? b : a) : (b > a ? b : a);
		}
		delete choices[i];
		choices.Delete(i);
		FxExpression* replacement = new FxConstant(kept, ScriptPosition);
		delete choices[first];
		choices[first] = replacement;
	}
	if (first == 0 && choices.Size() == 1)
	{
		FxExpression* result = choices[0];
		choices.Clear();
		delete this;
		return result;
	}
	if (choices[0]->isConstant() && choices.Size() > 1)
	{
		FxExpression* swap = choices[0];
		choices[0] = choices[1];
		choices[1] = swap;
	}
	return this;
}

ExpEmit FxMinMax::Emit(VMFunctionBuilder* build)
{
	const bool isMin = Type == NAME_Min;
	int opRR;
	int opRK;
	if (ValueType->RegType == REGT_FLOAT)
	{
		opRR = isMin ? OP_MINF_RR : OP_MAXF_RR;
		opRK = isMin ? OP_MINF_RK : OP_MAXF_RK;
	}
	else if (Unsigned)
	{
		opRR = isMin ? OP_MINU_RR : OP_MAXU_RR;
		opRK = isMin ? OP_MINU_RK : OP_MAXU_RK;
	}
	else
	{
		opRR = isMin ? OP_MIN_RR : OP_MAX_RR;
		opRK = isMin ? OP_MIN_RK : OP_MAX_RK;
	}

	ExpEmit firstOperand = choices[0]->Emit(build);
	ExpEmit out = ResultRegisterFor(build, firstOperand);
	if (out.RegNum != firstOperand.RegNum || out.Konst != firstOperand.Konst)
	{
		// The first operand stays untouched: a constant or a variable.
		if (firstOperand.Konst)
		{
			build->Emit(OP_LK + out.RegType, out.RegNum, firstOperand.RegNum);
		}
		else
		{
			build->Emit(out.RegType == REGT_FLOAT ? OP_MOVF : OP_MOV, out.RegNum, firstOperand.RegNum);
		}
	}
	for (unsigned i = 1; i < choices.Size(); i++)
	{
		ExpEmit operand = choices[i]->Emit(build);
		build->Emit(operand.Konst ? opRK : opRR, out.RegNum, out.RegNum, operand.RegNum);
		operand.Free(build);
	}
	return out;
}

//==========================================================================
// new
//==========================================================================

FxNew::FxNew(FxExpression* classexpr)
	: FxExpression(EFX_New, classexpr->ScriptPosition),
	  val(new FxClassTypeCast(NewClassPointer(RUNTIME_CLASS(DObject)), classexpr, false))
{
	ValueType = NewPointer(RUNTIME_CLASS(DObject));
}

FxNew::~FxNew()
{
	delete val;
}

FxExpression* FxNew::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(val, ctx))
	{
		return Fail();
	}
	CallingFunction = ctx.Function;
	if (!val->ValueType->isClassPointer())
	{
		ScriptPosition.Message(SevError, "Class type expected");
		return Fail();
	}
	if (val->isConstant())
	{
		auto* cls = static_cast<PClass*>(ConstantValue(val).GetPointer());
		if (cls == nullptr)
		{
			ScriptPosition.Message(SevError, "Class type expected");
			return Fail();
		}
		if (cls->IsAbstract)
		{
			ScriptPosition.Message(SevError, "Cannot instantiate abstract class %s", cls->TypeName());
			return Fail();
		}
		const int outerside = CallerSide(ctx.Function, ctx.Class);
		const int innerside =
			cls->ScriptType != nullptr ? FScopeBarrier::SideFromObjectFlags(cls->ScriptType->ObjectScope) : FScopeBarrier::Side_Data;
		if (outerside != innerside && innerside != FScopeBarrier::Side_Data)
		{
			ScriptPosition.Message(SevError, "Cannot construct %s class %s from %s context",
				FScopeBarrier::StringFromSide(innerside), cls->TypeName(), FScopeBarrier::StringFromSide(outerside));
			return Fail();
		}
		ValueType = NewPointer(cls);
	}
	return this;
}

ExpEmit FxNew::Emit(VMFunctionBuilder* build)
{
	const FName creator = GameHooks.NewFunctionName != NAME_None ? GameHooks.NewFunctionName : FName("BuiltinNew");
	PFunction* function = FindBuiltinFunction(creator);
	if (function == nullptr || function->Variants[0].Implementation == nullptr)
	{
		ScriptPosition.Message(SevError, "Internal error: %s not found", creator.GetChars());
		return ExpEmit();
	}
	int sideArgument = 0;
	if (!val->isConstant())
	{
		sideArgument = CallerSide(CallingFunction, nullptr) + 1;
	}
	FunctionCallEmitter emitters(function->Variants[0].Implementation);
	emitters.AddParameter(build, val);
	emitters.AddParameterIntConst(sideArgument);
	emitters.AddParameterIntConst(1);
	emitters.AddReturn(REGT_POINTER);
	return emitters.EmitCall(build);
}

DObject* BuiltinNew(PClass* cls, int outerside, int)
{
	if (cls == nullptr)
	{
		ThrowAbortException(X_OTHER, "New without a class");
	}
	if (cls->NativeConstructor == nullptr)
	{
		ThrowAbortException(X_OTHER, "Class %s requires native construction", cls->TypeName());
	}
	if (cls->IsAbstract)
	{
		ThrowAbortException(X_OTHER, "Cannot instantiate abstract class %s", cls->TypeName());
	}
	if (outerside != 0)
	{
		FScopeBarrier::ValidateNew(cls, outerside - 1);
	}
	return cls->CreateNew();
}

VELMOR_NATIVE_DIRECT(DObject, BuiltinNew, BuiltinNew)
{
	if (paramCount < 2)
	{
		ThrowAbortException(X_OTHER, "New without a class");
	}
	const int compat = paramCount > 2 ? param[2].i : 1;
	return NativeReturnPointer(ret, returnCount, BuiltinNew(static_cast<PClass*>(param[0].a), param[1].i, compat));
}
