#include "scripting/compiler/variables.h"

#include "filesystem/filesystem.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/statements.h"

FxLocalVariable::FxLocalVariable(FxLocalVariableDeclaration* var, const FScriptPosition& sc)
	: FxExpression(EFX_LocalVariable, sc), Variable(var)
{
	ValueType = var->ValueType;
}

FxExpression* FxLocalVariable::Resolve(FCompileContext&)
{
	isresolved = true;
	return this;
}

bool FxLocalVariable::RequestAddress(FCompileContext& ctx, bool* writable)
{
	AddressRequested = true;
	if (writable != nullptr)
	{
		// Internal variables may be written only by the engine's own archive.
		*writable = !(Variable->VarFlags & VARF_ReadOnly) ||
			((Variable->VarFlags & VARF_InternalAccess) && fileSystem.GetFileContainer(ctx.Lump) == 0);
	}
	return true;
}

ExpEmit FxLocalVariable::Emit(VMFunctionBuilder*)
{
	ExpEmit emit(Variable->RegNum + RegOffset, Variable->ValueType->RegType, false, true);
	emit.RegCount = ValueType->RegCount;
	emit.Target = AddressRequested;
	return emit;
}
