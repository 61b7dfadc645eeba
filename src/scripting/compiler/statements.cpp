#include "scripting/compiler/statements.h"

#include "scripting/compiler/call_emitter.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/variables.h"
#include "scripting/vm/dynamic_array_type.h"

//==========================================================================
// Sequences and blocks
//==========================================================================

void FxSequence::Add(FxExpression* expr)
{
	if (expr != nullptr)
	{
		expr->NeedResult = false;
		Expressions.Push(expr);
	}
}

FxExpression* FxSequence::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	bool fail = false;
	for (FxExpression*& statement : Expressions)
	{
		if (!ResolveOperand(statement, ctx))
		{
			fail = true;
		}
		else if (statement->ValueType == BuiltinError)
		{
			ScriptPosition.Message(SevError, "Invalid statement");
			fail = true;
		}
	}
	if (fail)
	{
		return Fail();
	}
	return this;
}

ExpEmit FxSequence::Emit(VMFunctionBuilder* build)
{
	for (FxExpression* statement : Expressions)
	{
		statement->EmitStatement(build);
	}
	return ExpEmit();
}

bool FxSequence::CheckReturn()
{
	return Expressions.Size() > 0 && Expressions.Last()->CheckReturn();
}

VMFunction* FxSequence::GetDirectFunction(PFunction* func, const VersionInfo& ver)
{
	return Expressions.Size() == 1 ? Expressions[0]->GetDirectFunction(func, ver) : nullptr;
}

FxExpression* FxCompoundStatement::Resolve(FCompileContext& ctx)
{
	FxCompoundStatement* outer = ctx.Block;
	Outer = outer;
	ctx.Block = this;
	FxExpression* resolved = FxSequence::Resolve(ctx);
	ctx.Block = outer;
	return resolved;
}

ExpEmit FxCompoundStatement::Emit(VMFunctionBuilder* build)
{
	ExpEmit result = FxSequence::Emit(build);
	for (FxLocalVariableDeclaration* local : LocalVars)
	{
		local->Release(build);
	}
	return result;
}

FxLocalVariableDeclaration* FxCompoundStatement::FindLocalVariable(FName name, FCompileContext& ctx)
{
	for (FxCompoundStatement* block = this; block != nullptr; block = block->Outer)
	{
		for (FxLocalVariableDeclaration* local : block->LocalVars)
		{
			if (local->Name == name)
			{
				return local;
			}
		}
	}
	for (FxLocalVariableDeclaration* parameter : ctx.FunctionArgs)
	{
		if (parameter->Name == name)
		{
			return parameter;
		}
	}
	return nullptr;
}

//==========================================================================
// Local variables
//==========================================================================

FxLocalVariableDeclaration::FxLocalVariableDeclaration(PType* type, FName name, FxExpression* initval, int varflags,
	const FScriptPosition& pos)
	: FxLocalVariableDeclaration(EFX_LocalVariableDeclaration, type, name, initval, varflags, pos)
{
}

FxLocalVariableDeclaration::FxLocalVariableDeclaration(EFxType kind, PType* type, FName name, FxExpression* initval,
	int varflags, const FScriptPosition& pos)
	: FxExpression(kind, pos), Name(name), Init(initval), VarFlags(varflags)
{
	if (type->LocalType != nullptr && type->LocalType != type)
	{
		ScriptPosition.Message(SevWarning, "Type '%s' not allowed in local variables, changing to '%s'",
			type->DescriptiveName(), type->LocalType->DescriptiveName());
		type = type->LocalType;
	}
	ValueType = type;
	RegCount = type->RegCount;
}

FxLocalVariableDeclaration::~FxLocalVariableDeclaration()
{
	delete Init;
	delete clearExpr;
}

// Locals in memory share one frame block per call; the limit keeps a
// runaway struct or array from exhausting the VM stack.
static constexpr unsigned MaxLocalStackBytes = 524288;

static VMScriptFunction* FunctionBeingCompiled(FCompileContext& ctx)
{
	if (ctx.Function == nullptr || ctx.Function->Variants.Size() == 0)
	{
		return nullptr;
	}
	VMFunction* implementation = ctx.Function->Variants[0].Implementation;
	if (implementation == nullptr || (implementation->VarFlags & VARF_Native))
	{
		return nullptr;
	}
	return static_cast<VMScriptFunction*>(implementation);
}

FxExpression* FxLocalVariableDeclaration::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (ctx.Block == nullptr)
	{
		ScriptPosition.Message(SevError, "Variable declaration outside compound statement");
		return Fail();
	}
	if (ValueType->RegType == REGT_NIL && ValueType != BuiltinAuto)
	{
		VMScriptFunction* function = FunctionBeingCompiled(ctx);
		const char* functionName = ctx.Function != nullptr ? ctx.Function->Name.GetChars() : "";
		if (function == nullptr || ValueType->Size + unsigned(function->ExtraSpace) > MaxLocalStackBytes)
		{
			ScriptPosition.Message(SevError, "%s exceeds max. allowed size of 512kb for local variables at variable %s",
				functionName, Name.GetChars());
			return Fail();
		}
		StackOffset = int(function->AllocExtraStack(ValueType));
		if (Init != nullptr)
		{
			ScriptPosition.Message(SevError, "Cannot initialize non-scalar variable %s here", Name.GetChars());
			return Fail();
		}
	}
	else if (ValueType == BuiltinAuto)
	{
		if (Init == nullptr)
		{
			ScriptPosition.Message(SevError, "Automatic type deduction requires an initializer for variable %s",
				Name.GetChars());
			return Fail();
		}
		if (!ResolveOperand(Init, ctx))
		{
			return Fail();
		}
		if (Init->ValueType == BuiltinRawFunction && Init->isConstant())
		{
			Init = FxTypeCast::convertRawFunctionToFunctionPointer(Init, ScriptPosition);
			if (Init == nullptr)
			{
				return Fail();
			}
		}
		ValueType = Init->ValueType;
		if (ValueType->RegType == REGT_NIL)
		{
			if (ValueType->TypeTableKind != NAME_Struct)
			{
				ScriptPosition.Message(SevError, "Cannot initialize non-scalar variable %s here", Name.GetChars());
				return Fail();
			}
			bool writable = true;
			if (!Init->RequestAddress(ctx, &writable) || ctx.Version < MakeVersion(4, 12))
			{
				writable = true;
			}
			ValueType = NewPointer(ValueType, !writable);
			Init = new FxTypeCast(Init, ValueType, false);
			if (!ResolveOperand(Init, ctx))
			{
				return Fail();
			}
		}
		if (ValueType->isIntCompatible() && ValueType->isScalar() && ValueType->Align < 4 && !ValueType->isPointer())
		{
			ValueType = BuiltinInt32;
		}
		else if (ValueType->isFloat() && ValueType->Align <= 7)
		{
			ValueType = BuiltinFloat64;
		}
		RegCount = ValueType->RegCount;
	}
	else if (Init != nullptr)
	{
		Init = new FxTypeCast(Init, ValueType, false);
		if (!ResolveOperand(Init, ctx))
		{
			return Fail();
		}
	}
	if (Name != NAME_None)
	{
		for (FxLocalVariableDeclaration* local : ctx.Block->LocalVars)
		{
			if (local->Name == Name)
			{
				ScriptPosition.Message(SevError, "Local variable %s already defined", Name.GetChars());
				local->ScriptPosition.Message(SevError, "Original definition is here ");
				return Fail();
			}
		}
	}
	if (ValueType->TypeTableKind == NAME_DynArray)
	{
		TDeletingArray<FxExpression*> noArgs;
		clearExpr = new FxMemberFunctionCall(new FxStackVariable(ValueType, StackOffset, ScriptPosition), FName("Clear"),
			std::move(noArgs), ScriptPosition);
		if (!ResolveOperand(clearExpr, ctx))
		{
			return Fail();
		}
	}
	ctx.Block->LocalVars.Push(this);
	return this;
}

static PStruct* StructOf(PType* type)
{
	return type->TypeTableKind == NAME_Struct ? static_cast<PStruct*>(type) : nullptr;
}

// Calls function with the address of the frame-held value at offset.
static void CallWithFrameAddress(VMFunctionBuilder* build, VMFunction* function, int offset)
{
	ExpEmit address(build, REGT_POINTER);
	build->Emit(OP_ADDA_RK, address.RegNum, build->FramePointer.RegNum, int(build->GetConstantInt(offset)));
	FunctionCallEmitter call(function);
	call.AddParameter(address, false);
	call.EmitCall(build);
}

void FxLocalVariableDeclaration::EmitDestructor(VMFunctionBuilder* build)
{
	CallWithFrameAddress(build, StructOf(ValueType)->Destructor, StackOffset);
}

ExpEmit FxLocalVariableDeclaration::Emit(VMFunctionBuilder* build)
{
	if (ValueType->RegType == REGT_NIL)
	{
		if (clearExpr != nullptr)
		{
			clearExpr->EmitStatement(build);
		}
		if (PStruct* structType = StructOf(ValueType))
		{
			if (structType->Constructor != nullptr)
			{
				CallWithFrameAddress(build, structType->Constructor, StackOffset);
			}
			if (structType->Destructor != nullptr)
			{
				build->ConstructedStructs.Push(this);
			}
		}
		return ExpEmit();
	}
	if (Init != nullptr)
	{
		ExpEmit emitval = Init->Emit(build);
		if (emitval.RegType > REGT_POINTER)
		{
			ScriptPosition.Message(SevError, "Attempted to assign a non-value");
			return ExpEmit();
		}
		if (emitval.Konst)
		{
			ExpEmit local(build, emitval.RegType);
			build->Emit(OP_LK + emitval.RegType, local.RegNum, emitval.RegNum);
			RegNum = local.RegNum;
		}
		else if (emitval.Fixed)
		{
			ExpEmit local(build, emitval.RegType, emitval.RegCount);
			build->Emit(ValueType->MoveOp, local.RegNum, emitval.RegNum, 0);
			RegNum = local.RegNum;
		}
		else
		{
			RegNum = emitval.RegNum;
		}
		return ExpEmit();
	}
	if (RegNum != -1)
	{
		return ExpEmit();
	}
	const bool isOut = (VarFlags & VARF_Out) != 0;
	const int kind = isOut ? int(REGT_POINTER) : int(ValueType->RegType);
	const int count = isOut ? 1 : RegCount;
	const int usedBefore = build->Registers[kind].GetMostUsed();
	RegNum = ExpEmit(build, kind, count).RegNum;

	// A register handed out before may still hold a value of an earlier,
	// already closed block.
	bool cleared = false;
	for (int reg = RegNum; reg < RegNum + count && reg < usedBefore; reg++)
	{
		cleared = true;
		switch (kind)
		{
		case REGT_INT:
			build->Emit(OP_LI, reg, 0);
			break;
		case REGT_FLOAT:
			build->Emit(OP_LKF, reg, int(build->GetConstantFloat(0)));
			break;
		case REGT_STRING:
			build->Emit(OP_LKS, reg, int(build->GetConstantString(FString())));
			break;
		default:
			build->Emit(OP_LKP, reg, int(build->GetConstantAddress(nullptr)));
			break;
		}
	}
	if (cleared)
	{
		ScriptPosition.Message(SevDebugMessage, "Implicit initialization of variable %s", Name.GetChars());
	}
	return ExpEmit();
}

void FxLocalVariableDeclaration::Release(VMFunctionBuilder* build)
{
	PStruct* structType = StructOf(ValueType);
	if (structType != nullptr && structType->Destructor != nullptr && StackOffset >= 0)
	{
		EmitDestructor(build);
		for (unsigned i = build->ConstructedStructs.Size(); i-- > 0;)
		{
			if (build->ConstructedStructs[i] == this)
			{
				build->ConstructedStructs.Delete(i);
				break;
			}
		}
	}
	if (RegNum == -1 || ValueType->RegType == REGT_NIL)
	{
		return;
	}
	const bool isOut = (VarFlags & VARF_Out) != 0;
	build->Registers[isOut ? int(REGT_POINTER) : int(ValueType->RegType)].Return(RegNum, isOut ? 1 : RegCount);
}

//==========================================================================
// Local arrays from a list of values
//==========================================================================

FxLocalArrayDeclaration::FxLocalArrayDeclaration(PType* type, FName name, TDeletingArray<FxExpression*>& args,
	int varflags, const FScriptPosition& pos)
	: FxLocalVariableDeclaration(EFX_LocalArrayDeclaration, type, name, nullptr, varflags, pos), values(std::move(args))
{
	args.Clear();
}

FxExpression* FxLocalArrayDeclaration::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	if (FxLocalVariableDeclaration::Resolve(ctx) == nullptr)
	{
		return nullptr;
	}
	const bool dynamic = ValueType->TypeTableKind == NAME_DynArray;
	PType* elementType =
		dynamic ? static_cast<PDynArray*>(ValueType)->Element : static_cast<PArray*>(ValueType)->Element;
	if (!dynamic && values.Size() > static_cast<PArray*>(ValueType)->Count)
	{
		ScriptPosition.Message(SevError, "Initializer contains more elements than the array can contain");
		return Fail();
	}
	for (FxExpression*& value : values)
	{
		if (value == nullptr)
		{
			return Fail();
		}
		value = new FxTypeCast(value, elementType, false);
		if (!ResolveOperand(value, ctx))
		{
			return Fail();
		}
		if (dynamic)
		{
			TDeletingArray<FxExpression*> args;
			args.Push(value);
			value = new FxMemberFunctionCall(new FxStackVariable(ValueType, StackOffset, ScriptPosition), NAME_Push,
				std::move(args), ScriptPosition);
			if (!ResolveOperand(value, ctx))
			{
				return Fail();
			}
		}
	}
	return this;
}

ExpEmit FxLocalArrayDeclaration::Emit(VMFunctionBuilder* build)
{
	if (ValueType->TypeTableKind == NAME_DynArray)
	{
		FxLocalVariableDeclaration::Emit(build);
		for (FxExpression* push : values)
		{
			ExpEmit result = push->Emit(build);
			result.Free(build);
		}
		return ExpEmit();
	}
	if (values.Size() == 0)
	{
		return ExpEmit();
	}
	auto* arrayType = static_cast<PArray*>(ValueType);
	ExpEmit pointer(build, REGT_POINTER);
	build->Emit(OP_ADDA_RK, pointer.RegNum, build->FramePointer.RegNum, int(build->GetConstantInt(StackOffset)));
	const int stride = int(build->GetConstantInt(int(arrayType->Element->Size)));
	const int zero = int(build->GetConstantInt(0));
	for (FxExpression* value : values)
	{
		ExpEmit emitted = value->Emit(build);
		if (emitted.RegType > REGT_POINTER)
		{
			ScriptPosition.Message(SevError, "Attempted to assign a non-value");
			break;
		}
		ExpEmit stored = emitted;
		if (emitted.Konst)
		{
			stored = ExpEmit(build, emitted.RegType);
			build->Emit(OP_LK + emitted.RegType, stored.RegNum, emitted.RegNum);
		}
		build->Emit(arrayType->Element->StoreOp, pointer.RegNum, stored.RegNum, zero);
		stored.Free(build);
		if (stored.RegNum != emitted.RegNum || stored.RegType != emitted.RegType)
		{
			emitted.Free(build);
		}
		build->Emit(OP_ADDA_RK, pointer.RegNum, pointer.RegNum, stride);
	}
	pointer.Free(build);
	return ExpEmit();
}

//==========================================================================
// Return
//==========================================================================

FxReturnStatement::FxReturnStatement(FxExpression* value, const FScriptPosition& pos)
	: FxExpression(EFX_ReturnStatement, pos)
{
	if (value != nullptr)
	{
		Args.Push(value);
	}
	ValueType = BuiltinVoid;
}

FxReturnStatement::FxReturnStatement(TDeletingArray<FxExpression*>& values, const FScriptPosition& pos)
	: FxExpression(EFX_ReturnStatement, pos), Args(std::move(values))
{
	values.Clear();
	ValueType = BuiltinVoid;
}

FxExpression* FxReturnStatement::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	bool fail = false;
	for (FxExpression*& value : Args)
	{
		if (value == nullptr || !ResolveOperand(value, ctx))
		{
			fail = true;
		}
	}
	if (fail)
	{
		return Fail();
	}

	const unsigned given = Args.Size();
	if (ctx.ReturnProto != nullptr)
	{
		const unsigned expected = ctx.ReturnProto->ResultTypes.Size();
		int severity = -1;
		if (expected == 0 && given == 1)
		{
			severity = ctx.Version >= MakeVersion(3, 7) ? SevError : SevWarning;
		}
		else if (given > expected)
		{
			severity = SevError;
		}
		else if (given < expected)
		{
			severity = ctx.Version >= MakeVersion(4, 12) ? SevError : SevWarning;
		}
		if (severity >= 0)
		{
			ScriptPosition.Message(severity, "Incorrect number of return values. Got %u, but expected %u", given,
				expected);
			if (severity == SevError)
			{
				return Fail();
			}
			DiscardValue = expected == 0;
		}
	}

	if (given == 0 || DiscardValue)
	{
		TArray<PType*> none;
		ctx.CheckReturn(NewPrototype(none, none), ScriptPosition);
		return this;
	}
	if (given == 1)
	{
		if (ctx.ReturnProto != nullptr && ctx.ReturnProto->ResultTypes.Size() > 0 && ctx.Function != nullptr &&
			ctx.Function->Name != NAME_None && Args[0]->ValueType != ctx.ReturnProto->ResultTypes[0])
		{
			Args[0] = new FxTypeCast(Args[0], ctx.ReturnProto->ResultTypes[0], false);
			if (!ResolveOperand(Args[0], ctx))
			{
				return Fail();
			}
		}
		ctx.CheckReturn(Args[0]->ReturnProto(), ScriptPosition);
		return this;
	}
	if (ctx.ReturnProto == nullptr)
	{
		// The first return of a function without a declared prototype
		// decides it, whatever the number of values.
		TArray<PType*> results;
		TArray<PType*> none;
		for (FxExpression* value : Args)
		{
			results.Push(value->ValueType);
		}
		ctx.CheckReturn(NewPrototype(results, none), ScriptPosition);
		return this;
	}
	for (unsigned i = 0; i < given && i < ctx.ReturnProto->ResultTypes.Size(); i++)
	{
		PType* expectedType = ctx.ReturnProto->ResultTypes[i];
		if (Args[i]->ValueType != expectedType)
		{
			Args[i] = new FxTypeCast(Args[i], expectedType, false);
			if (!ResolveOperand(Args[i], ctx))
			{
				fail = true;
			}
		}
	}
	if (fail)
	{
		return Fail();
	}
	return this;
}

static int ReturnOperandType(FxExpression* value, ExpEmit result)
{
	return value->ValueType == BuiltinVoid ? int(REGT_NIL) : EncodeRegType(result);
}

ExpEmit FxReturnStatement::Emit(VMFunctionBuilder* build)
{
	ExpEmit result;
	result.Final = true;
	const bool hasValues = Args.Size() > 0 && !DiscardValue;
	TArray<ExpEmit> values;
	if (build->ConstructedStructs.Size() > 0)
	{
		// The values may read the structs: they are computed before any
		// destructor runs.
		if (hasValues)
		{
			for (FxExpression* value : Args)
			{
				values.Push(value->Emit(build));
			}
		}
		else if (DiscardValue)
		{
			Args[0]->EmitStatement(build);
		}
		for (unsigned i = build->ConstructedStructs.Size(); i-- > 0;)
		{
			build->ConstructedStructs[i]->EmitDestructor(build);
		}
	}
	else if (DiscardValue)
	{
		Args[0]->EmitStatement(build);
	}
	if (!hasValues)
	{
		build->Emit(OP_RET, RET_FINAL, REGT_NIL, 0);
		return result;
	}
	const bool emitted = values.Size() > 0;
	if (Args.Size() == 1)
	{
		ExpEmit value = emitted ? values[0] : Args[0]->Emit(build);
		if (!value.Final)
		{
			if (Args[0]->ValueType == BuiltinVoid)
			{
				build->Emit(OP_RET, RET_FINAL, REGT_NIL, 0);
			}
			else
			{
				build->Emit(OP_RET, RET_FINAL, EncodeRegType(value), value.RegNum);
			}
		}
		return result;
	}
	for (unsigned i = 0; i < Args.Size(); i++)
	{
		ExpEmit value = emitted ? values[i] : Args[i]->Emit(build);
		const int index = int(i) | (i + 1 == Args.Size() ? RET_FINAL : 0);
		build->Emit(OP_RET, index, ReturnOperandType(Args[i], value), value.RegNum);
		value.Free(build);
	}
	return result;
}

VMFunction* FxReturnStatement::GetDirectFunction(PFunction* func, const VersionInfo& ver)
{
	return Args.Size() == 1 ? Args[0]->GetDirectFunction(func, ver) : nullptr;
}

//==========================================================================
// Constant local arrays
//==========================================================================

FxStaticArray::FxStaticArray(PType* elementType, FName name, TDeletingArray<FxExpression*>& args,
	const FScriptPosition& pos)
	: FxLocalVariableDeclaration(EFX_StaticArray, NewArray(elementType, args.Size()), name, nullptr,
		  VARF_Static | VARF_ReadOnly, pos),
	  ElementType(elementType), values(std::move(args))
{
	args.Clear();
}

FxExpression* FxStaticArray::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	if (ctx.Block == nullptr)
	{
		ScriptPosition.Message(SevError, "Variable declaration outside compound statement");
		return Fail();
	}
	bool fail = false;
	for (FxExpression*& value : values)
	{
		value = new FxTypeCast(value, ElementType, false);
		if (!ResolveOperand(value, ctx))
		{
			fail = true;
			continue;
		}
		if (!value->isConstant())
		{
			ScriptPosition.Message(SevError, "Initializer must be constant");
			fail = true;
		}
	}
	if (ElementType->RegType > REGT_POINTER || ElementType->RegCount != 1)
	{
		ScriptPosition.Message(SevError, "Invalid type for constant array");
		fail = true;
	}
	if (fail)
	{
		return Fail();
	}
	ctx.Block->LocalVars.Push(this);
	return this;
}

ExpEmit FxStaticArray::Emit(VMFunctionBuilder* build)
{
	const unsigned count = values.Size();
	if (count == 0)
	{
		return ExpEmit();
	}
	switch (ElementType->RegType)
	{
	case REGT_INT:
	{
		TArray<int> ints;
		for (FxExpression* value : values)
		{
			const ExpVal& constant = static_cast<FxConstant*>(value)->GetValue();
			ints.Push(constant.Type != nullptr && constant.Type->RegType <= REGT_FLOAT ? constant.GetInt() : 0);
		}
		StackOffset = int(build->AllocConstantsInt(count, &ints[0]));
		break;
	}
	case REGT_FLOAT:
	{
		TArray<double> floats;
		for (FxExpression* value : values)
		{
			const ExpVal& constant = static_cast<FxConstant*>(value)->GetValue();
			floats.Push(constant.Type != nullptr && constant.Type->RegType <= REGT_FLOAT ? constant.GetFloat() : 0);
		}
		StackOffset = int(build->AllocConstantsFloat(count, &floats[0]));
		break;
	}
	case REGT_STRING:
	{
		TArray<FString> strings;
		for (FxExpression* value : values)
		{
			const ExpVal& constant = static_cast<FxConstant*>(value)->GetValue();
			if (constant.Type == BuiltinName)
			{
				strings.Push(FName(ENamedName(constant.Int)).GetChars());
			}
			else if (constant.Type == BuiltinString)
			{
				strings.Push(constant.String);
			}
			else
			{
				strings.Push(FString());
			}
		}
		StackOffset = int(build->AllocConstantsString(count, &strings[0]));
		break;
	}
	default:
	{
		TArray<void*> pointers;
		for (FxExpression* value : values)
		{
			const ExpVal& constant = static_cast<FxConstant*>(value)->GetValue();
			pointers.Push(constant.Type != nullptr && constant.Type->RegType == REGT_POINTER ? constant.pointer : nullptr);
		}
		StackOffset = int(build->AllocConstantsAddress(count, &pointers[0]));
		break;
	}
	}
	return ExpEmit();
}
