#include "scripting/compiler/multi_assignment.h"

#include "scripting/compiler/assignment.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_builder.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/variables.h"

// Resolves the right side and checks it against the destination count;
// null (with the right side gone) on failure.
static FxVMFunctionCall* ResolveMultiCall(FxExpression*& right, unsigned count, FCompileContext& ctx,
	const FScriptPosition& pos)
{
	if (!FxExpression::ResolveOperand(right, ctx))
	{
		return nullptr;
	}
	if (right->ExprType != EFX_VMFunctionCall)
	{
		right->ScriptPosition.Message(SevError, "Function call expected on right side of multi-assigment");
		return nullptr;
	}
	auto* call = static_cast<FxVMFunctionCall*>(right);
	const char* name = call->Function->Name.GetChars();
	if (count == 1)
	{
		right->ScriptPosition.Message(SevError, "Multi-assignment with only one element in function %s", name);
		return nullptr;
	}
	PPrototype* proto = call->Function->Variants[0].Prototype;
	if (proto == nullptr || proto->ResultTypes.Size() < count)
	{
		right->ScriptPosition.Message(SevError, "Insufficient returns in function %s", name);
		return nullptr;
	}
	return call;
}

FxMultiAssign::FxMultiAssign(TDeletingArray<FxExpression*>& base, FxExpression* right, const FScriptPosition& pos)
	: FxExpression(EFX_MultiAssign, pos), Base(std::move(base)), Right(right),
	  LocalVarContainer(new FxCompoundStatement(pos))
{
	base.Clear();
}

FxMultiAssign::~FxMultiAssign()
{
	delete Right;
	delete LocalVarContainer;
}

FxExpression* FxMultiAssign::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	FxVMFunctionCall* call = ResolveMultiCall(Right, Base.Size(), ctx, ScriptPosition);
	if (call == nullptr)
	{
		return Fail();
	}
	const TArray<PType*>& results = call->Function->Variants[0].Prototype->ResultTypes;
	for (unsigned i = 0; i < Base.Size(); i++)
	{
		auto* local = new FxLocalVariableDeclaration(results[i], NAME_None, nullptr, 0, ScriptPosition);
		LocalVarContainer->Add(local);
		if (!ResolveOperand(Base[i], ctx))
		{
			return Fail();
		}
		FxExpression* value = new FxTypeCast(new FxLocalVariable(local, ScriptPosition), Base[i]->ValueType, false);
		auto* assign = new FxAssign(Base[i], value);
		Base[i] = nullptr;
		LocalVarContainer->Add(assign);
	}
	FxExpression* container = LocalVarContainer->Resolve(ctx);
	if (container == nullptr)
	{
		LocalVarContainer = nullptr;
		return Fail();
	}
	call->AssignCount = int(Base.Size());
	ValueType = BuiltinVoid;
	return this;
}

ExpEmit FxMultiAssign::Emit(VMFunctionBuilder* build)
{
	auto* call = static_cast<FxVMFunctionCall*>(Right);
	call->Emit(build);
	for (unsigned i = 0; i < Base.Size() && i < call->ReturnRegs.Size(); i++)
	{
		LocalVarContainer->LocalVars[i]->SetReg(call->ReturnRegs[i]);
	}
	call->ReturnRegs.Clear();
	LocalVarContainer->Emit(build);
	return ExpEmit();
}

FxMultiAssignDecl::FxMultiAssignDecl(TDeletingArray<FxExpression*>& base, FxExpression* right,
	const FScriptPosition& pos)
	: FxExpression(EFX_MultiAssignDecl, pos), Base(std::move(base)), Right(right)
{
	base.Clear();
}

FxMultiAssignDecl::~FxMultiAssignDecl()
{
	delete Right;
}

FxExpression* FxMultiAssignDecl::Resolve(FCompileContext& ctx)
{
	if (isresolved)
	{
		return this;
	}
	isresolved = true;
	FxVMFunctionCall* call = ResolveMultiCall(Right, Base.Size(), ctx, ScriptPosition);
	if (call == nullptr)
	{
		return Fail();
	}
	const TArray<PType*>& results = call->Function->Variants[0].Prototype->ResultTypes;
	auto* sequence = new FxSequence(ScriptPosition);
	TDeletingArray<FxExpression*> destinations;
	for (unsigned i = 0; i < Base.Size(); i++)
	{
		const FName name = static_cast<FxIdentifier*>(Base[i])->Identifier;
		sequence->Add(new FxLocalVariableDeclaration(results[i], name, nullptr, 0, ScriptPosition));
		destinations.Push(Base[i]);
		Base[i] = nullptr;
	}
	sequence->Add(new FxMultiAssign(destinations, Right, ScriptPosition));
	Right = nullptr;
	return ReplaceWith(sequence, ctx);
}
