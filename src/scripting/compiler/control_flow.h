#pragma once
// Control statements: if, switch with its case labels, the three loops and
// the break and continue jumps that leave them.

#include "utility/tarray.h"
#include "scripting/compiler/expression.h"

class FxJumpStatement;

class FxIfStatement : public FxExpression
{
public:
	FxIfStatement(FxExpression* cond, FxExpression* true_part, FxExpression* false_part, const FScriptPosition& pos);
	~FxIfStatement() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	bool CheckReturn() override;

	FxExpression* Condition;
	FxExpression* WhenTrue;
	FxExpression* WhenFalse;
};

class FxCaseStatement : public FxExpression
{
public:
	// A null label is the default label.
	FxCaseStatement(FxExpression* label, const FScriptPosition& pos);
	~FxCaseStatement() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder*) override { return ExpEmit(); }

	FxExpression* Condition;
	int CaseValue = 0;
};

class FxSwitchStatement : public FxExpression
{
public:
	struct CaseAddr
	{
		int casevalue;
		size_t jumpaddress;
	};

	// The statements are taken out of the caller's list.
	FxSwitchStatement(FxExpression* cond, TDeletingArray<FxExpression*>& content, const FScriptPosition& pos);
	~FxSwitchStatement() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	bool CheckReturn() override;

	FxExpression* Condition;
	TDeletingArray<FxExpression*> Content;
	TArray<CaseAddr> CaseJumps;
	TArray<FxJumpStatement*> Breaks;

private:
	FxExpression* Fold(FCompileContext& ctx);
};

class FxLoopStatement : public FxExpression
{
public:
	FxExpression* Resolve(FCompileContext& ctx) override;
	// Breaks go to loopend, continues to loopstart.
	void Backpatch(VMFunctionBuilder* build, size_t loopstart, size_t loopend);

	TArray<FxJumpStatement*> JumpAddresses;

protected:
	FxLoopStatement(EFxType type, const FScriptPosition& pos);
	virtual FxExpression* DoResolve(FCompileContext& ctx) = 0;
	// The condition converted to bool in place; false when it failed.
	static bool ToBool(FxExpression*& cond, FCompileContext& ctx);
};

class FxWhileLoop : public FxLoopStatement
{
public:
	FxWhileLoop(FxExpression* condition, FxExpression* code, const FScriptPosition& pos);
	~FxWhileLoop() override;

	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Condition;
	FxExpression* Code;

protected:
	FxExpression* DoResolve(FCompileContext& ctx) override;
};

class FxDoWhileLoop : public FxLoopStatement
{
public:
	FxDoWhileLoop(FxExpression* condition, FxExpression* code, const FScriptPosition& pos);
	~FxDoWhileLoop() override;

	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Condition;
	FxExpression* Code;

protected:
	FxExpression* DoResolve(FCompileContext& ctx) override;
};

class FxForLoop : public FxLoopStatement
{
public:
	FxForLoop(FxExpression* init, FxExpression* condition, FxExpression* iteration, FxExpression* code,
		const FScriptPosition& pos);
	~FxForLoop() override;

	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Init;
	FxExpression* Condition;
	FxExpression* Iteration;
	FxExpression* Code;

protected:
	FxExpression* DoResolve(FCompileContext& ctx) override;
};

// break or continue (the scanner's token code).
class FxJumpStatement : public FxExpression
{
public:
	FxJumpStatement(int token, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	int Token;
	size_t Address = 0;
};

// Whether a resolved constant condition counts as true.
bool IsTrueConstant(FxExpression* cond);
