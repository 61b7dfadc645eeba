#pragma once
// Short-circuit '&&' and '||', the conditional '?:', the run-time type test
// `is` and the checked down-cast of an object to a class.

#include "scripting/compiler/expression.h"

class PClass;

class FxBinaryLogical : public FxExpression
{
public:
	// op is TK_AndAnd or TK_OrOr.
	FxBinaryLogical(int op, FxExpression* left, FxExpression* right);
	~FxBinaryLogical() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	// Gathers the operands of a chain of one operator into one list.
	void Flatten();

	int Operator;
	FxExpression* left;
	FxExpression* right;
	TDeletingArray<FxExpression*> list;
};

class FxConditional : public FxExpression
{
public:
	FxConditional(FxExpression* condition, FxExpression* truex, FxExpression* falsex);
	~FxConditional() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* condition;
	FxExpression* truex;
	FxExpression* falsex;
};

class FxTypeCheck : public FxExpression
{
public:
	FxTypeCheck(FxExpression* left, FxExpression* right);
	~FxTypeCheck() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	void EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>& patchspots_yes,
		TArray<size_t>& patchspots_no) override;
	ExpEmit EmitCommon(VMFunctionBuilder* build);

	FxExpression* left;
	FxExpression* right;
	bool ClassCheck = false;
};

class FxDynamicCast : public FxExpression
{
public:
	FxDynamicCast(PClass* cls, FxExpression* operand);
	~FxDynamicCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* expr;
	PClass* CastType;
};
