#pragma once
// Assignment of a call's several results: to existing variables, and to
// new locals declared from the called function's result types.

#include "utility/tarray.h"
#include "scripting/compiler/expression.h"

class FxCompoundStatement;
class FxVMFunctionCall;

class FxMultiAssign : public FxExpression
{
public:
	// The destinations are taken out of the caller's list.
	FxMultiAssign(TDeletingArray<FxExpression*>& base, FxExpression* right, const FScriptPosition& pos);
	~FxMultiAssign() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	TDeletingArray<FxExpression*> Base;
	FxExpression* Right;
	FxCompoundStatement* LocalVarContainer;
};

class FxMultiAssignDecl : public FxExpression
{
public:
	// The name nodes (identifiers) are taken out of the caller's list.
	FxMultiAssignDecl(TDeletingArray<FxExpression*>& base, FxExpression* right, const FScriptPosition& pos);
	~FxMultiAssignDecl() override;

	FxExpression* Resolve(FCompileContext& ctx) override;

	TDeletingArray<FxExpression*> Base;
	FxExpression* Right;
};
