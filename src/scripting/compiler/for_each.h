#pragma once
// For-each loops: each rewrites itself while resolving into a block of
// ordinary declarations and loops.

#include "scripting/compiler/control_flow.h"

class FxForEachLoop : public FxLoopStatement
{
public:
	// Four separate copies of the iterated expression: each use in the
	// rewrite needs a tree of its own.
	FxForEachLoop(FName vn, FxExpression* arrayvar, FxExpression* arrayvar2, FxExpression* arrayvar3,
		FxExpression* arrayvar4, FxExpression* code, const FScriptPosition& pos);
	~FxForEachLoop() override;

	FName loopVarName;
	FxExpression* Array;
	FxExpression* Array2;
	FxExpression* Array3;
	FxExpression* Array4;
	FxExpression* Code;

protected:
	FxExpression* DoResolve(FCompileContext& ctx) override;
};
