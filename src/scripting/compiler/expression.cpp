#include "scripting/compiler/expression.h"

#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/nesting_limit.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/vm/vm.h"

FNodeArena FxAlloc;

//==========================================================================
// ExpEmit
//==========================================================================

ExpEmit::ExpEmit(VMFunctionBuilder* build, int type, int count)
	: RegType(uint8_t(type)), RegCount(uint8_t(count))
{
	if (type >= REGT_INT && type <= REGT_POINTER)
	{
		RegNum = uint16_t(build->Registers[type].Get(count));
	}
}

void ExpEmit::Free(VMFunctionBuilder* build)
{
	if (!Fixed && !Konst && RegType <= REGT_POINTER)
	{
		build->Registers[RegType].Return(RegNum, RegCount);
	}
}

void ExpEmit::Reuse(VMFunctionBuilder* build)
{
	if (!Fixed && !Konst && RegType <= REGT_POINTER)
	{
		build->Registers[RegType].Reuse(RegNum);
	}
}

int EncodeRegType(ExpEmit reg)
{
	int regtype = reg.RegType;
	if (reg.Fixed && reg.Target)
	{
		regtype |= REGT_ADDROF;
	}
	if (reg.Konst)
	{
		regtype |= REGT_KONST;
	}
	else if (reg.RegCount == 2)
	{
		regtype |= REGT_MULTIREG2;
	}
	else if (reg.RegCount == 3)
	{
		regtype |= REGT_MULTIREG3;
	}
	else if (reg.RegCount == 4)
	{
		regtype |= REGT_MULTIREG4;
	}
	return regtype;
}

//==========================================================================
// FxExpression
//==========================================================================

bool FxExpression::IsVector() const
{
	return ValueType == BuiltinVector2 || ValueType == BuiltinVector3 || ValueType == BuiltinVector4;
}

FxExpression* FxExpression::Resolve(FCompileContext&)
{
	isresolved = true;
	return this;
}

bool FxExpression::RequestAddress(FCompileContext&, bool* writable)
{
	if (writable != nullptr)
	{
		*writable = false;
	}
	return false;
}

PPrototype* FxExpression::ReturnProto()
{
	TArray<PType*> ret;
	TArray<PType*> none;
	if (ValueType != BuiltinVoid)
	{
		ret.Push(ValueType);
	}
	return NewPrototype(ret, none);
}

ExpEmit FxExpression::Emit(VMFunctionBuilder*)
{
	ScriptPosition.Message(SevError, "Unemitted expression found");
	return ExpEmit();
}

void FxExpression::EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>&, TArray<size_t>& patchspots_no)
{
	ExpEmit op = Emit(build);
	if (op.Konst)
	{
		ScriptPosition.Message(SevWarning, "Conditional expression is constant");
		ExpEmit loaded(build, op.RegType);
		build->Emit(OP_LK + op.RegType, loaded.RegNum, op.RegNum);
		op = loaded;
	}
	const int check = invert ? 0 : 1;
	switch (op.RegType)
	{
	case REGT_INT:
		build->Emit(OP_EQ_K, check, op.RegNum, int(build->GetConstantInt(0)));
		break;
	case REGT_FLOAT:
		build->Emit(OP_EQF_K, check, op.RegNum, int(build->GetConstantFloat(0)));
		break;
	case REGT_STRING:
	{
		ExpEmit length(build, REGT_INT);
		build->Emit(OP_LENS, length.RegNum, op.RegNum, 0);
		build->Emit(OP_EQ_K, check, length.RegNum, int(build->GetConstantInt(0)));
		length.Free(build);
		break;
	}
	case REGT_POINTER:
		build->Emit(OP_EQA_K, check, op.RegNum, int(build->GetConstantAddress(nullptr)));
		break;
	default:
		break;
	}
	patchspots_no.Push(build->Emit(OP_JMP, 0));
	op.Free(build);
}

void FxExpression::EmitStatement(VMFunctionBuilder* build)
{
	build->BeginStatement(this);
	ExpEmit result = Emit(build);
	result.Free(build);
	build->EndStatement();
}

bool FxExpression::ResolveOperand(FxExpression*& operand, FCompileContext& ctx)
{
	if (operand == nullptr)
	{
		return false;
	}
	const FNestingGuard nesting(ctx.NestingDepth);
	if (nesting.TooDeep())
	{
		// Deleted first: the message throws where errors are raised instead.
		const FScriptPosition position = operand->ScriptPosition;
		delete operand;
		operand = nullptr;
		if (!ctx.NestingRefused)
		{
			ctx.NestingRefused = true;
			position.Message(SevError, "%s", NestingTooDeepText().GetChars());
		}
		return false;
	}
	operand = operand->Resolve(ctx);
	return operand != nullptr;
}

FxExpression* FxExpression::Fail()
{
	delete this;
	return nullptr;
}

FxExpression* FxExpression::ReplaceWith(FxExpression* replacement, FCompileContext& ctx)
{
	delete this;
	return replacement != nullptr ? replacement->Resolve(ctx) : nullptr;
}

ExpEmit FxExpression::ResultRegisterFor(VMFunctionBuilder* build, const ExpEmit& operand)
{
	if (!operand.Fixed && !operand.Konst)
	{
		return operand;
	}
	return ExpEmit(build, operand.RegType, operand.RegCount);
}

//==========================================================================
// FxNop
//==========================================================================

FxNop::FxNop(const FScriptPosition& pos) : FxExpression(EFX_Nop, pos)
{
	isresolved = true;
	ValueType = BuiltinVoid;
}

//==========================================================================
// Constants
//==========================================================================

int ExpVal::GetInt() const
{
	if (Type == nullptr)
	{
		return 0;
	}
	switch (Type->RegType)
	{
	case REGT_INT:
		return Int;
	case REGT_FLOAT:
		// As the VM converts, so that folds and run time agree and a huge
		// constant does not overflow the conversion.
		return ScriptFloatToInt(Float);
	default:
		return 0;
	}
}

double ExpVal::GetFloat() const
{
	if (Type == nullptr)
	{
		return 0;
	}
	switch (Type->RegType)
	{
	case REGT_INT:
		return Type == BuiltinUInt32 ? double(unsigned(Int)) : double(Int);
	case REGT_FLOAT:
		return Float;
	default:
		return 0;
	}
}

FString ExpVal::GetString() const
{
	if (Type == BuiltinString)
	{
		return String;
	}
	if (Type == BuiltinName)
	{
		return FName(ENamedName(Int)).GetChars();
	}
	return FString();
}

void* ExpVal::GetPointer() const
{
	return Type != nullptr && Type->RegType == REGT_POINTER ? pointer : nullptr;
}

namespace
{

ExpVal MakeValue(PType* type)
{
	ExpVal value;
	value.Type = type;
	return value;
}

}

FxConstant::FxConstant(bool val, const FScriptPosition& pos) : FxConstant(MakeValue(BuiltinBool), pos)
{
	value.Int = val;
}

FxConstant::FxConstant(int val, const FScriptPosition& pos) : FxConstant(MakeValue(BuiltinInt32), pos)
{
	value.Int = val;
}

FxConstant::FxConstant(unsigned val, const FScriptPosition& pos) : FxConstant(MakeValue(BuiltinUInt32), pos)
{
	value.Int = int(val);
}

FxConstant::FxConstant(double val, const FScriptPosition& pos) : FxConstant(MakeValue(BuiltinFloat64), pos)
{
	value.Float = val;
}

FxConstant::FxConstant(FName val, const FScriptPosition& pos) : FxConstant(MakeValue(BuiltinName), pos)
{
	value.Int = val.GetIndex();
}

FxConstant::FxConstant(const FString& val, const FScriptPosition& pos) : FxConstant(MakeValue(BuiltinString), pos)
{
	value.String = val;
}

FxConstant::FxConstant(const char* val, const FScriptPosition& pos) : FxConstant(FString(val), pos)
{
}

FxConstant::FxConstant(PType* type, void* pointer, const FScriptPosition& pos) : FxConstant(MakeValue(type), pos)
{
	value.pointer = pointer;
}

FxConstant::FxConstant(const ExpVal& val, const FScriptPosition& pos) : FxExpression(EFX_Constant, pos), value(val)
{
	ValueType = value.Type;
	isresolved = true;
}

FxExpression* FxConstant::MakeConstant(PSymbol* sym, const FScriptPosition& pos)
{
	if (sym->IsKindOf(RUNTIME_CLASS(PSymbolConstNumeric)))
	{
		auto* csym = static_cast<PSymbolConstNumeric*>(sym);
		PType* type = csym->ValueType;
		// Enumerators and other integer constants all read as int, whatever
		// their declared width or sign.
		if (type != nullptr && (type->Flags & (TYPEF_Int | TYPEF_IntLike)) == TYPEF_Int)
		{
			return new FxConstant(csym->Value, pos);
		}
		if (type != nullptr && type->isFloat())
		{
			return new FxConstant(csym->Float, pos);
		}
		pos.Message(SevError, "Invalid constant '%s'\n", csym->Name.GetChars());
		return nullptr;
	}
	if (sym->IsKindOf(RUNTIME_CLASS(PSymbolConstString)))
	{
		return new FxConstant(static_cast<PSymbolConstString*>(sym)->Str, pos);
	}
	pos.Message(SevError, "'%s' is not a constant\n", sym->Name.GetChars());
	return nullptr;
}

ExpEmit FxConstant::Emit(VMFunctionBuilder* build)
{
	const int regtype = value.Type != nullptr ? int(value.Type->RegType) : int(REGT_NIL);
	unsigned index = 0;
	switch (regtype)
	{
	case REGT_INT:
		index = build->GetConstantInt(value.Int);
		break;
	case REGT_FLOAT:
		index = build->GetConstantFloat(value.Float);
		break;
	case REGT_STRING:
		index = build->GetConstantString(value.GetString());
		break;
	case REGT_POINTER:
		index = build->GetConstantAddress(value.pointer);
		break;
	default:
		ScriptPosition.Message(SevError, "Cannot emit needed constant");
		break;
	}
	return ExpEmit(int(index), regtype, true);
}

//==========================================================================
// Vector and quaternion literals
//==========================================================================

FxVectorValue::FxVectorValue(FxExpression* x, FxExpression* y, FxExpression* z, FxExpression* w,
	const FScriptPosition& sc)
	: FxExpression(EFX_VectorValue, sc), xyzw{x, y, z, w}
{
}

FxVectorValue::~FxVectorValue()
{
	for (FxExpression*& component : xyzw)
	{
		delete component;
		component = nullptr;
	}
}

namespace
{

bool IsVectorType(PType* type)
{
	return type == BuiltinVector2 || type == BuiltinVector3 || type == BuiltinVector4;
}

}

FxExpression* FxVectorValue::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;

	bool fails = false;
	for (FxExpression*& component : xyzw)
	{
		if (component == nullptr)
		{
			continue;
		}
		if (ResolveOperand(component, ctx) && !IsVectorType(component->ValueType))
		{
			component = (new FxFloatCast(component))->Resolve(ctx);
		}
		fails |= component == nullptr;
	}
	if (fails)
	{
		return Fail();
	}

	// Nested literals are spliced in; every component is counted, so a
	// literal that ends up with more than four components is refused with
	// its true size rather than cut short.
	TArray<FxExpression*> components;
	for (FxExpression*& component : xyzw)
	{
		if (component == nullptr)
		{
			continue;
		}
		if (component->ExprType == EFX_VectorValue && IsVectorType(component->ValueType))
		{
			auto* inner = static_cast<FxVectorValue*>(component);
			for (FxExpression*& nested : inner->xyzw)
			{
				if (nested != nullptr)
				{
					components.Push(nested);
					nested = nullptr;
				}
			}
			delete inner;
		}
		else
		{
			components.Push(component);
		}
		component = nullptr;
	}

	int dimension = 0;
	bool valid = true;
	for (FxExpression* component : components)
	{
		if (component->ValueType == BuiltinFloat64)
		{
			dimension++;
		}
		else if (IsVectorType(component->ValueType))
		{
			dimension += component->ValueType->RegCount;
		}
		else
		{
			valid = false;
		}
	}
	if (!valid || dimension < 2 || dimension > 4)
	{
		if (!valid)
		{
			ScriptPosition.Message(SevError, "Not a valid vector");
		}
		else
		{
			ScriptPosition.Message(SevError, "Vector of %d dimensions is not supported", dimension);
		}
		for (FxExpression* component : components)
		{
			delete component;
		}
		return Fail();
	}

	isConst = true;
	for (unsigned i = 0; i < components.Size(); i++)
	{
		xyzw[i] = components[i];
		isConst &= components[i]->isConstant();
	}
	ValueType = dimension == 2 ? static_cast<PType*>(BuiltinVector2)
		: dimension == 3 ? static_cast<PType*>(BuiltinVector3) : static_cast<PType*>(BuiltinVector4);
	return this;
}

ExpEmit FxVectorValue::Emit(VMFunctionBuilder* build)
{
	TArray<ExpEmit> regs;
	for (FxExpression* component : xyzw)
	{
		if (component == nullptr)
		{
			continue;
		}
		ExpEmit emitted = component->Emit(build);
		if (emitted.Konst)
		{
			ExpEmit loaded(build, REGT_FLOAT);
			build->Emit(OP_LKF, loaded.RegNum, emitted.RegNum);
			emitted = loaded;
		}
		regs.Push(emitted);
	}
	const int count = ValueType->RegCount;
	if (regs.Size() == 1)
	{
		regs[0].RegCount = uint8_t(count);
		return regs[0];
	}

	bool consecutive = true;
	for (unsigned i = 0; i + 1 < regs.Size(); i++)
	{
		consecutive &= regs[i].RegNum + regs[i].RegCount == regs[i + 1].RegNum;
	}
	if (consecutive)
	{
		regs[0].RegCount = uint8_t(count);
		return regs[0];
	}

	ExpEmit dest(build, REGT_FLOAT, count);
	static const int moves[] = {OP_MOVF, OP_MOVV2, OP_MOVV3, OP_MOVV4};
	int destpos = 0;
	for (unsigned i = 0; i < regs.Size();)
	{
		int runlength = regs[i].RegCount;
		unsigned next = i + 1;
		while (next < regs.Size() && regs[next - 1].RegNum + regs[next - 1].RegCount == regs[next].RegNum)
		{
			runlength += regs[next].RegCount;
			next++;
		}
		build->Emit(moves[runlength - 1], dest.RegNum + destpos, regs[i].RegNum, 0);
		destpos += runlength;
		i = next;
	}
	for (ExpEmit& reg : regs)
	{
		reg.Free(build);
	}
	return dest;
}

FxExpression* FxQuaternionValue::Resolve(FCompileContext& ctx)
{
	FxExpression* resolved = FxVectorValue::Resolve(ctx);
	if (resolved == nullptr)
	{
		return nullptr;
	}
	if (resolved->ValueType->RegCount != 4)
	{
		ScriptPosition.Message(SevError, "Quat expression requires 4 arguments, got %d instead",
			int(resolved->ValueType->RegCount));
		delete resolved;
		return nullptr;
	}
	resolved->ValueType = BuiltinQuat;
	return resolved;
}

//==========================================================================
// Built-in natives
//==========================================================================

PFunction* FindBuiltinFunction(FName funcname)
{
	PSymbol* sym = RUNTIME_CLASS(DObject)->FindSymbol(funcname, true);
	if (sym != nullptr && sym->IsKindOf(RUNTIME_CLASS(PFunction)))
	{
		return static_cast<PFunction*>(sym);
	}
	return nullptr;
}
