#pragma once
// Relational, equality and three-way comparisons. The first two can also
// emit themselves as a conditional jump for conditions.

#include "scripting/compiler/binary_operators.h"

class FxCompareRel : public FxBinary
{
public:
	FxCompareRel(int op, FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	void EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>& patchspots_yes,
		TArray<size_t>& patchspots_no) override;
	ExpEmit EmitCommon(VMFunctionBuilder* build, bool forcompare, bool invert);

	// The operands' type after promotion; the node itself is boolean.
	PType* CompareType = nullptr;
};

class FxCompareEq : public FxBinary
{
public:
	FxCompareEq(int op, FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
	void EmitCompare(VMFunctionBuilder* build, bool invert, TArray<size_t>& patchspots_yes,
		TArray<size_t>& patchspots_no) override;
	ExpEmit EmitCommon(VMFunctionBuilder* build, bool forcompare, bool invert);
};

// '<>=': -1, 0 or 1.
class FxLtGtEq : public FxBinary
{
public:
	FxLtGtEq(FxExpression* left, FxExpression* right);
	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;
};
