#pragma once
// Conversions between the basic types.

#include "scripting/compiler/expression.h"

// Any numeric value to Float64; constants fold.
class FxFloatCast : public FxExpression
{
public:
	explicit FxFloatCast(FxExpression* x);
	~FxFloatCast() override;

	FxExpression* Resolve(FCompileContext& ctx) override;
	ExpEmit Emit(VMFunctionBuilder* build) override;

	FxExpression* basex;
};
