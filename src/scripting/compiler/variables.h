#pragma once
// Storage nodes: reads and writes of local variables and parameters.

#include "scripting/compiler/expression.h"

class FxLocalVariableDeclaration;

// A local variable or parameter held in registers: it emits the
// declaration's own registers, fixed so that no consumer frees them, and
// marked as an assignment target once its address was asked for.
class FxLocalVariable : public FxExpression
{
public:
	FxLocalVariable(FxLocalVariableDeclaration* var, const FScriptPosition& sc);

	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxLocalVariableDeclaration* Variable;
	bool AddressRequested = false;
	int RegOffset = 0;
};
