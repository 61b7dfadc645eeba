#pragma once
// State references of game scripts: a jump by a fixed index in the class's
// own state table, and one computed at run time from the current state.

#include "scripting/compiler/expression.h"

class FxStateByIndex : public FxExpression
{
public:
	FxStateByIndex(int index, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;

	int index;
};

class FxRuntimeStateIndex : public FxExpression
{
public:
	explicit FxRuntimeStateIndex(FxExpression* index);
	~FxRuntimeStateIndex() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Index;
	int symlabel = 0;
};

// Installs the game's compiler hooks and its `new`; called before any
// script is parsed.
void SetDoomCompileEnvironment();
