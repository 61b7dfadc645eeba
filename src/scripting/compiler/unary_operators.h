#pragma once
// Prefix operators: unary plus and minus, '~', '!', sizeof and alignof, and
// the increment and decrement operators in both forms.

#include "scripting/compiler/expression.h"

class FxPlusSign : public FxExpression
{
public:
	explicit FxPlusSign(FxExpression* operand);
	~FxPlusSign() override;
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Operand;
};

class FxMinusSign : public FxExpression
{
public:
	explicit FxMinusSign(FxExpression* operand);
	~FxMinusSign() override;
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Operand;
};

class FxUnaryNotBitwise : public FxExpression
{
public:
	explicit FxUnaryNotBitwise(FxExpression* operand);
	~FxUnaryNotBitwise() override;
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Operand;
};

class FxUnaryNotBoolean : public FxExpression
{
public:
	explicit FxUnaryNotBoolean(FxExpression* operand);
	~FxUnaryNotBoolean() override;
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	void EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>& patchspots_yes,
		TArray<size_t>& patchspots_no) override;

	FxExpression* Operand;
};

// which is the keyword's token: TK_AlignOf, anything else sizeof.
class FxSizeAlign : public FxExpression
{
public:
	FxSizeAlign(FxExpression* operand, int which);
	~FxSizeAlign() override;
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder*) override { return ExpEmit(); }

	FxExpression* Operand;
	int Which;
};

// token is TK_Incr or TK_Decr.
class FxPreIncrDecr : public FxExpression
{
public:
	FxPreIncrDecr(FxExpression* base, int token);
	~FxPreIncrDecr() override;
	FxExpression* Resolve(FCompileContext& ctx) override;
	bool RequestAddress(FCompileContext& ctx, bool* writable) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Base;
	int Token;
	bool AddressRequested = false;
	bool AddressWritable = false;
};

class FxPostIncrDecr : public FxExpression
{
public:
	FxPostIncrDecr(FxExpression* base, int token);
	~FxPostIncrDecr() override;
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* Base;
	int Token;
};
