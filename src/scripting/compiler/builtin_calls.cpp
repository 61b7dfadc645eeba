#include "scripting/compiler/builtin_calls.h"

#include <cmath>
#include <cstddef>

#include "objects/class_registry.h"
#include "objects/object.h"
#include "utility/dmath.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/type_casts.h"

namespace
{

constexpr double RadiansToDegrees = 57.29577951308232;
constexpr double DegreesToRadians = 0.017453292519943295;

double RoundHalfAway(double value)
{
	return std::round(value);
}

double Ceiling(double value)
{
	return std::ceil(value);
}

double Flooring(double value)
{
	return std::floor(value);
}

double ACosDeg(double value)
{
	return dm_acos(value) * RadiansToDegrees;
}

double ASinDeg(double value)
{
	return dm_asin(value) * RadiansToDegrees;
}

double ATanDeg(double value)
{
	return dm_atan(value) * RadiansToDegrees;
}

// Through the sine table, so that a folded value equals the VM's.
double CosDeg(double value)
{
	return fasttrig.cos(DegreesToBAM(value));
}

double SinDeg(double value)
{
	return fasttrig.sin(DegreesToBAM(value));
}

double TanDeg(double value)
{
	return dm_tan(value * DegreesToRadians);
}

struct FlopFunction
{
	ENamedName Name;
	int Flop;
	double (*Evaluate)(double);
};

// The flop codes are the VM's sub-operations of that instruction.
const FlopFunction FlopFunctions[] = {
	{NAME_Exp, 2, dm_exp},
	{NAME_Log, 3, dm_log},
	{NAME_Log10, 4, dm_log10},
	{NAME_Sqrt, 5, dm_sqrt},
	{NAME_Ceil, 6, Ceiling},
	{NAME_Floor, 7, Flooring},
	{NAME_ACos, 14, ACosDeg},
	{NAME_ASin, 15, ASinDeg},
	{NAME_ATan, 16, ATanDeg},
	{NAME_Cos, 17, CosDeg},
	{NAME_Sin, 18, SinDeg},
	{NAME_Tan, 19, TanDeg},
	{NAME_CosH, 20, dm_cosh},
	{NAME_SinH, 21, dm_sinh},
	{NAME_TanH, 22, dm_tanh},
	{NAME_Round, 23, RoundHalfAway},
};

constexpr int FlopAbs = 0;
constexpr int FlopCosDeg = 17;
constexpr int FlopSinDeg = 18;

const ExpVal& ConstantValue(FxExpression* x)
{
	return static_cast<FxConstant*>(x)->GetValue();
}

int VectorSize(PType* type)
{
	if (type == BuiltinVector2 || type == BuiltinFVector2)
	{
		return 2;
	}
	if (type == BuiltinVector3 || type == BuiltinFVector3)
	{
		return 3;
	}
	return 4;
}

// Where the class descriptor keeps what the class queries load.
_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
constexpr int ParentClassOffset = int(offsetof(PClass, ParentClass));
constexpr int ClassNameOffset = int(offsetof(PClass, ClassName));
constexpr int AbstractOffset = int(offsetof(PClass, IsAbstract));
_Pragma("GCC diagnostic pop")

// The class of an object operand, or the class pointer operand itself.
ExpEmit ClassRegister(VMFunctionBuilder* build, FxExpression* self)
{
	ExpEmit op = self->Emit(build);
	LoadIfConstant(build, op);
	if (!self->ValueType->isObjectPointer())
	{
		return op;
	}
	op.Free(build);
	ExpEmit cls(build, REGT_POINTER);
	build->Emit(OP_CLSS, cls.RegNum, op.RegNum);
	return cls;
}

// One field of the class descriptor in the class register.
ExpEmit LoadClassField(VMFunctionBuilder* build, ExpEmit cls, int regType, int opcode, int offset)
{
	cls.Free(build);
	ExpEmit to(build, regType);
	build->Emit(opcode, to.RegNum, cls.RegNum, int(build->GetConstantInt(offset)));
	return to;
}

enum class QueryOperand
{
	Object,
	ObjectOrClass,
	Class,
};

// The operand of a class query, resolved and of a kind the query takes;
// false when the query fails, after the message for a wrong kind.
bool ResolveQueryOperand(FxExpression*& self, FCompileContext& ctx, QueryOperand wanted, const char* query,
	const FScriptPosition& pos)
{
	if (!FxExpression::ResolveOperand(self, ctx))
	{
		return false;
	}
	PType* type = self->ValueType;
	bool fits = type->isObjectPointer() || type->isClassPointer();
	if (wanted == QueryOperand::Object)
	{
		fits = type->isObjectPointer();
	}
	else if (wanted == QueryOperand::Class)
	{
		fits = type->isClassPointer();
	}
	if (!fits)
	{
		pos.Message(SevError, "%s() requires %s", query, wanted == QueryOperand::Class ? "a class pointer" : "an object");
	}
	return fits;
}

}

//==========================================================================
// One-argument math functions
//==========================================================================

FxFlopFunctionCall::FxFlopFunctionCall(size_t index, TDeletingArray<FxExpression*>& args, const FScriptPosition& pos)
	: FxExpression(EFX_FlopFunctionCall, pos), Index(int(index)), ArgList(std::move(args))
{
	args.Clear();
}

int FxFlopFunctionCall::FindFunction(FName name)
{
	for (size_t i = 0; i < sizeof(FlopFunctions) / sizeof(FlopFunctions[0]); i++)
	{
		if (name == FlopFunctions[i].Name)
		{
			return int(i);
		}
	}
	return -1;
}

FxExpression* FxFlopFunctionCall::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	const FlopFunction& function = FlopFunctions[Index];
	if (ArgList.Size() != 1)
	{
		ScriptPosition.Message(SevError, "%s only has one parameter", FName(function.Name).GetChars());
		return Fail();
	}
	if (!ResolveOperand(ArgList[0], ctx))
	{
		return Fail();
	}
	if (!ArgList[0]->IsNumeric())
	{
		ScriptPosition.Message(SevError, "numeric value expected for parameter");
		return Fail();
	}
	if (ArgList[0]->isConstant())
	{
		const double value = function.Evaluate(ConstantValue(ArgList[0]).GetFloat());
		FxExpression* folded = new FxConstant(value, ScriptPosition);
		delete this;
		return folded;
	}
	if (ArgList[0]->ValueType->RegType == REGT_INT)
	{
		ArgList[0] = new FxFloatCast(ArgList[0]);
		if (!ResolveOperand(ArgList[0], ctx))
		{
			return Fail();
		}
	}
	ValueType = BuiltinFloat64;
	return this;
}

ExpEmit FxFlopFunctionCall::Emit(VMFunctionBuilder* build)
{
	ExpEmit operand = ArgList[0]->Emit(build);
	LoadIfConstant(build, operand);
	ExpEmit out = ResultRegisterFor(build, operand);
	build->Emit(OP_FLOP, out.RegNum, operand.RegNum, FlopFunctions[Index].Flop);
	ArgList.DeleteAndClear();
	return out;
}

//==========================================================================
// Vector methods
//==========================================================================

FxVectorBuiltin::FxVectorBuiltin(FxExpression* self, FName name)
	: FxExpression(EFX_VectorBuiltin, self->ScriptPosition), Function(name), Self(self)
{
}

FxVectorBuiltin::~FxVectorBuiltin()
{
	delete Self;
}

FxExpression* FxVectorBuiltin::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(Self, ctx))
	{
		return Fail();
	}
	switch (Function.GetIndex())
	{
	case NAME_Length:
	case NAME_LengthSquared:
	case NAME_Sum:
	case NAME_Angle:
		ValueType = BuiltinFloat64;
		break;
	case NAME_Unit:
		ValueType = Self->ValueType;
		break;
	default:
		ValueType = BuiltinError;
		break;
	}
	return this;
}

ExpEmit FxVectorBuiltin::Emit(VMFunctionBuilder* build)
{
	ExpEmit op = Self->Emit(build);
	const int size = VectorSize(Self->ValueType);
	ExpEmit to;
	switch (Function.GetIndex())
	{
	case NAME_Length:
		to = ExpEmit(build, REGT_FLOAT);
		build->Emit(size == 2 ? OP_LENV2 : size == 3 ? OP_LENV3 : OP_LENV4, to.RegNum, op.RegNum);
		break;
	case NAME_LengthSquared:
		to = ExpEmit(build, REGT_FLOAT);
		build->Emit(size == 2 ? OP_DOTV2_RR : size == 3 ? OP_DOTV3_RR : OP_DOTV4_RR, to.RegNum, op.RegNum, op.RegNum);
		break;
	case NAME_Sum:
	{
		to = ExpEmit(build, REGT_FLOAT);
		ExpEmit component(build, REGT_FLOAT);
		build->Emit(OP_FLOP, to.RegNum, op.RegNum, FlopAbs);
		for (int i = 1; i < size; i++)
		{
			build->Emit(OP_FLOP, component.RegNum, op.RegNum + i, FlopAbs);
			build->Emit(OP_ADDF_RR, to.RegNum, to.RegNum, component.RegNum);
		}
		component.Free(build);
		break;
	}
	case NAME_Unit:
	{
		ExpEmit length(build, REGT_FLOAT);
		build->Emit(size == 2 ? OP_LENV2 : size == 3 ? OP_LENV3 : OP_LENV4, length.RegNum, op.RegNum);
		to = ExpEmit(build, REGT_FLOAT, size);
		build->Emit(size == 2 ? OP_DIVVF2_RR : size == 3 ? OP_DIVVF3_RR : OP_DIVVF4_RR, to.RegNum, op.RegNum,
			length.RegNum);
		length.Free(build);
		break;
	}
	case NAME_Angle:
		to = ExpEmit(build, REGT_FLOAT);
		build->Emit(OP_ATAN2, to.RegNum, op.RegNum + 1, op.RegNum);
		break;
	default:
		ScriptPosition.Message(SevError, "Unknown vector method %s", Function.GetChars());
		break;
	}
	op.Free(build);
	return to;
}

FxVectorPlusZ::FxVectorPlusZ(FxExpression* self, FName name, FxExpression* z)
	: FxExpression(EFX_VectorBuiltin, self->ScriptPosition), Function(name), Self(self), Z(new FxFloatCast(z))
{
}

FxVectorPlusZ::~FxVectorPlusZ()
{
	delete Self;
	delete Z;
}

FxExpression* FxVectorPlusZ::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(Self, ctx) || !ResolveOperand(Z, ctx))
	{
		return Fail();
	}
	ValueType = Self->ValueType;
	return this;
}

ExpEmit FxVectorPlusZ::Emit(VMFunctionBuilder* build)
{
	ExpEmit op = Self->Emit(build);
	ExpEmit z = Z->Emit(build);
	ExpEmit to(build, REGT_FLOAT, 3);
	build->Emit(OP_MOVV2, to.RegNum, op.RegNum);
	build->Emit(z.Konst ? OP_ADDF_RK : OP_ADDF_RR, to.RegNum + 2, op.RegNum + 2, z.RegNum);
	op.Free(build);
	z.Free(build);
	return to;
}

FxToVector::FxToVector(FxExpression* self)
	: FxExpression(EFX_ToVector, self->ScriptPosition), Self(new FxFloatCast(self))
{
}

FxToVector::~FxToVector()
{
	delete Self;
}

FxExpression* FxToVector::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(Self, ctx))
	{
		return Fail();
	}
	ValueType = BuiltinVector2;
	return this;
}

ExpEmit FxToVector::Emit(VMFunctionBuilder* build)
{
	ExpEmit angle = Self->Emit(build);
	LoadIfConstant(build, angle);
	ExpEmit to(build, REGT_FLOAT, 2);
	build->Emit(OP_FLOP, to.RegNum, angle.RegNum, FlopCosDeg);
	build->Emit(OP_FLOP, to.RegNum + 1, angle.RegNum, FlopSinDeg);
	angle.Free(build);
	return to;
}

//==========================================================================
// String length and class queries
//==========================================================================

FxUnaryBuiltin::FxUnaryBuiltin(EFxType type, FxExpression* self) : FxExpression(type, self->ScriptPosition), Self(self)
{
}

FxUnaryBuiltin::~FxUnaryBuiltin()
{
	delete Self;
}

FxStrLen::FxStrLen(FxExpression* self) : FxUnaryBuiltin(EFX_StrLen, self)
{
}

FxExpression* FxStrLen::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveOperand(Self, ctx))
	{
		return Fail();
	}
	if (Self->isConstant())
	{
		const ExpVal& value = ConstantValue(Self);
		FString text;
		if (value.Type == BuiltinString)
		{
			text = value.String;
		}
		else if (value.Type == BuiltinName)
		{
			text = FName(ENamedName(value.Int)).GetChars();
		}
		FxExpression* folded = new FxConstant(int(text.Len()), ScriptPosition);
		delete this;
		return folded;
	}
	ValueType = BuiltinUInt32;
	return this;
}

ExpEmit FxStrLen::Emit(VMFunctionBuilder* build)
{
	ExpEmit op = Self->Emit(build);
	op.Free(build);
	ExpEmit to(build, REGT_INT);
	build->Emit(OP_LENS, to.RegNum, op.RegNum);
	return to;
}

FxGetClass::FxGetClass(FxExpression* self) : FxUnaryBuiltin(EFX_GetClass, self)
{
}

FxExpression* FxGetClass::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveQueryOperand(Self, ctx, QueryOperand::Object, "GetClass", ScriptPosition))
	{
		return Fail();
	}
	ValueType = NewClassPointer(static_cast<PObjectPointer*>(Self->ValueType)->PointedClass());
	return this;
}

ExpEmit FxGetClass::Emit(VMFunctionBuilder* build)
{
	return ClassRegister(build, Self);
}

FxGetParentClass::FxGetParentClass(FxExpression* self) : FxUnaryBuiltin(EFX_GetParentClass, self)
{
}

FxExpression* FxGetParentClass::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveQueryOperand(Self, ctx, QueryOperand::ObjectOrClass, "GetParentClass", ScriptPosition))
	{
		return Fail();
	}
	ValueType = NewClassPointer(RUNTIME_CLASS(DObject));
	return this;
}

ExpEmit FxGetParentClass::Emit(VMFunctionBuilder* build)
{
	return LoadClassField(build, ClassRegister(build, Self), REGT_POINTER, OP_LP, ParentClassOffset);
}

FxGetClassName::FxGetClassName(FxExpression* self) : FxUnaryBuiltin(EFX_GetClassName, self)
{
}

FxExpression* FxGetClassName::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveQueryOperand(Self, ctx, QueryOperand::ObjectOrClass, "GetClassName", ScriptPosition))
	{
		return Fail();
	}
	ValueType = BuiltinName;
	return this;
}

ExpEmit FxGetClassName::Emit(VMFunctionBuilder* build)
{
	return LoadClassField(build, ClassRegister(build, Self), REGT_INT, OP_LW, ClassNameOffset);
}

FxIsAbstract::FxIsAbstract(FxExpression* self) : FxUnaryBuiltin(EFX_IsAbstract, self)
{
}

FxExpression* FxIsAbstract::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (!ResolveQueryOperand(Self, ctx, QueryOperand::Class, "IsAbstract", ScriptPosition))
	{
		return Fail();
	}
	ValueType = BuiltinBool;
	return this;
}

ExpEmit FxIsAbstract::Emit(VMFunctionBuilder* build)
{
	// A class pointer is its own class register.
	return LoadClassField(build, ClassRegister(build, Self), REGT_INT, OP_LBU, AbstractOffset);
}

//==========================================================================
// Colour literal
//==========================================================================

FxColorLiteral::FxColorLiteral(TDeletingArray<FxExpression*>& args, const FScriptPosition& pos)
	: FxExpression(EFX_ColorLiteral, pos), ArgList(std::move(args))
{
	args.Clear();
}

FxExpression* FxColorLiteral::Resolve(FCompileContext& ctx)
{
	isresolved = true;
	if (ArgList.Size() == 3)
	{
		ArgList.Insert(0, nullptr);
	}
	bool allConstant = true;
	for (unsigned i = 0; i < 4 && i < ArgList.Size(); i++)
	{
		FxExpression*& component = ArgList[i];
		if (component == nullptr)
		{
			continue;
		}
		if (!ResolveOperand(component, ctx))
		{
			return Fail();
		}
		if (!component->IsNumeric() || !component->ValueType->isIntCompatible())
		{
			ScriptPosition.Message(SevError, "Integer expected for color component");
			return Fail();
		}
		if (component->isConstant())
		{
			int value = ConstantValue(component).GetInt();
			value = value < 0 ? 0 : value > 255 ? 255 : value;
			constval += int(unsigned(value) << (24 - 8 * i));
			delete component;
			component = nullptr;
		}
		else
		{
			allConstant = false;
		}
	}
	if (allConstant)
	{
		ExpVal value;
		value.Type = BuiltinColor;
		value.Int = constval;
		FxExpression* folded = new FxConstant(value, ScriptPosition);
		delete this;
		return folded;
	}
	ValueType = BuiltinColor;
	return this;
}

ExpEmit FxColorLiteral::Emit(VMFunctionBuilder* build)
{
	ExpEmit out(build, REGT_INT);
	build->Emit(OP_LK, out.RegNum, int(build->GetConstantInt(constval)));
	for (unsigned i = 0; i < 4 && i < ArgList.Size(); i++)
	{
		if (ArgList[i] == nullptr)
		{
			continue;
		}
		const int shift = 24 - 8 * int(i);
		ExpEmit component = ArgList[i]->Emit(build);
		ExpEmit clamped(build, REGT_INT);
		build->Emit(OP_MAX_RK, clamped.RegNum, component.RegNum, int(build->GetConstantInt(0)));
		build->Emit(OP_MIN_RK, clamped.RegNum, clamped.RegNum, int(build->GetConstantInt(255)));
		if (shift != 0)
		{
			build->Emit(OP_SLL_RI, clamped.RegNum, clamped.RegNum, shift);
		}
		build->Emit(OP_OR_RR, out.RegNum, out.RegNum, clamped.RegNum);
		clamped.Free(build);
		component.Free(build);
	}
	return out;
}
