#pragma once
// Binary operators: the common base with its operand promotion, addition and
// subtraction, multiplication, division and remainder, power, the bit
// operators, the shifts and string concatenation.

#include "scripting/compiler/expression.h"

class FxBinary : public FxExpression
{
public:
	FxBinary(int op, FxExpression* left, FxExpression* right);
	~FxBinary() override;

	// Brings both operands to one numeric type and sets the value type;
	// false when the node has deleted itself after an error.
	bool Promote(FCompileContext& ctx, bool forceint = false, bool shiftop = false);

	int Operator;
	FxExpression* left;
	FxExpression* right;

protected:
	// Resolves both operands; false when the node has deleted itself.
	bool ResolveOperands(FCompileContext& ctx);
};

class FxAddSub : public FxBinary
{
public:
	FxAddSub(int op, FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxMulDiv : public FxBinary
{
public:
	FxMulDiv(int op, FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxPow : public FxBinary
{
public:
	FxPow(FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxBitOp : public FxBinary
{
public:
	FxBitOp(int op, FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxShift : public FxBinary
{
public:
	FxShift(int op, FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

class FxConcat : public FxBinary
{
public:
	FxConcat(FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};

// The float modulus the VM computes, whose sign follows the divisor.
double ScriptFloatMod(double left, double right);
