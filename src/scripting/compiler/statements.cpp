#include "scripting/compiler/statements.h"

#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/general_casts.h"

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
		statement = statement->Resolve(ctx);
		if (statement == nullptr)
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
	if (Init != nullptr)
	{
		if (!ResolveOperand(Init, ctx))
		{
			return Fail();
		}
		if (ValueType->RegType == REGT_NIL)
		{
			ScriptPosition.Message(SevError, "Cannot initialize non-scalar variable %s here", Name.GetChars());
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
	ctx.Block->LocalVars.Push(this);
	return this;
}

ExpEmit FxLocalVariableDeclaration::Emit(VMFunctionBuilder* build)
{
	if (ValueType->RegType == REGT_NIL)
	{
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
	if (RegNum == -1 || ValueType->RegType == REGT_NIL)
	{
		return;
	}
	const bool isOut = (VarFlags & VARF_Out) != 0;
	build->Registers[isOut ? int(REGT_POINTER) : int(ValueType->RegType)].Return(RegNum, isOut ? 1 : RegCount);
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

FxExpression* FxReturnStatement::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	for (FxExpression*& value : Args)
	{
		if (!ResolveOperand(value, ctx))
		{
			return Fail();
		}
	}
	if (Args.Size() == 0)
	{
		TArray<PType*> none;
		ctx.CheckReturn(NewPrototype(none, none), ScriptPosition);
	}
	else
	{
		ctx.CheckReturn(Args[0]->ReturnProto(), ScriptPosition);
	}
	return this;
}

ExpEmit FxReturnStatement::Emit(VMFunctionBuilder* build)
{
	if (Args.Size() == 0)
	{
		build->Emit(OP_RET, RET_FINAL, REGT_NIL, 0);
	}
	else
	{
		ExpEmit value = Args[0]->Emit(build);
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
	}
	ExpEmit result;
	result.Final = true;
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
